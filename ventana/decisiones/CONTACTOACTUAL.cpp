#include "ventana/decisiones/CONTACTOACTUAL.h"

#include <cstdio>
#include <cstring>

#include "util/textos.h"

void CONTACTOACTUAL::avanzacontacto(const CLista& lista)
{
    if (const CNodo* siguiente = lista.devsiguiente(contactoac ? contactoac : lista.primero, 0)) {
        contactoac = siguiente;
        ++posicion;
    } else {
        contactoac = lista.primero;
        posicion = 0;
    }
}

void CONTACTOACTUAL::elige(const CLista& lista, const CCadena& direccion)
{
    lista.buscar(direccion, 1, &contactoac, &posicion);
}

CCadena CONTACTOACTUAL::nombrecont(std::nullptr_t, int) const
{
    return CCadena(contactoac ? contactoac->contacto.c_str() : nullptr);
}

CCadena CONTACTOACTUAL::nombrecont(char* destino, size_t capacidad, int modo) const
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
