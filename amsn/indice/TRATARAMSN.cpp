/*
 * Builds the index in the constructor; the walk comes before the loading, which needs the folder
 * records, the entry count and the count of unlistable folders it leaves.
 */
#include "amsn/indice/TRATARAMSN.h"

#include <utility>

TRATARAMSN::TRATARAMSN(CUENTA cuenta, const DIRECTORIOS& listado, AVISOS& avisos, TRAZAS* trazas)
    : cuenta(std::move(cuenta)), trazas(trazas)
{
    recorre(listado, avisos);
    cargarlista(listado, avisos);
}

void TRATARAMSN::recorre(const DIRECTORIOS& listado, AVISOS& avisos)
{
    cache.recorre(listado.ruta, listado.entradas, listado.tipos, avisos);
    nficheros = cache.nficheros;
    nimagenes = cache.nimagenes;
    if (trazas)
        trazas->encontrados(nficheros, nimagenes);
}
