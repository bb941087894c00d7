// The floor of the index figure as a whole process: list the cache and read the
// first two lines of every .dat file, then exit. With --porcontacto, every
// contact folder of the cache is listed and read too.
#include <cstdio>
#include <cstring>
#include <string>

#include "piso.h"

int main(int argc, char** argv)
{
    const bool porcontacto = argc == 3 && strcmp(argv[1], "--porcontacto") == 0;
    if (argc != 2 && !porcontacto) {
        fprintf(stderr, "uso: floor_index [--porcontacto] <carpeta de la cache>\n");
        return 2;
    }
    std::string carpeta = argv[argc - 1];
    if (carpeta.empty() || carpeta.back() != '/')
        carpeta += '/';
    const RESUMENPISO resumen =
        porcontacto ? pisoindicecontactos(carpeta.c_str()) : pisoindice(carpeta.c_str());
    printf("%zu entradas, %zu carpetas, %zu .dat, %zu bytes de direcciones\n", resumen.entradas,
           resumen.carpetas, resumen.metadatos, resumen.bytes);
    return resumen.metadatos > 0 ? 0 : 1;
}
