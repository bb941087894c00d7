// The window's current contact: the one the carousel has just brought in, the
// menu names and "Copiar solo avatares de:" starts from. It is the window's
// place in the index, which it only reads.
#pragma once

#include <cstddef>

#include "amsn/indice/CLista.h"
#include "util/CCadena.h"

class CONTACTOACTUAL {
public:
    const CNodo* contactoac = nullptr;
    // Its index in the list. Before any contact is current it is 0: the walk
    // stands on the first contact, so the first advance brings in the second.
    int posicion = 0;

    // Makes the next contact current, going back to the first after the last.
    void avanzacontacto(const CLista& lista);
    // The contact with exactly that address becomes current; without one the
    // current contact stays.
    void elige(const CLista& lista, const CCadena& direccion);

    // The current contact's address (empty when there is none). With a buffer,
    // modo 0 also copies the address there and modo 1 its user part.
    CCadena nombrecont(std::nullptr_t, int modo) const;
    template <size_t N>
    CCadena nombrecont(char (&destino)[N], int modo) const
    {
        return nombrecont(destino, N, modo);
    }

private:
    CCadena nombrecont(char* destino, size_t capacidad, int modo) const;
};
