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
    if (trazas)
        trazas->archivos(nficheros);
    ilegibles = cache.ilegibles + cuenta.perdidas;
    if (nficheros <= 0)
        return;
    // Read side by side on one set of threads for the whole load, while this
    // one indexes what was read, told and indexed in the walk's order as one
    // reader would; at most a window of them wait unindexed.
    struct LEIDO {
        IMAGEN imagen;
        METADATOS metadatos;
        bool ilegible = false;
    };
    constexpr size_t ventana = 4096;
    std::vector<LEIDO> leidos(ventana);
    const time_t ahora = time(nullptr);
    const auto lee = [&](size_t k) {
        // A plain descriptor: a stream would add a 4 KB buffer and a lock
        // per byte to each of tens of thousands of files. A link, a pipe,
        // a device or a folder is not read, as one that cannot be opened;
        // what the listing says is a regular file is opened with no look first.
        LEIDO& leido = leidos[k];
        int error = 0;
        const int fd = abrepequeno(cache.rutametadatos(leido.imagen), mayormetadatos, error, leido.imagen.tipo);
        if (fd < 0) {
            leido.ilegible = true;
            return;
        }
        leido.metadatos = leemetadatos(fd, ahora, leido.ilegible);
        close(fd);
    };
    const auto indexa = [&](size_t k) {
        LEIDO& leido = leidos[k];
        if (leido.ilegible) {
            avisos.aviso({SUCESO::QUE::falloabrir, cache.rutametadatos(leido.imagen)});
            ++ilegibles;
        } else {
            leido.imagen.recibida = leido.metadatos.recibida;
            const std::string direccion = CACHEAMSN::contacto(leido.imagen, std::move(leido.metadatos.direccion));
            lista.insertar(new CNodo(direccion, std::move(leido.imagen)));
        }
        leido = LEIDO();
    };
    ENORDEN orden(trabajadores(), ventana, lee, indexa);
    cache.metadatos(listado.entradas, listado.tipos, [&](IMAGEN imagen) {
        leidos[orden.hueco()].imagen = std::move(imagen);
        orden.anade();
    });
    orden.acaba();
    cache.olvida();
}
