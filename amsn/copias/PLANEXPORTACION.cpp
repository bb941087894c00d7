#include "amsn/copias/PLANEXPORTACION.h"

#include <utility>

#include "amsn/copias/CARPETAPREVIA.h"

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

PLANEXPORTACION::PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz,
                                 const REGISTROS& registros)
    : cache(cache), raiz(std::move(raiz))
{
    std::unordered_map<std::string, int> usos;
    for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
        ++usos[carpetausuario(nodo->contacto)];
    // Each folder's record read once, when a contact's rule first asks for it.
    std::unordered_map<std::string, REGISTROCARPETA> leidos;
    const auto registro = [&](const std::string& nombre) -> const REGISTROCARPETA& {
        const auto [leido, nuevo] = leidos.try_emplace(nombre);
        if (nuevo)
            leido->second = registros(this->raiz + nombre);
        return leido->second;
    };
    struct OCUPADA {
        int siguiente;
        const std::string* dueno;
    };
    std::unordered_map<std::string, OCUPADA> ocupadas;
    for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig) {
        const std::string& direccion = nodo->contacto;
        const std::string usuario = carpetausuario(direccion), entera = partesegura(direccion);
        const bool sola = usos[usuario] == 1;
        const std::string& nombre = registro(usuario).nombra(direccion)          ? usuario
                                    : registro(entera).nombra(direccion)         ? entera
                                    : sola && !registro(usuario).hay() ? usuario
                                                                                 : entera;
        OCUPADA& ocupada = ocupadas.try_emplace(nombre, OCUPADA{0, &direccion}).first->second;
        destinos.emplace(nodo, DESTINO{nombre, ocupada.siguiente, *ocupada.dueno});
        ocupada.siguiente += static_cast<int>(nodo->imagenes.size());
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

const std::string& PLANEXPORTACION::dueno(const CNodo& contacto) const
{
    return destinos.at(&contacto).dueno;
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
        lista.push_back({cache.rutaimagen(imagen), carpetacontacto + archivo, std::move(archivo), imagen.recibida});
    }
    return lista;
}
