#include "amsn/indice/CLista.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "util/textos.h"

void CLista::recuerda(CNodo* nodo, int k)
{
    nodoconocido = nodo;
    indiceconocido = nodo ? k : -1;
    primeroconocido = primero;
}

void CLista::insertar(CNodo* nuevo)
{
    recuerda(nullptr, -1);
    nuevo->sig = nullptr;
    if (!primero) {
        primero = nuevo;
        indice.emplace(nuevo->contacto, nuevo);
        return;
    }
    auto siguiente = indice.lower_bound(nuevo->contacto);
    anterior = siguiente == indice.begin() ? nullptr : std::prev(siguiente)->second;
    actual = nullptr;
    if (siguiente != indice.end() && siguiente->first == nuevo->contacto) {
        CNodo* existente = siguiente->second;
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
    ++ultimo;
}

void CLista::devsiguiente(CNodo** destino, int modo)
{
    // The node at index posicion + 1, walked to from primero (index 0) or from
    // the last known node when that stands no later than posicion.
    actual = primero;
    int k = 0;
    if (nodoconocido && primero == primeroconocido && indiceconocido <= posicion) {
        actual = nodoconocido;
        k = indiceconocido;
    }
    for (; k < posicion + 1 && actual; ++k)
        actual = actual->sig;
    if (actual)
        recuerda(actual, k);
    if (posicion != ultimo)
        ++posicion;
    if (actual) {
        *destino = actual;
    } else if (modo == 1) {
        posicion = 0;
        *destino = primero;
    } else {
        *destino = nullptr;
    }
}

CNodo* CLista::buscar(const CCadena& direccion, short, CNodo** destino)
{
    int k = 0;
    for (actual = primero; actual; actual = actual->sig, ++k) {
        if (strcmp(actual->contacto.c_str(), direccion.texto) == 0) {
            recuerda(actual, k);
            posicion = k;
            *destino = actual;
            return actual;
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

TABLANOMBRES CLista::nombres() const
{
    TABLANOMBRES tabla;
    tabla.filas.resize(static_cast<size_t>(contactos()));
    int k = 0;
    for (const CNodo* nodo = primero; nodo; nodo = nodo->sig, ++k) {
        copiatexto(tabla.filas[static_cast<size_t>(k)].data(), TABLANOMBRES::largofila, nodo->contacto.c_str());
        printf("Se ha cargado : %d %s\n", k, nodo->contacto.c_str());
        fflush(stdout);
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
