#include "amsn/perfil/ORIGENCACHE.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

ORIGENCACHE::ORIGENCACHE(const std::string& ruta)
{
    struct stat antes {};
    if (lstat(ruta.c_str(), &antes) != 0) {
        error = errno;
        return;
    }
    if (!S_ISREG(antes.st_mode) && !S_ISFIFO(antes.st_mode)) {
        estado = ESTADO::noesnormal;
        return;
    }
    if (S_ISREG(antes.st_mode) && antes.st_size > mayor) {
        estado = ESTADO::demasiado;
        return;
    }
    // A pipe's reader waits for its bytes, not for its writer to come.
    fd = open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        estado = error == ELOOP ? ESTADO::noesnormal : ESTADO::sinabrir;
        return;
    }
    if (fstat(fd, &datos) != 0) {
        error = errno;
        return;
    }
    if ((datos.st_mode & S_IFMT) != (antes.st_mode & S_IFMT))
        estado = ESTADO::noesnormal;
    else if (S_ISREG(datos.st_mode) && datos.st_size > mayor)
        estado = ESTADO::demasiado;
    else
        estado = ESTADO::abierto;
}

ORIGENCACHE::~ORIGENCACHE()
{
    if (fd >= 0)
        close(fd);
}
