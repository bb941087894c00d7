// The alphabetical contact index: a singly linked list in strcmp order with a
// walking position that marks the current contact.
#pragma once

#include <map>
#include <string_view>

#include "amsn/indice/CNodo.h"
#include "util/CCadena.h"

class CLista {
public:
    CNodo* primero = nullptr;
    CNodo* actual = nullptr;
    CNodo* anterior = nullptr;
    int posicion = 0;
    int ultimo = 0; // index of the last contact; 0 for an empty list too
    char** tablanombres = nullptr;

    CLista() = default;
    // Takes the nodes and the names table with it.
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
    // Table of the addresses in list order, ended by a null entry; rows hold
    // 254 characters.
    char** nombres();

    static constexpr size_t largofila = 255;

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
    void liberanombres();
};
