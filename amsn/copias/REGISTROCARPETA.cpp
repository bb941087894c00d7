#include "amsn/copias/REGISTROCARPETA.h"

#include <unistd.h>

#include <cerrno>

#include "amsn/copias/temporales.h"
#include "util/DIRECTORIOS.h"
#include "util/interrupcion.h"
#include "util/textos.h"

namespace {

// Far more than any address; a larger file is not one of ours.
constexpr long long mayorregistro = 4096;

} // namespace

REGISTROCARPETA REGISTROCARPETA::lee(const std::string& carpeta)
{
    REGISTROCARPETA registro;
    const int leido = leepequeno(carpeta + "/" + archivo, mayorregistro, registro.contenido);
    registro.estado = leido == 0                              ? ESTADO::leido
                      : leido == ENOENT || leido == ENOTDIR ? ESTADO::falta
                                                            : ESTADO::ilegible;
    if (registro.estado != ESTADO::leido)
        registro.contenido.clear();
    return registro;
}

std::string REGISTROCARPETA::escribe(const std::string& carpeta, const std::string& direccion, COLOCADOR& colocador)
{
    const std::string linea = direccion + "\n";
    std::string temporal;
    const int fd = abretemporal(carpeta, temporal);
    if (fd < 0)
        return motivo(errno);
    bool bien = escribetodo(fd, linea.data(), linea.size());
    int error = errno;
    if (close(fd) != 0 && bien) {
        bien = false;
        error = errno;
    }
    if (bien && !colocador.coloca(temporal, carpeta + "/" + archivo)) {
        bien = false;
        error = errno;
    }
    if (!bien)
        unlink(temporal.c_str());
    olvidatemporal();
    return bien ? std::string() : motivo(error);
}

bool REGISTROCARPETA::nombra(const std::string& direccion) const
{
    return estado == ESTADO::leido && contenido.size() == direccion.size() + 1 && contenido.back() == '\n' &&
           contenido.compare(0, direccion.size(), direccion) == 0;
}

bool REGISTROCARPETA::valido() const
{
    return estado == ESTADO::leido && !contenido.empty() && contenido.find('\n') == contenido.size() - 1;
}
