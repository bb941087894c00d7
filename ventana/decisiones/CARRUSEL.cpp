#include "ventana/decisiones/CARRUSEL.h"

CARRUSEL::PUNTO CARRUSEL::posicionimagen(HUECO hueco, int ancho, int alto)
{
    return {(2 * hueco + 1) * (ancho / 6), alto / 2 - 55};
}

CARRUSEL::PUNTO CARRUSEL::posicionetiqueta(HUECO hueco, int ancho, int alto)
{
    const PUNTO imagen = posicionimagen(hueco, ancho, alto);
    return {imagen.x - 10, alto / 2 + 55};
}
