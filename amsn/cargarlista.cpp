#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "amsn/TRATARAMSN.h"
#include "amsn/metadatos.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

void TRATARAMSN::cargarlista()
{
    printf("Hay %d archivos en los que buscar :-s\n", nficheros);
    fflush(stdout);
    if (nficheros <= 0)
        return;
    for (size_t p = 0; p < dir.entradas.size(); ++p) {
        const std::string& entrada = dir.entradas[p];
        if (espuntoopuntos(entrada) || !contiene(entrada.c_str(), ".dat"))
            continue;
        const std::string ruta = std::string(dir.ruta) + entrada;
        // A plain descriptor: a stream would add an fstat, a 4 KB buffer and a lock
        // per byte to each of tens of thousands of files.
        const int archivo = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
        if (archivo < 0) {
            fprintf(stderr, "Fallo al abrir %s\n", ruta.c_str());
            continue;
        }
        // A folder named like a metadata file opens but cannot be read.
        bool ilegible = false;
        const std::string direccion = leedireccion(archivo, ilegible);
        close(archivo);
        if (ilegible) {
            fprintf(stderr, "Fallo al abrir %s\n", ruta.c_str());
            continue;
        }
        lista.insertar(new CNodo(direccion, static_cast<int>(p) + 1));
    }
}
