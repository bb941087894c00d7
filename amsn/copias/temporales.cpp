#include "amsn/copias/temporales.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/interrupcion.h"

std::string nombretemporal(pid_t dueno, int k)
{
    return std::string(principiotemporal) + std::to_string(dueno) + "-" + std::to_string(k) +
           std::string(finaltemporal);
}

// A name no picture file can have (they never start with '.') and no other
// running copy can pick. The handlers of an interrupting signal know it before
// it exists.
int abretemporal(int carpeta, std::string& temporal)
{
    for (int intento = 0; intento < 100; ++intento) {
        temporal = nombretemporal(getpid(), intento);
        if (!anunciatemporal(carpeta, temporal)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = openat(carpeta, temporal.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        if (fd >= 0)
            creadotemporal();
        else
            olvidatemporal();
        if (fd >= 0 || error != EEXIST) {
            errno = error;
            return fd;
        }
    }
    return -1;
}

bool escribetodo(int fd, const char* datos, size_t largo)
{
    while (largo > 0) {
        const ssize_t escritos = write(fd, datos, largo);
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0) {
            if (escritos == 0)
                errno = EIO;
            return false;
        }
        datos += escritos;
        largo -= static_cast<size_t>(escritos);
    }
    return true;
}

