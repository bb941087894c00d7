#include "amsn/copias/TEMPORAL.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "amsn/copias/temporales.h"
#include "util/DIRECTORIOS.h"
#include "util/interrupcion.h"

namespace {

// Told to the handlers before it exists, forgotten again when it cannot be made.
int crea(int carpeta, const std::string& nombre, bool& anunciado)
{
    if (!anunciatemporal(carpeta, nombre)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = openat(carpeta, nombre.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    if (fd >= 0)
        creadotemporal();
    else
        olvidatemporal();
    anunciado = fd >= 0;
    errno = error;
    return fd;
}

} // namespace

TEMPORAL::TEMPORAL(int carpeta) : carpeta(carpeta)
{
    for (int intento = 0; intento < 100; ++intento) {
        suyo = nombretemporal(pidpropio(), intento);
        fd = crea(carpeta, suyo, anunciado);
        if (fd >= 0 || errno != EEXIST)
            return;
    }
}

TEMPORAL::TEMPORAL(int carpeta, std::string nombre) : carpeta(carpeta), suyo(std::move(nombre))
{
    fd = crea(carpeta, suyo, anunciado);
}

TEMPORAL::~TEMPORAL()
{
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (anunciado) {
        // What failed is said by its caller; what stays, the next export removes.
        unlinkat(carpeta, suyo.c_str(), 0);
        olvidatemporal();
    }
    errno = error;
}

bool TEMPORAL::escribe(const char* datos, size_t largo)
{
    return escribetodo(fd, datos, largo);
}

bool TEMPORAL::cierra()
{
    if (fd < 0)
        return true;
    const int cerrado = close(std::exchange(fd, -1));
    return cerrado == 0;
}

void TEMPORAL::suelta()
{
    anunciado = false;
    olvidatemporal();
}

bool TEMPORAL::coloca(COLOCADOR& colocador, const std::string& destino, int* sinquitar)
{
    if (!cierra() || !colocador.coloca(carpeta, suyo, destino, sinquitar))
        return false;
    suelta();
    return true;
}

bool TEMPORAL::reemplaza(const std::string& destino)
{
    if (!cierra() || renameat(carpeta, suyo.c_str(), carpeta, destino.c_str()) != 0)
        return false;
    suelta();
    return true;
}

bool TEMPORAL::conserva()
{
    if (!cierra())
        return false;
    suelta();
    return true;
}
