/*
 * Reads, writes and checks the one-line record that names the address a folder belongs to. lee
 * sorts what it finds into a state, and nombra and valido accept nothing but a record that was
 * read. escribe fills a temporary file first and has the COLOCADOR put it under the record's name
 * only once it is written and closed.
 */
#include "amsn/REGISTROCARPETA.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "amsn/exportacion.h"
#include "util/interrupcion.h"
#include "util/textos.h"

namespace {

// Far more than any address; a larger file is not one of ours.
constexpr off_t mayorregistro = 4096;

} // namespace

REGISTROCARPETA REGISTROCARPETA::lee(const std::string& carpeta)
{
    REGISTROCARPETA registro;
    const std::string ruta = carpeta + "/" + archivo;
    // Never follows a link, never waits on a device or a pipe.
    const int fd = open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            registro.estado = ESTADO::ilegible;
        return registro;
    }
    registro.estado = ESTADO::ilegible;
    struct stat datos {};
    if (fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_size <= mayorregistro) {
        // One byte over the limit, so a file that grew after fstat yields 4097 bytes and is turned
        // down, not cut short.
        char bloque[mayorregistro + 1];
        ssize_t leidos;
        do
            leidos = read(fd, bloque, sizeof bloque);
        while (leidos < 0 && errno == EINTR);
        if (leidos >= 0 && leidos <= mayorregistro) {
            registro.contenido.assign(bloque, static_cast<size_t>(leidos));
            registro.estado = ESTADO::leido;
        }
    }
    close(fd);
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
    // Kept at once, since close and unlink may overwrite errno before motivo uses it.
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
    // The empty test is needed: without a newline find gives npos, and size() - 1 on an empty
    // record wraps to that same value.
    return estado == ESTADO::leido && !contenido.empty() && contenido.find('\n') == contenido.size() - 1;
}
