#include "amsn/indice/TRATARAMSN.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/textos.h"

TRATARAMSN::TRATARAMSN(const DIRECTORIOS& listado, bool trazas) : listado(listado), trazas(trazas)
{
    cuenta();
}

void TRATARAMSN::cuenta()
{
    cache.recorre(listado.ruta, listado.entradas, listado.tipos);
    nficheros = cache.nficheros;
    nimagenes = cache.nimagenes;
    if (trazas) {
        printf("Encontrados %d archivos de los que son imagenes %d\n", nficheros, nimagenes);
        fflush(stdout);
    }
}

void TRATARAMSN::avanzacontacto()
{
    lista.devsiguiente(&contactoac, 0);
    if (!contactoac) {
        contactoac = lista.primero;
        lista.posicion = 0;
    }
}

std::string TRATARAMSN::muestradir(const char* carpeta)
{
    std::string direccion = carpeta;
    const size_t inicio = direccion.rfind("_hotmail_");
    if (inicio == std::string::npos)
        return direccion;
    direccion[inicio] = '@';
    // The closing '_' and every later one separate domain labels.
    for (size_t i = inicio + strlen("_hotmail"); i < direccion.size(); ++i)
        if (direccion[i] == '_')
            direccion[i] = '.';
    return direccion;
}

CCadena TRATARAMSN::nombrecont(std::nullptr_t, int)
{
    return CCadena(contactoac ? contactoac->contacto.c_str() : nullptr);
}

CCadena TRATARAMSN::nombrecont(char* destino, size_t capacidad, int modo)
{
    if (modo == 0) {
        if (contactoac)
            copiatexto(destino, capacidad, contactoac->contacto.c_str());
        else
            fprintf(stderr, "contacto actual es nulo :-s\n");
    } else if (modo == 1 && contactoac) {
        copiatexto(destino, capacidad, contactoac->contacto.c_str());
        if (char* arroba = strchr(destino, '@'))
            *arroba = '\0';
    }
    return nombrecont(nullptr, modo);
}
