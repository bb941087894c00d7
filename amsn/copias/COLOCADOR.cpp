/*
 * Tries each way of placing a copy in turn, falling through to the next when the system does not
 * support one. The form reached is shared by the copying threads, so later calls start from it.
 */
#include "amsn/copias/COLOCADOR.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Moves only forward: a failed exchange reloads vista, so a slower thread cannot bring back a form
// already given up.
void COLOCADOR::pasaa(FORMA siguiente)
{
    FORMA vista = actual.load(std::memory_order_relaxed);
    while (vista < siguiente && !actual.compare_exchange_weak(vista, siguiente, std::memory_order_relaxed))
        ;
}

bool COLOCADOR::coloca(int carpeta, const std::string& temporal, const std::string& destino, int* sinquitar)
{
    if (sinquitar)
        *sinquitar = 0;
    switch (forma()) {
    case FORMA::sinreemplazar:
        if (renameat2(carpeta, temporal.c_str(), carpeta, destino.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // Other errors, EEXIST among them, concern this copy and change no form.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        pasaa(FORMA::enlace);
        [[fallthrough]];
    case FORMA::enlace:
        if (linkat(carpeta, temporal.c_str(), carpeta, destino.c_str(), 0) == 0) {
            if (unlinkat(carpeta, temporal.c_str(), 0) != 0 && sinquitar)
                *sinquitar = errno;
            return true;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
        pasaa(FORMA::comprobado);
        [[fallthrough]];
    case FORMA::comprobado:
        break;
    }
    struct stat datos;
    if (fstatat(carpeta, destino.c_str(), &datos, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    // Only ENOENT shows that the name is free.
    if (errno != ENOENT)
        return false;
    return renameat(carpeta, temporal.c_str(), carpeta, destino.c_str()) == 0;
}
