/*
 * Sorts the listing of the cache folder into metadata entries and two running counts. recorre
 * starts everything afresh, deals with the cache's own names and passes each folder to
 * recorrecontacto, which goes one level down and adds to the same list and counts. An entry keeps
 * just its folder and name, so the path methods depend on the carpeta stored by the last recorre,
 * which must end in '/'.
 */
#include "amsn/CACHEAMSN.h"

#include <cstdio>

#include "amsn/metadatos.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

bool CACHEAMSN::esmetadatos(const std::string& nombre)
{
    return !espuntoopuntos(nombre) && contiene(nombre.c_str(), ".dat");
}

void CACHEAMSN::recorre(const std::string& ruta, const std::vector<std::string>& nombres,
                        const std::vector<unsigned char>& tipos)
{
    carpeta = ruta;
    metadatos.clear();
    nficheros = static_cast<int>(nombres.size());
    nimagenes = 0;
    for (size_t i = 0; i < nombres.size(); ++i) {
        const std::string& nombre = nombres[i];
        nimagenes += contiene(nombre.c_str(), ".png");
        if (espuntoopuntos(nombre))
            continue;
        // Tested before the name, so a folder that has ".dat" in its name is walked and not taken
        // for metadata.
        if (escarpeta(carpeta, nombre, tipos[i]))
            recorrecontacto(nombre);
        else if (esmetadatos(nombre))
            metadatos.push_back({"", nombre});
    }
}

void CACHEAMSN::recorrecontacto(const std::string& nombre)
{
    const std::string ruta = carpeta + nombre + "/";
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    if (listacarpeta(ruta.c_str(), nombres, tipos) < 0) {
        fprintf(stderr, "Fallo al abrir %s\n", ruta.c_str());
        return;
    }
    for (size_t i = 0; i < nombres.size(); ++i) {
        const std::string& entrada = nombres[i];
        if (espuntoopuntos(entrada))
            continue;
        ++nficheros;
        nimagenes += contiene(entrada.c_str(), ".png");
        // aMSN puts nothing below a contact folder; whatever is there is not ours.
        if (esmetadatos(entrada) && !escarpeta(ruta, entrada, tipos[i]))
            metadatos.push_back({nombre, entrada});
    }
}

std::string CACHEAMSN::rutametadatos(const IMAGEN& imagen) const
{
    return imagen.carpeta.empty() ? carpeta + imagen.nombre : carpeta + imagen.carpeta + "/" + imagen.nombre;
}

std::string CACHEAMSN::rutaimagen(const IMAGEN& imagen) const
{
    std::string ruta = rutametadatos(imagen);
    // Only the last three characters change: "ana/12.dat" gives "ana/12.png". On a shorter path
    // size() - 3 would wrap round.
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
