/*
 * Keeps the tally behind an export's percentage; the failure flag, once set, is never cleared
 * here.
 */
#include "amsn/copias/RECUENTO.h"

void RECUENTO::anota(COPIA resultado)
{
    if (resultado == COPIA::hecha || resultado == COPIA::yaestaba)
        ++copiadas;
    else
        fallo = true;
}

void RECUENTO::pierde()
{
    --copiadas;
    fallo = true;
}

void RECUENTO::fallan(int imagenes)
{
    procesadas += imagenes;
    fallo = fallo || imagenes > 0;
}

RECUENTO& RECUENTO::sinraiz(int imagenes)
{
    procesadas = copiadas = 0;
    fallan(imagenes);
    return *this;
}

int RECUENTO::resultado() const
{
    if (procesadas == 0)
        return 0;
    const int hecho = porcentaje(copiadas, total);
    // With a total of 3, three copies and one failure give 99, not 100.
    return fallo && hecho > 99 ? 99 : hecho;
}
