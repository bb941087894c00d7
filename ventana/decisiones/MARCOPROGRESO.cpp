#include "ventana/decisiones/MARCOPROGRESO.h"

MARCOPROGRESO MARCOPROGRESO::calcula(int porcentaje, int ancho, size_t largonombre)
{
    return {porcentaje * (ancho - 20) / 100, ancho / 2 - 3 * static_cast<int>(largonombre),
            porcentaje * (ancho - 20) / 200};
}
