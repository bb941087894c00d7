#include "util/interrupcion.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

// Two buffers taken in turn: a handler that has just read the path of one copy
// still finds it whole while the next copy's path is written.
char rutas[2][PATH_MAX];
int turno = 0;
std::atomic<const char*> encurso{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read from a signal handler");

void alinterrumpir(int senal)
{
    if (const char* ruta = encurso.load(std::memory_order_acquire))
        unlink(ruta);
    struct sigaction predeterminada {};
    predeterminada.sa_handler = SIG_DFL;
    sigemptyset(&predeterminada.sa_mask);
    sigaction(senal, &predeterminada, nullptr);
    raise(senal);
}

} // namespace

void instalainterrupcion()
{
    struct sigaction accion {};
    accion.sa_handler = alinterrumpir;
    sigemptyset(&accion.sa_mask);
    // SIGPIPE: a reader that went away ends the program as any tool, copy removed.
    const int senales[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    for (const int senal : senales)
        sigaddset(&accion.sa_mask, senal);
    for (const int senal : senales)
        sigaction(senal, &accion, nullptr);
}

bool anunciatemporal(const std::string& ruta)
{
    encurso.store(nullptr, std::memory_order_release);
    if (ruta.size() >= PATH_MAX)
        return false;
    turno = 1 - turno;
    memcpy(rutas[turno], ruta.c_str(), ruta.size() + 1);
    encurso.store(rutas[turno], std::memory_order_release);
    return true;
}

void olvidatemporal()
{
    encurso.store(nullptr, std::memory_order_release);
}
