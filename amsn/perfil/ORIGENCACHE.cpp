#include "amsn/perfil/ORIGENCACHE.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

ORIGENCACHE::ORIGENCACHE(const std::string& ruta, unsigned char tipo) : ORIGENCACHE(AT_FDCWD, ruta.c_str(), tipo) {}

ORIGENCACHE::ORIGENCACHE(int carpeta, const char* ruta, unsigned char tipo)
{
    // Opening a device may already do something there: unless the listing
    // says it is a regular file, it is looked at first.
    const bool mira = tipo != DT_REG;
    struct stat antes {};
    if (mira && fstatat(carpeta, ruta, &antes, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return;
    }
    if (mira && !S_ISREG(antes.st_mode) && !S_ISFIFO(antes.st_mode)) {
        estado = ESTADO::noesnormal;
        return;
    }
    if (mira && S_ISREG(antes.st_mode) && antes.st_size > mayor) {
        estado = ESTADO::demasiado;
        return;
    }
    // A pipe's reader waits for its bytes, not for its writer to come.
    fd = openat(carpeta, ruta, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        estado = error == ELOOP ? ESTADO::noesnormal : ESTADO::sinabrir;
        return;
    }
    if (fstat(fd, &datos) != 0) {
        error = errno;
        return;
    }
    // Not looked at first, it is taken as the look would have taken it now.
    const bool tomado = mira ? (datos.st_mode & S_IFMT) == (antes.st_mode & S_IFMT)
                             : S_ISREG(datos.st_mode) || S_ISFIFO(datos.st_mode);
    if (!tomado)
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
