/*
 * Tallies copies into a percentage that stays at 99 or below once any copy has failed.
 */
#include "amsn/RECUENTO.h"

void RECUENTO::anota(COPIA resultado)
{
    if (resultado == COPIA::hecha || resultado == COPIA::yaestaba)
        ++copiadas;
    else
        fallo = true;
}

int RECUENTO::resultado() const
{
    if (procesadas == 0)
        return 0;
    const int hecho = porcentaje(copiadas, total);
    return fallo && hecho > 99 ? 99 : hecho;
}
