#include "amsn/copias/PLANEXPORTACION.h"

#include <optional>
#include <unordered_set>
#include <utility>

#include "amsn/copias/CARPETAPREVIA.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

namespace {

// The safe name of the versions before every disk's refusals were kept to.
std::string parteanterior(std::string nombre)
{
    for (char& c : nombre)
        if (c == '/')
            c = '_';
    if (nombre.empty() || nombre == "." || nombre == "..")
        nombre.insert(0, 1, '_');
    return nombre;
}

bool rechazado(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' ||
           c == '\\' || c == '|';
}

std::string usuariode(const std::string& direccion)
{
    return direccion.substr(0, direccion.find('@'));
}

} // namespace

std::string partesegura(std::string nombre)
{
    nombre = parteanterior(std::move(nombre));
    for (char& c : nombre)
        if (rechazado(static_cast<unsigned char>(c)))
            c = '_';
    for (size_t i = nombre.size(); i > 0 && (nombre[i - 1] == '.' || nombre[i - 1] == ' '); --i)
        nombre[i - 1] = '_';
    return nombre;
}

PLANEXPORTACION::PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz)
    : PLANEXPORTACION(lista, cache, raiz,
                      [&] {
                          std::vector<std::string> nombres;
                          std::vector<unsigned char> tipos;
                          listacarpeta(raiz.c_str(), nombres, tipos);
                          return nombres;
                      }(),
                      [&](const std::string& nombre) { return REGISTROCARPETA::lee(raiz + nombre); })
{
}

PLANEXPORTACION::PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz,
                                 const std::vector<std::string>& existentes, const REGISTROS& registros)
    : cache(cache), raiz(std::move(raiz))
{
    // The folders there are, as a disk that ignores case sees them: each
    // folded name with its folders in byte order.
    std::unordered_map<std::string, std::vector<const std::string*>> grupos;
    for (const std::string& nombre : existentes)
        if (!espuntoopuntos(nombre))
            grupos[plegado(nombre)].push_back(&nombre);
    const auto grupo = [&](const std::string& nombre) -> const std::vector<const std::string*>* {
        const auto hallado = grupos.find(plegado(nombre));
        return hallado == grupos.end() ? nullptr : &hallado->second;
    };
    // Each folder's record read once, when a contact's rule first asks for it.
    std::unordered_map<std::string, REGISTROCARPETA> leidos;
    const auto registro = [&](const std::string& nombre) -> const REGISTROCARPETA& {
        const auto [leido, nuevo] = leidos.try_emplace(nombre);
        if (nuevo && grupo(nombre))
            leido->second = registros(nombre);
        return leido->second;
    };
    // The folder a name stands for: the one of exactly that name, else the
    // first of those it folds to, else the name itself, for a new folder.
    const auto resuelta = [&](const std::string& nombre) -> std::string {
        const auto* vistos = grupo(nombre);
        if (!vistos)
            return nombre;
        for (const std::string* visto : *vistos)
            if (*visto == nombre)
                return nombre;
        return *vistos->front();
    };
    // The first folder of these names whose record names `direccion`.
    const auto nombrada = [&](std::initializer_list<std::string> nombres,
                              const std::string& direccion) -> std::optional<std::string> {
        for (const std::string& nombre : nombres)
            if (const auto* vistos = grupo(nombre))
                for (const std::string* visto : *vistos)
                    if (registro(*visto).nombra(direccion))
                        return *visto;
        return std::nullopt;
    };
    const auto numerada = [](const std::string& nombre, int k) { return nombre + " (" + std::to_string(k) + ")"; };

    // A person is an address whatever its letter case; how many persons share
    // each user part, as a disk sees it, and which share each whole address
    // (crafted addresses that come out equal).
    std::unordered_map<std::string, int> usos;
    std::unordered_map<std::string, std::vector<const std::string*>> gemelos;
    {
        std::unordered_set<std::string> personas;
        for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
            if (personas.insert(plegado(nodo->contacto)).second) {
                ++usos[plegado(partesegura(usuariode(nodo->contacto)))];
                gemelos[plegado(partesegura(nodo->contacto))].push_back(&nodo->contacto);
            }
    }
    // A whole address's folder the contact may take: it names nobody, or one
    // of the contacts of this index that share it.
    const auto libre = [&](const std::string& carpeta, const std::string& a) {
        const REGISTROCARPETA& suyo = registro(carpeta);
        if (!suyo.hay())
            return true;
        for (const std::string* gemelo : gemelos[plegado(a)])
            if (suyo.nombra(*gemelo))
                return true;
        return false;
    };
    struct OCUPADA {
        std::string carpeta, nombre;
        int siguiente;
        const std::string* dueno;
        bool nueva;
    };
    std::unordered_map<std::string, OCUPADA> ocupadas; // by folded folder name
    std::unordered_map<std::string, std::string> porpersona; // its folder's folded name
    for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig) {
        const std::string& direccion = nodo->contacto;
        const std::string persona = plegado(direccion);
        std::string clave;
        if (const auto vista = porpersona.find(persona); vista != porpersona.end()) {
            clave = vista->second;
        } else {
            const std::string usuario = usuariode(direccion), u = partesegura(usuario), a = partesegura(direccion);
            std::string carpeta, nombre;
            std::optional<std::string> hallada = nombrada({u, parteanterior(usuario)}, direccion);
            bool numerado = false;
            if (!hallada)
                hallada = nombrada({a, parteanterior(direccion)}, direccion);
            // Folders numbered after its whole address: their pictures keep the address's name.
            for (int k = 2; !hallada && grupo(numerada(a, k)); ++k)
                numerado = (hallada = nombrada({numerada(a, k)}, direccion)).has_value();
            if (hallada) {
                carpeta = *hallada;
                nombre = numerado ? a : carpeta;
            } else if (usos[plegado(u)] == 1 && !registro(resuelta(u)).hay()) {
                carpeta = nombre = resuelta(u);
            } else if (libre(resuelta(a), a)) {
                carpeta = nombre = resuelta(a);
            } else {
                for (int k = 2;; ++k)
                    if (carpeta = resuelta(numerada(a, k)); libre(carpeta, a))
                        break;
                nombre = a;
            }
            clave = plegado(carpeta);
            ocupadas.try_emplace(clave, OCUPADA{carpeta, nombre, 0, &direccion, !grupo(carpeta)});
            porpersona.emplace(persona, clave);
        }
        OCUPADA& ocupada = ocupadas.at(clave);
        destinos.emplace(nodo,
                         DESTINO{ocupada.carpeta, ocupada.nombre, ocupada.siguiente, *ocupada.dueno, ocupada.nueva});
        ocupada.siguiente += static_cast<int>(nodo->imagenes.size());
    }
}

std::string PLANEXPORTACION::carpeta(const CNodo& contacto) const
{
    return raiz + relativa(contacto);
}

const std::string& PLANEXPORTACION::relativa(const CNodo& contacto) const
{
    return destinos.at(&contacto).carpeta;
}

const std::string& PLANEXPORTACION::nombre(const CNodo& contacto) const
{
    return destinos.at(&contacto).nombre;
}

bool PLANEXPORTACION::nueva(const CNodo& contacto) const
{
    return destinos.at(&contacto).nueva;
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
        lista.push_back({cache.rutaimagen(imagen), carpetacontacto + archivo, std::move(archivo), imagen.recibida,
                         imagen.tipoimagen, cache.ruta().size()});
    }
    return lista;
}
