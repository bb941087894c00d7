#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>

#include "amsn/TRATARAMSN.h"
#include "amsn/metadatos.h"
#include "util/DIRECTORIOS.h"

void TRATARAMSN::cargarlista()
{
    if (trazas) {
        printf("Hay %d archivos en los que buscar :-s\n", nficheros);
        fflush(stdout);
    }
    ilegibles = 0;
    if (nficheros <= 0)
        return;
    cache.metadatos(listado.entradas, listado.tipos, [&](IMAGEN imagen) {
        const std::string ruta = cache.rutametadatos(imagen);
        // A plain descriptor: a stream would add an fstat, a 4 KB buffer and a lock
        // per byte to each of tens of thousands of files.
        const int archivo = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
        if (archivo < 0) {
            fprintf(stderr, "Fallo al abrir %s\n", ruta.c_str());
            ++ilegibles;
            return;
        }
        // A link to a folder opens but cannot be read.
        bool ilegible = false;
        METADATOS metadatos = leemetadatos(archivo, time(nullptr), ilegible);
        close(archivo);
        if (ilegible) {
            fprintf(stderr, "Fallo al abrir %s\n", ruta.c_str());
            ++ilegibles;
            return;
        }
        imagen.recibida = metadatos.recibida;
        const std::string direccion = CACHEAMSN::contacto(imagen, std::move(metadatos.direccion));
        lista.insertar(new CNodo(direccion, std::move(imagen)));
    });
    cache.olvida();
}
