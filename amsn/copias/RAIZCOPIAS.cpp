#include "amsn/copias/RAIZCOPIAS.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>



RAIZCOPIAS::RAIZCOPIAS(std::string carpeta, AVISOS& avisos) : ruta(std::move(carpeta))
{
    const bool hay = mkdir(ruta.c_str(), 0777) == 0 || errno == EEXIST;
    if (hay)
        fd = open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        avisos.aviso("No se pudo crear el destino: " + ruta + "\n");
        return;
    }
    // The lock goes with the descriptor: a process killed while it holds it
    // never leaves it held.
    int tomado = flock(fd, LOCK_EX | LOCK_NB);
    if (tomado != 0 && errno == EWOULDBLOCK) {
        avisos.espera("Esperando a que termine otra copia en " + ruta + "\n");
        while ((tomado = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
    }
    if (tomado != 0)
        avisos.aviso("No se pudo bloquear " + ruta + ": " + strerror(errno) + "\n");
}

RAIZCOPIAS::~RAIZCOPIAS()
{
    if (fd >= 0)
        close(fd);
}

bool RAIZCOPIAS::asegura(AVISOS& avisos) const
{
    if (fd >= 0 && syncfs(fd) == 0)
        return true;
    avisos.aviso("No se pudieron asegurar las copias en el disco: " + ruta + "\n");
    return false;
}
