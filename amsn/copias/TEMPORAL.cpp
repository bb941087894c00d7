#include "amsn/copias/TEMPORAL.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "amsn/copias/temporales.h"
#include "util/DIRECTORIOS.h"
#include "util/interrupcion.h"

namespace {

// A second name for the open file `cedido`, linked through /proc as any user
// may; kept only as the file's one other name, so that no two copies share a
// file whose dates each sets. -1 when not linked.
int enlaza(int carpeta, const std::string& nombre, int cedido)
{
    struct stat suyo {};
    if (fstat(cedido, &suyo) != 0 || !S_ISREG(suyo.st_mode) || suyo.st_nlink != 1)
        return -1;
    const std::string abierto = "/proc/self/fd/" + std::to_string(cedido);
    if (linkat(AT_FDCWD, abierto.c_str(), carpeta, nombre.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return -1;
    const int fd = openat(carpeta, nombre.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat nuevo {};
    if (fd >= 0 && fstat(fd, &nuevo) == 0 && nuevo.st_dev == suyo.st_dev && nuevo.st_ino == suyo.st_ino &&
        nuevo.st_nlink == 2)
        return fd;
    if (fd >= 0)
        close(fd);
    unlinkat(carpeta, nombre.c_str(), 0);
    return -1;
}

// Told to the handlers before it exists, forgotten again when it cannot be made.
int crea(int carpeta, const std::string& nombre, int cedido, bool& anunciado, bool& enlazado)
{
    if (!anunciatemporal(carpeta, nombre)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = cedido >= 0 ? enlaza(carpeta, nombre, cedido) : -1;
    enlazado = fd >= 0;
    if (!enlazado)
        fd = openat(carpeta, nombre.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

TEMPORAL::TEMPORAL(int carpeta, int cedido) : carpeta(carpeta)
{
    for (int intento = 0; intento < 100; ++intento) {
        suyo = nombretemporal(pidpropio(), intento);
        fd = crea(carpeta, suyo, cedido, anunciado, deotro);
        if (fd >= 0 || errno != EEXIST)
            return;
    }
}

TEMPORAL::TEMPORAL(int carpeta, std::string nombre, int cedido) : carpeta(carpeta), suyo(std::move(nombre))
{
    fd = crea(carpeta, suyo, cedido, anunciado, deotro);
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
