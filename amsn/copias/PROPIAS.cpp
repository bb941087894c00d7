#include "amsn/copias/PROPIAS.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/indice/metadatos.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

namespace {

const char* const subcarpetas[PROPIAS::nfuentes] = {"displaypic", "smileys", "smileys/cache"};
const char* const destinos[PROPIAS::nfuentes] = {"avatares", "emoticonos", "emoticonos recibidos"};
const std::string extension = ".png";

// The import time a display picture's .dat gives: aMSN names it after the
// picture's stem, or after its whole name for one downloaded from the server.
// One that is not a regular file is not read: its path goes to `rechazado`.
time_t importada(const std::string& carpeta, const std::string& nombre, std::string& rechazado)
{
    for (const std::string& dat : {PROPIAS::raizde(nombre) + ".dat", nombre + ".dat"}) {
        int error = 0;
        const int fd = abrepequeno(carpeta + dat, mayormetadatos, error);
        if (fd < 0 && (error == noesregular || error == EISDIR)) {
            rechazado = carpeta + dat;
            return 0;
        }
        // One missing, unreadable or too large gives no time, as none.
        if (fd < 0)
            continue;
        bool fallo = false;
        const time_t recibida = leemetadatos(fd, time(nullptr), fallo).recibida;
        close(fd);
        return fallo ? 0 : recibida;
    }
    return 0;
}

bool esnormal(const std::string& ruta, unsigned char tipo)
{
    if (tipo != DT_UNKNOWN)
        return tipo == DT_REG;
    struct stat datos;
    return lstat(ruta.c_str(), &datos) == 0 && S_ISREG(datos.st_mode);
}

} // namespace

std::string PROPIAS::raizde(const std::string& nombre)
{
    return nombre.substr(0, nombre.size() - extension.size());
}

PROPIAS PROPIAS::busca(const std::string& cuenta)
{
    PROPIAS propias;
    if (cuenta.empty())
        return propias;
    bool emoticonosilegibles = false;
    for (int f = 0; f < nfuentes; ++f) {
        const FUENTE fuente = static_cast<FUENTE>(f);
        const std::string carpeta = cuenta + subcarpetas[f] + "/";
        std::vector<std::string> nombres;
        std::vector<unsigned char> tipos;
        if (listacarpeta(carpeta.c_str(), nombres, tipos) < 0) {
            const int error = errno;
            const bool falta = error == ENOENT || error == ENOTDIR;
            // The received ones lie below the emoticons: when neither can be
            // listed, the line said of the emoticons' covers both.
            if (!falta && !(fuente == recibidos && emoticonosilegibles))
                propias.rechazos.push_back({SUCESO::QUE::carpetailegible, cuenta + subcarpetas[f], error});
            if (fuente == emoticonos)
                emoticonosilegibles = !falta;
            continue;
        }
        for (size_t i = 0; i < nombres.size(); ++i) {
            const std::string& nombre = nombres[i];
            if (!nombre.ends_with(extension))
                continue;
            std::string rechazado;
            if (!esnormal(carpeta + nombre, tipos[i]))
                rechazado = carpeta + nombre;
            const time_t recibida = rechazado.empty() && fuente == avatares ? importada(carpeta, nombre, rechazado) : 0;
            if (!rechazado.empty())
                propias.rechazos.push_back({SUCESO::QUE::noesnormal, rechazado});
            else
                propias.imagenes.push_back({fuente, carpeta + nombre, nombre, recibida});
        }
    }
    return propias;
}

std::string PROPIAS::carpeta(const std::string& raiz, const std::string& direccion, FUENTE fuente)
{
    return raiz + partesegura(direccion) + " (mis imágenes)/" + destinos[fuente];
}


PASOCOPIA PROPIAS::paso(const IMAGENPROPIA& imagen, const std::string& carpeta)
{
    return {imagen.origen, carpeta + "/" + imagen.nombre, imagen.nombre, imagen.recibida};
}

int PROPIAS::cuantas(FUENTE fuente) const
{
    return static_cast<int>(
        std::count_if(imagenes.begin(), imagenes.end(), [&](const IMAGENPROPIA& i) { return i.fuente == fuente; }));
}
