#include "piso.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Bytes of the second line, read with one read() into a small buffer; a longer
// first line is read on until its end, like the loader does.
size_t segundalinea(int fd)
{
    char bloque[512];
    int saltos = 0;
    size_t largo = 0;
    for (;;) {
        const ssize_t leidos = read(fd, bloque, sizeof bloque);
        if (leidos <= 0)
            return largo;
        for (ssize_t i = 0; i < leidos; ++i) {
            if (bloque[i] == '\n' && ++saltos == 2)
                return largo;
            if (saltos == 1 && bloque[i] != '\n')
                ++largo;
        }
    }
}

// ruta holds the whole path of the file.
void leemetadatos(const std::string& ruta, RESUMENPISO& resumen)
{
    const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        resumen.bytes += segundalinea(fd);
        ++resumen.metadatos;
        close(fd);
    }
}

bool espunto(const char* nombre)
{
    return nombre[0] == '.' && (nombre[1] == '\0' || (nombre[1] == '.' && nombre[2] == '\0'));
}

// The listing's own type when the file system gives one (no system call), as the
// program decides.
bool escarpeta(const std::string& ruta, unsigned char tipo)
{
    if (tipo != DT_UNKNOWN)
        return tipo == DT_DIR;
    struct stat datos;
    return lstat(ruta.c_str(), &datos) == 0 && S_ISDIR(datos.st_mode);
}

// Lists ruta (ending in "/") and hands every entry to visita with ruta cut back
// to the folder, so that visita appends the name only where it needs the path;
// false when the folder cannot be listed.
template <class VISITA>
bool recorre(std::string& ruta, RESUMENPISO& resumen, VISITA visita)
{
    dirent** lista = nullptr;
    const int n = scandir(ruta.c_str(), &lista, nullptr, alphasort);
    if (n < 0)
        return false;
    resumen.entradas += static_cast<size_t>(n);
    const size_t base = ruta.size();
    for (int i = 0; i < n; ++i) {
        ruta.resize(base);
        visita(*lista[i]);
        free(lista[i]);
    }
    free(lista);
    ruta.resize(base);
    return true;
}

// The .dat files of one contact folder; ruta ends in "/".
void leecontacto(std::string& ruta, RESUMENPISO& resumen)
{
    const bool listada = recorre(ruta, resumen, [&](const dirent& entrada) {
        if (entrada.d_type != DT_DIR && strstr(entrada.d_name, ".dat")) {
            ruta += entrada.d_name;
            leemetadatos(ruta, resumen);
        }
    });
    resumen.carpetas += listada;
}

} // namespace

RESUMENPISO pisoindice(const char* carpeta)
{
    RESUMENPISO resumen;
    std::string ruta = carpeta;
    recorre(ruta, resumen, [&](const dirent& entrada) {
        if (strstr(entrada.d_name, ".dat")) {
            ruta += entrada.d_name;
            leemetadatos(ruta, resumen);
        }
    });
    return resumen;
}

RESUMENPISO pisoindicecontactos(const char* carpeta)
{
    RESUMENPISO resumen;
    std::string ruta = carpeta;
    recorre(ruta, resumen, [&](const dirent& entrada) {
        const char* nombre = entrada.d_name;
        if (espunto(nombre))
            return;
        ruta += nombre;
        if (escarpeta(ruta, entrada.d_type)) {
            ruta += '/';
            leecontacto(ruta, resumen);
        } else if (strstr(nombre, ".dat")) {
            leemetadatos(ruta, resumen);
        }
    });
    return resumen;
}
