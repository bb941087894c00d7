#include "piso.h"

#include <dirent.h>
#include <fcntl.h>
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

} // namespace

RESUMENPISO pisoindice(const char* carpeta)
{
    RESUMENPISO resumen;
    dirent** lista = nullptr;
    const int n = scandir(carpeta, &lista, nullptr, alphasort);
    if (n < 0)
        return resumen;
    resumen.entradas = static_cast<size_t>(n);
    std::string ruta = carpeta;
    const size_t base = ruta.size();
    for (int i = 0; i < n; ++i) {
        if (strstr(lista[i]->d_name, ".dat")) {
            ruta.resize(base);
            ruta += lista[i]->d_name;
            const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                resumen.bytes += segundalinea(fd);
                ++resumen.metadatos;
                close(fd);
            }
        }
        free(lista[i]);
    }
    free(lista);
    return resumen;
}
