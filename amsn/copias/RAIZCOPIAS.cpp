#include "amsn/copias/RAIZCOPIAS.h"

#include <fcntl.h>
#include <sys/file.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "amsn/copias/CARPETAPREVIA.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

RAIZCOPIAS::RAIZCOPIAS(std::string carpeta, AVISOS& avisos) : ruta(std::move(carpeta))
{
    // The save root itself may lead to another disk: it is followed.
    const bool hay = mkdir(ruta.c_str(), 0777) == 0 || errno == EEXIST;
    if (hay)
        fd = open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        avisos.aviso({SUCESO::QUE::sindestino, ruta, errno});
        return;
    }
    // The lock goes with the descriptor: a process killed while it holds it
    // never leaves it held.
    int tomado = flock(fd, LOCK_EX | LOCK_NB);
    if (tomado != 0 && errno == EWOULDBLOCK) {
        avisos.espera({SUCESO::QUE::esperando, ruta});
        while ((tomado = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
    }
    // Unlocked, two exports would take each other's copies for leftovers.
    if (tomado != 0) {
        avisos.aviso({SUCESO::QUE::nobloquea, ruta, errno});
        close(fd);
        fd = -1;
        return;
    }
    // What a run killed outright left here: the lock says no one writes it now.
    borraabandonados(fd);
    struct statfs sistema {};
    memoria = fstatfs(fd, &sistema) == 0 && (sistema.f_type == TMPFS_MAGIC || sistema.f_type == RAMFS_MAGIC);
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
    avisos.aviso({SUCESO::QUE::noasegura, ruta});
    return false;
}

std::vector<std::string> RAIZCOPIAS::carpetas() const
{
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    listacarpeta(fd, nombres, tipos);
    return nombres;
}
