/*
 * Builds temporary names from the process number and a counter, and makes private folders under
 * them. creaprivada announces a name, makes the folder, then opens it; a failure after the
 * announcement withdraws it and leaves the cause in errno.
 */
#include "amsn/copias/temporales.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "util/DIRECTORIOS.h"
#include "util/interrupcion.h"

namespace {

// Asked of the system once, and again in a child a fork makes.
std::atomic<pid_t> propio{0};

} // namespace

pid_t pidpropio()
{
    pid_t pid = propio.load(std::memory_order_relaxed);
    if (pid == 0) {
        // Zeroing the number in a forked child makes its next call ask getpid again, instead of
        // using the parent's number in names.
        static const bool avisado = pthread_atfork(nullptr, nullptr, [] { propio.store(0); }) == 0;
        (void)avisado;
        pid = getpid();
        propio.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

std::string nombretemporal(pid_t dueno, int k)
{
    // Process 4321 with k 7 gives .retratero-4321-7.tmp.
    return std::string(principiotemporal) + std::to_string(dueno) + "-" + std::to_string(k) +
           std::string(finaltemporal);
}

DESCRIPTOR creaprivada(int raiz, std::string& nombre)
{
    // Numbered in turn: the workers' folders are side by side in one root.
    static std::atomic<int> siguiente{0};
    for (int intento = 0; intento < 100; ++intento) {
        nombre = nombretemporal(pidpropio(), siguiente.fetch_add(1, std::memory_order_relaxed));
        if (!anunciaprivada(raiz, nombre)) {
            errno = ENAMETOOLONG;
            return DESCRIPTOR();
        }
        if (mkdirat(raiz, nombre.c_str(), 0777) != 0) {
            const int error = errno;
            olvidaprivada();
            // A taken name costs one of the hundred attempts; the next takes a new number.
            if (error == EEXIST)
                continue;
            errno = error;
            return DESCRIPTOR();
        }
        DESCRIPTOR fd(openat(raiz, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.valido()) {
            abiertaprivada(fd.get());
        } else {
            const int error = errno;
            // Removed before the handlers forget it, so a signal in between still knows the name.
            unlinkat(raiz, nombre.c_str(), AT_REMOVEDIR);
            olvidaprivada();
            errno = error;
        }
        return fd;
    }
    errno = EEXIST;
    return DESCRIPTOR();
}

