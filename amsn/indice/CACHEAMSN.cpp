/*
 * Works out which entries of a picture cache are metadata files and the paths of each one and its
 * picture. recorre must run first: it sets the folder the paths start from, the counts and a
 * record of each contact folder it could list. metadatos then replays that walk over the same
 * listing, putting the records back in by position. olvida drops the records but keeps the folder,
 * so paths can still be built afterwards.
 */
#include "amsn/indice/CACHEAMSN.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "amsn/indice/metadatos.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

bool CACHEAMSN::esmetadatos(const std::string& nombre)
{
    return !espuntoopuntos(nombre) && contiene(nombre.c_str(), ".dat");
}

void CACHEAMSN::recorre(const std::string& ruta, const std::vector<std::string>& nombres,
                        const std::vector<unsigned char>& tipos, AVISOS& avisos)
{
    carpeta = ruta;
    contactos.clear();
    nficheros = static_cast<int>(nombres.size());
    nimagenes = 0;
    ilegibles = 0;
    for (size_t i = 0; i < nombres.size(); ++i) {
        nimagenes += contiene(nombres[i].c_str(), ".png");
        if (!espuntoopuntos(nombres[i]) && escarpeta(carpeta, nombres[i], tipos[i]))
            recorrecontacto(i, nombres[i], avisos);
    }
}

void CACHEAMSN::recorrecontacto(size_t posicion, const std::string& nombre, AVISOS& avisos)
{
    const std::string ruta = carpeta + nombre + "/";
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    if (listacarpeta(ruta.c_str(), nombres, tipos) < 0) {
        // Saved before the strings of the notice are built, since allocating them may change
        // errno.
        const int error = errno;
        avisos.aviso({SUCESO::QUE::carpetailegible, carpeta + nombre, error});
        ++ilegibles;
        return;
    }
    // Recorded even if it turns out to hold no metadata files, so that metadatos steps over the
    // entry without testing again whether it is a folder.
    CARPETACONTACTO& contacto = contactos.emplace_back(CARPETACONTACTO{posicion, {}});
    std::vector<size_t> suyos;
    for (size_t i = 0; i < nombres.size(); ++i) {
        if (espuntoopuntos(nombres[i]))
            continue;
        ++nficheros;
        nimagenes += contiene(nombres[i].c_str(), ".png");
        // aMSN puts nothing below a contact folder; whatever is there is not ours.
        if (esmetadatos(nombres[i]) && !escarpeta(ruta, nombres[i], tipos[i])) {
            suyos.push_back(i);
            contacto.metadatos.push_back({{}, tipos[i], tipoimagen(nombres[i], nombres, tipos)});
        }
    }
    // Taken from the listing only once every picture has been looked for in it.
    for (size_t k = 0; k < suyos.size(); ++k)
        contacto.metadatos[k].nombre = std::move(nombres[suyos[k]]);
}

void CACHEAMSN::metadatos(const std::vector<std::string>& nombres, const std::vector<unsigned char>& tipos,
                          const std::function<void(IMAGEN)>& visita) const
{
    auto siguiente = contactos.begin();
    for (size_t i = 0; i < nombres.size(); ++i) {
        // Records were added in rising posicion, so one iterator is enough: with folders at 2 and
        // 5 it waits at 2 until i gets there, then at 5.
        if (siguiente != contactos.end() && siguiente->posicion == i) {
            for (const METADATO& metadato : siguiente->metadatos)
                visita({nombres[i], metadato.nombre, 0, metadato.tipo, metadato.tipoimagen});
            ++siguiente;
        } else if (esmetadatos(nombres[i]) && !escarpeta(carpeta, nombres[i], tipos[i])) {
            visita({"", nombres[i], 0, tipos[i], tipoimagen(nombres[i], nombres, tipos)});
        }
    }
}

void CACHEAMSN::olvida()
{
    contactos.clear();
    // clear alone would keep the vector's room; this asks for it back.
    contactos.shrink_to_fit();
}

std::string CACHEAMSN::rutametadatos(const IMAGEN& imagen) const
{
    return imagen.carpeta.empty() ? carpeta + imagen.nombre : carpeta + imagen.carpeta + "/" + imagen.nombre;
}

std::string CACHEAMSN::rutaimagen(const IMAGEN& imagen) const
{
    std::string ruta = rutametadatos(imagen);
    if (ruta.size() >= 3)
        ruta.replace(ruta.size() - 3, 3, "png");
    return ruta;
}

unsigned char CACHEAMSN::tipoimagen(const std::string& nombre, const std::vector<std::string>& nombres,
                                    const std::vector<unsigned char>& tipos)
{
    // Named as rutaimagen names it.
    std::string imagen = nombre;
    if (imagen.size() >= 3)
        imagen.replace(imagen.size() - 3, 3, "png");
    // Relies on the listing being in byte order. For "a.dat" it looks for "a.png"; without that
    // entry lower_bound may stop at "b.dat", hence the equality check.
    const auto hallado = std::lower_bound(nombres.begin(), nombres.end(), imagen);
    if (hallado == nombres.end() || *hallado != imagen)
        return DT_UNKNOWN;
    return tipos[static_cast<size_t>(hallado - nombres.begin())];
}

std::string CACHEAMSN::contacto(const IMAGEN& imagen, std::string direccion)
{
    // The folder's name gets the same cut as an address read from a file, so a long address gives
    // one contact either way.
    if (direccion.empty())
        direccion = imagen.carpeta.substr(0, largodireccion);
    return direccion;
}
