// The alphabetical contact index: a singly linked list in strcmp order. Once
// loaded it is only read; whoever walks it keeps their own place in it.
#pragma once

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "amsn/indice/CNodo.h"
#include "util/CCadena.h"
#include "util/TRAZAS.h"

// The addresses table the contact list shows: a row for each contact, in list
// order, then a null end mark. Rows are copies, each cut to 254 characters.
class TABLANOMBRES {
public:
    static constexpr size_t largofila = 255;

    // Row k, or the end mark (null) from the last row on; a table not yet made
    // has only the end mark.
    const char* operator[](size_t k) const { return k < filas.size() ? filas[k].data() : nullptr; }
    size_t nfilas() const { return filas.size(); }

private:
    friend class CLista;
    std::vector<std::array<char, largofila>> filas;
};

class CLista {
public:
    CNodo* primero = nullptr;
    int ultimo = 0; // index of the last contact; 0 for an empty list too

    CLista() = default;
    // Takes the nodes with it.
    ~CLista();
    CLista(const CLista&) = delete;
    CLista& operator=(const CLista&) = delete;

    // Takes nuevo over: links it in order, or merges its picture into the contact
    // with the same address and discards it.
    void insertar(CNodo* nuevo);
    // The contact after desde, one of this list's; past the last (or with no
    // desde), null, or with modo 1 the first.
    const CNodo* devsiguiente(const CNodo* desde, int modo) const;
    // The contact with exactly that address; on a match destino receives it and
    // posicion its index, otherwise neither changes.
    const CNodo* buscar(const CCadena& direccion, short, const CNodo** destino, int* posicion) const;
    // The pictures of every contact, and the contacts.
    int imagenes() const;
    int contactos() const { return primero ? ultimo + 1 : 0; }
    // The addresses table, each row traced to `trazas` as it is made.
    TABLANOMBRES nombres(TRAZAS* trazas = nullptr) const;

private:
    // Finds the insertion point without walking the chain; keys are the nodes' own
    // addresses, which never change once inserted.
    std::map<std::string_view, CNodo*> indice;
};
