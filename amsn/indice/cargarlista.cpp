#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "amsn/indice/TRATARAMSN.h"
#include "amsn/indice/metadatos.h"
#include "util/DIRECTORIOS.h"
#include "util/ENPARALELO.h"

void TRATARAMSN::cargarlista(const DIRECTORIOS& listado, AVISOS& avisos)
{
    if (trazas) {
        printf("Hay %d archivos en los que buscar :-s\n", nficheros);
        fflush(stdout);
    }
    ilegibles = cache.ilegibles;
    if (nficheros <= 0)
        return;
    // Read side by side, a batch at a time so that few wait unindexed; told
    // and indexed in the walk's order, as one reader would.
    struct LEIDO {
        METADATOS metadatos;
        bool ilegible = false;
    };
    constexpr size_t lote = 4096;
    std::vector<IMAGEN> imagenes;
    std::vector<LEIDO> leidos;
    const time_t ahora = time(nullptr);
    const auto indexa = [&] {
        leidos.assign(imagenes.size(), {});
        enparalelo(imagenes.size(), trabajadores(), [&](size_t i) {
            // A plain descriptor: a stream would add a 4 KB buffer and a lock
            // per byte to each of tens of thousands of files. A link, a pipe,
            // a device or a folder is not read, as one that cannot be opened;
            // what the listing says is a regular file is opened with no look first.
            int error = 0;
            const int fd = abrepequeno(cache.rutametadatos(imagenes[i]), mayormetadatos, error, imagenes[i].tipo);
            if (fd < 0) {
                leidos[i].ilegible = true;
                return;
            }
            leidos[i].metadatos = leemetadatos(fd, ahora, leidos[i].ilegible);
            close(fd);
        });
        for (size_t i = 0; i < imagenes.size(); ++i) {
            IMAGEN& imagen = imagenes[i];
            if (leidos[i].ilegible) {
                avisos.aviso("Fallo al abrir " + cache.rutametadatos(imagen) + "\n");
                ++ilegibles;
                continue;
            }
            imagen.recibida = leidos[i].metadatos.recibida;
            const std::string direccion = CACHEAMSN::contacto(imagen, std::move(leidos[i].metadatos.direccion));
            lista.insertar(new CNodo(direccion, std::move(imagen)));
        }
        imagenes.clear();
    };
    cache.metadatos(listado.entradas, listado.tipos, [&](IMAGEN imagen) {
        imagenes.push_back(std::move(imagen));
        if (imagenes.size() == lote)
            indexa();
    });
    indexa();
    cache.olvida();
}
