/*
 * Two passes over the index settle every destination before a path is handed out: the first counts
 * how many contacts share each safe user part, the second picks a name and a starting number for
 * each contact. The map is keyed by node address, so carpeta, nombre and pasos need nodes of the
 * same list, and at() throws for others.
 */
#include "amsn/PLANEXPORTACION.h"

#include <utility>

#include "amsn/CARPETAPREVIA.h"

std::string partesegura(std::string usuario)
{
    for (char& c : usuario)
        if (c == '/')
            c = '_';
    if (usuario.empty() || usuario == "." || usuario == "..")
        usuario.insert(0, 1, '_');
    return usuario;
}

namespace {

std::string carpetausuario(const std::string& direccion)
{
    return partesegura(direccion.substr(0, direccion.find('@')));
}

} // namespace

PLANEXPORTACION::PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz)
    : cache(cache), raiz(std::move(raiz))
{
    std::unordered_map<std::string, int> usos;
    for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
        ++usos[carpetausuario(nodo->contacto)];
    std::unordered_map<std::string, int> siguientes;
    for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig) {
        std::string nombre = carpetausuario(nodo->contacto);
        if (usos[nombre] > 1)
            nombre = partesegura(nodo->contacto);
        // Contacts that still share a name continue its numbers: with a/b@x and a_b@x both
        // becoming a_b@x, and three pictures in the first, the second starts at 3.
        int& siguiente = siguientes[nombre];
        destinos.emplace(nodo, DESTINO{nombre, siguiente});
        siguiente += static_cast<int>(nodo->imagenes.size());
    }
}

std::string PLANEXPORTACION::carpeta(const CNodo& contacto) const
{
    return raiz + nombre(contacto);
}

const std::string& PLANEXPORTACION::nombre(const CNodo& contacto) const
{
    return destinos.at(&contacto).nombre;
}

std::vector<PASOCOPIA> PLANEXPORTACION::pasos(const CNodo& contacto) const
{
    const DESTINO& destino = destinos.at(&contacto);
    const std::string carpetacontacto = carpeta(contacto) + "/";
    std::vector<PASOCOPIA> lista;
    lista.reserve(contacto.imagenes.size());
    int k = destino.primero;
    for (const IMAGEN& imagen : contacto.imagenes) {
        std::string archivo = CARPETAPREVIA::numerado(destino.nombre, k++);
        // Braced values are evaluated left to right, so archivo is joined to the path before it is
        // moved away.
        lista.push_back({cache.rutaimagen(imagen), carpetacontacto + archivo, std::move(archivo), imagen.recibida});
    }
    return lista;
}
