#include "amsn/indice/TRATARAMSN.h"

#include <cstdio>
#include <utility>

TRATARAMSN::TRATARAMSN(CUENTA cuenta, const DIRECTORIOS& listado, AVISOS& avisos, bool trazas)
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
    if (trazas) {
        printf("Encontrados %d archivos de los que son imagenes %d\n", nficheros, nimagenes);
        fflush(stdout);
    }
}
