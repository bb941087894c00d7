// The floor of the index figure as a whole process: list the cache and read the
// first two lines of every .dat file, then exit.
#include <cstdio>
#include <string>

#include "piso.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "uso: floor_index <carpeta de la cache>\n");
        return 2;
    }
    std::string carpeta = argv[1];
    if (carpeta.empty() || carpeta.back() != '/')
        carpeta += '/';
    const RESUMENPISO resumen = pisoindice(carpeta.c_str());
    printf("%zu entradas, %zu .dat, %zu bytes de direcciones\n", resumen.entradas, resumen.metadatos, resumen.bytes);
    return resumen.metadatos > 0 ? 0 : 1;
}
