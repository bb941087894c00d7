#include "amsn/perfil/buscaamsn.h"

#include <vector>

#include "amsn/perfil/PERFILES.h"
#include "util/textos.h"
#include "util/DIRECTORIOS.h"

namespace {

// True when the home listing holds an entry named exactly ".amsn".
bool hayamsn(const DIRECTORIOS& listado)
{
    for (const std::string& entrada : listado.entradas)
        if (entrada == ".amsn")
            return true;
    return false;
}

bool escarpetaamsn(const std::string& carpeta)
{
    const std::string ruta = carpeta + "/";
    if (PERFILES::lee(ruta + "profiles").aceptado)
        return true;
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    if (listacarpeta(ruta.c_str(), nombres, tipos) < 0)
        return false;
    for (const std::string& nombre : nombres)
        if (escuenta(ruta, nombre) && apuntaacarpeta(ruta + nombre))
            return true;
    return false;
}

} // namespace

bool escuenta(const std::string& rutaamsn, const std::string& nombre)
{
    if (espuntoopuntos(nombre))
        return false;
    if (contiene(nombre.c_str(), "_hotmail_"))
        return true;
    return apuntaacarpeta(rutaamsn + nombre + "/displaypic/cache");
}

std::string buscaamsn(const std::string& carpeta)
{
    if (!apuntaacarpeta(carpeta))
        return "";
    if (escarpetaamsn(carpeta))
        return carpeta;
    // Linux, Windows, macOS, and aMSN's own fallback.
    for (const char* lugar : {".amsn", "amsn", "Library/Application Support/amsn", "amsn_config"}) {
        const std::string candidata = carpeta + "/" + lugar;
        if (apuntaacarpeta(candidata))
            return candidata;
    }
    return "";
}

std::string carpetaamsn(const std::optional<std::string>& carpetaperfil, AVISOS& avisos)
{
    if (carpetaperfil)
        return buscaamsn(*carpetaperfil);
    DIRECTORIOS casa;
    casa.HOME();
    if (!casa.larga.empty())
        avisos.aviso({SUCESO::QUE::rutalarga, casa.larga});
    if (casa.nentradas < 3 || !hayamsn(casa))
        return "";
    return std::string(casa.ruta) + "/.amsn";
}
