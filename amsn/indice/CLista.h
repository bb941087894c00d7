// The alphabetical contact index: a singly linked list in strcmp order with a
// walking position that marks the current contact.
#pragma once

#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "amsn/indice/CNodo.h"
#include "util/CCadena.h"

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
    CNodo* actual = nullptr;
    CNodo* anterior = nullptr;
    int posicion = 0;
    int ultimo = 0; // index of the last contact; 0 for an empty list too

    CLista() = default;
    // Takes the nodes with it.
    ~CLista();
    CLista(const CLista&) = delete;
    CLista& operator=(const CLista&) = delete;

    // Takes nuevo over: links it in order, or merges its picture into the contact
    // with the same address and discards it.
    void insertar(CNodo* nuevo);
    // The contact after the one at posicion, which moves on; null past the last
    // (modo 1 wraps to the first instead).
    void devsiguiente(CNodo** destino, int modo);
    // The contact with exactly that address; on a match destino and posicion
    // follow it, otherwise nothing but the cursor changes.
    CNodo* buscar(const CCadena& direccion, short, CNodo** destino);
    // The pictures of every contact, and the contacts.
    int imagenes() const;
    int contactos() const { return primero ? ultimo + 1 : 0; }
    // The addresses table, each row traced on standard output as it is made.
    TABLANOMBRES nombres() const;

private:
    // Finds the insertion point without walking the chain; keys are the nodes' own
    // addresses, which never change once inserted.
    std::map<std::string_view, CNodo*> indice;
    // The last node devsiguiente or buscar reached and its index, so that walking
    // the whole list is not quadratic. Trusted only while primero is the one seen
    // then and nothing has been inserted since.
    CNodo* nodoconocido = nullptr;
    int indiceconocido = -1;
    CNodo* primeroconocido = nullptr;
    void recuerda(CNodo* nodo, int k);
};
