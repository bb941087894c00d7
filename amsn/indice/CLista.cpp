/*
 * Keeps the contacts in two structures that must change together: the chain through sig, which
 * readers walk, and a map that finds where a new node goes. The map's keys are views into the
 * nodes' own addresses, so a node has to outlive its key.
 */
#include "amsn/indice/CLista.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "util/textos.h"

void CLista::insertar(CNodo* nuevo)
{
    nuevo->sig = nullptr;
    if (!primero) {
        primero = nuevo;
        indice.emplace(nuevo->contacto, nuevo);
        return;
    }
    auto siguiente = indice.lower_bound(nuevo->contacto);
    // With a and c in the list, inserting b gives siguiente c and anterior a, so b goes between
    // them; no anterior means a new head.
    CNodo* anterior = siguiente == indice.begin() ? nullptr : std::prev(siguiente)->second;
    if (siguiente != indice.end() && siguiente->first == nuevo->contacto) {
        CNodo* existente = siguiente->second;
        // Only the front picture moves over, as a node arrives with just the one its constructor
        // put there.
        existente->imagenes.push_back(std::move(nuevo->imagenes.front()));
        ++existente->nimagenes;
        delete nuevo;
        return;
    }
    if (anterior) {
        nuevo->sig = anterior->sig;
        anterior->sig = nuevo;
    } else {
        nuevo->sig = primero;
        primero = nuevo;
    }
    indice.emplace_hint(siguiente, nuevo->contacto, nuevo);
    // Not reached for the first node, whose index is 0: three contacts leave 2 here.
    ++ultimo;
}

const CNodo* CLista::devsiguiente(const CNodo* desde, int modo) const
{
    const CNodo* siguiente = desde ? desde->sig : nullptr;
    if (!siguiente && modo == 1)
        return primero;
    return siguiente;
}

const CNodo* CLista::buscar(const CCadena& direccion, short, const CNodo** destino, int* posicion) const
{
    // Walks the chain because the map cannot give a position.
    int k = 0;
    for (const CNodo* nodo = primero; nodo; nodo = nodo->sig, ++k) {
        if (strcmp(nodo->contacto.c_str(), direccion.texto) == 0) {
            *destino = nodo;
            *posicion = k;
            return nodo;
        }
    }
    return nullptr;
}

CLista::~CLista()
{
    for (CNodo* nodo = primero; nodo;) {
        CNodo* siguiente = nodo->sig;
        delete nodo;
        nodo = siguiente;
    }
}

TABLANOMBRES CLista::nombres(TRAZAS* trazas) const
{
    TABLANOMBRES tabla;
    tabla.filas.resize(static_cast<size_t>(contactos()));
    int k = 0;
    for (const CNodo* nodo = primero; nodo; nodo = nodo->sig, ++k) {
        copiatexto(tabla.filas[static_cast<size_t>(k)].data(), TABLANOMBRES::largofila, nodo->contacto.c_str());
        if (trazas)
            trazas->cargado(k, nodo->contacto);
    }
    return tabla;
}

int CLista::imagenes() const
{
    int total = 0;
    for (const CNodo* nodo = primero; nodo; nodo = nodo->sig)
        total += nodo->nimagenes;
    return total;
}
