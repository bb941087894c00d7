#include "amsn/indice/CACHEAMSN.h"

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
        const int error = errno;
        avisos.aviso("No se pudo leer la carpeta " + carpeta + nombre + ": " + motivo(error) + "\n");
        ++ilegibles;
        return;
    }
    CARPETACONTACTO& contacto = contactos.emplace_back(CARPETACONTACTO{posicion, {}});
    for (size_t i = 0; i < nombres.size(); ++i) {
        if (espuntoopuntos(nombres[i]))
            continue;
        ++nficheros;
        nimagenes += contiene(nombres[i].c_str(), ".png");
        // aMSN puts nothing below a contact folder; whatever is there is not ours.
        if (esmetadatos(nombres[i]) && !escarpeta(ruta, nombres[i], tipos[i]))
            contacto.metadatos.push_back(std::move(nombres[i]));
    }
}

void CACHEAMSN::metadatos(const std::vector<std::string>& nombres, const std::vector<unsigned char>& tipos,
                          const std::function<void(IMAGEN)>& visita) const
{
    auto siguiente = contactos.begin();
    for (size_t i = 0; i < nombres.size(); ++i) {
        if (siguiente != contactos.end() && siguiente->posicion == i) {
            for (const std::string& nombre : siguiente->metadatos)
                visita({nombres[i], nombre});
            ++siguiente;
        } else if (esmetadatos(nombres[i]) && !escarpeta(carpeta, nombres[i], tipos[i])) {
            visita({"", nombres[i]});
        }
    }
}

void CACHEAMSN::olvida()
{
    contactos.clear();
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

std::string CACHEAMSN::contacto(const IMAGEN& imagen, std::string direccion)
{
    if (direccion.empty())
        direccion = imagen.carpeta.substr(0, largodireccion);
    return direccion;
}
