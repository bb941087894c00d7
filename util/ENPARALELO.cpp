#include "util/ENPARALELO.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>
#include <thread>
#include <vector>

int procesadores()
{
    cpu_set_t permitidos;
    CPU_ZERO(&permitidos);
    if (sched_getaffinity(0, sizeof permitidos, &permitidos) != 0)
        return 1;
    return std::max(CPU_COUNT(&permitidos), 1);
}

int trabajadores(int procesadores)
{
    return std::clamp(procesadores, 1, maxtrabajadores);
}

int trabajadores()
{
    return trabajadores(procesadores());
}

void enparalelo(size_t n, int hilos, const std::function<void(size_t)>& trabajo)
{
    // Items are taken a block at a time: one each would make the counter the work.
    constexpr size_t bloque = 64;
    std::atomic<size_t> siguiente{0};
    const auto toma = [&] {
        for (size_t desde; (desde = siguiente.fetch_add(bloque)) < n;)
            for (size_t i = desde; i < std::min(n, desde + bloque); ++i)
                trabajo(i);
    };
    const size_t otros = std::min(static_cast<size_t>(std::max(hilos, 1) - 1), n / bloque);
    std::vector<std::thread> ayudantes;
    ayudantes.reserve(otros);
    // A thread the system does not start (its user's processes at their limit,
    // no memory for a stack) leaves its blocks to those that started.
    try {
        for (size_t k = 0; k < otros; ++k)
            ayudantes.emplace_back(toma);
    } catch (const std::system_error&) {
    }
    toma();
    for (std::thread& ayudante : ayudantes)
        ayudante.join();
}

namespace {

// Taken a block at a time, as enparalelo takes them.
constexpr size_t bloqueorden = 64;

} // namespace

ENORDEN::ENORDEN(int hilos, size_t ventana, std::function<void(size_t)> trabajo, std::function<void(size_t)> termina)
    : hilos(std::max(hilos, 1)), ventana(std::max<size_t>(ventana, 1)), trabajo(std::move(trabajo)),
      termina(std::move(termina)), hechos(new std::atomic<bool>[this->ventana])
{
    for (size_t k = 0; k < this->ventana; ++k)
        hechos[k].store(false, std::memory_order_relaxed);
}

ENORDEN::~ENORDEN()
{
    para();
}

size_t ENORDEN::hueco()
{
    while (anadidos - terminados == ventana)
        terminasiguiente();
    return anadidos % ventana;
}

void ENORDEN::anade()
{
    ++anadidos;
    if (anadidos - ofrecidos >= bloqueorden)
        ofrece();
}

bool ENORDEN::terminauno()
{
    if (terminados == anadidos)
        return false;
    terminasiguiente();
    return true;
}

void ENORDEN::terminahechos()
{
    while (terminados < anadidos && hechos[terminados % ventana].load(std::memory_order_acquire))
        terminasiguiente();
}

void ENORDEN::acaba()
{
    ofrece();
    while (terminados < anadidos)
        terminasiguiente();
    para();
}

void ENORDEN::ofrece()
{
    {
        const std::lock_guard<std::mutex> cerrado(cerrojo);
        if (ofrecidos == anadidos)
            return;
        ofrecidos = anadidos;
    }
    hay.notify_all();
    // A helper for each block offered, as enparalelo would start them for
    // this many; one the system does not start leaves its blocks to the rest.
    while (!sinmas && ayudantes.size() + 1 < static_cast<size_t>(hilos) &&
           ofrecidos >= (ayudantes.size() + 1) * bloqueorden) {
        try {
            ayudantes.emplace_back(&ENORDEN::ayuda, this);
        } catch (const std::system_error&) {
            sinmas = true;
        }
    }
}

void ENORDEN::toma(std::unique_lock<std::mutex>& cerrado)
{
    const size_t desde = tomados, hasta = std::min(ofrecidos, desde + bloqueorden);
    tomados = hasta;
    cerrado.unlock();
    for (size_t i = desde; i < hasta; ++i) {
        trabajo(i % ventana);
        hechos[i % ventana].store(true, std::memory_order_release);
    }
    // Under the lock, so the caller cannot miss it between its look and its wait.
    cerrado.lock();
    hecho.notify_one();
}

void ENORDEN::terminasiguiente()
{
    const size_t k = terminados % ventana;
    if (!hechos[k].load(std::memory_order_acquire)) {
        ofrece();
        std::unique_lock<std::mutex> cerrado(cerrojo);
        // Waiting for its turn, the caller works too.
        while (!hechos[k].load(std::memory_order_acquire)) {
            if (tomados < ofrecidos)
                toma(cerrado);
            else
                hecho.wait(cerrado);
        }
    }
    termina(k);
    hechos[k].store(false, std::memory_order_relaxed);
    ++terminados;
}

void ENORDEN::ayuda()
{
    // Tens of thousands of files opened and closed side by side would each
    // wait on the one table of them the threads share.
    unshare(CLONE_FILES);
    std::unique_lock<std::mutex> cerrado(cerrojo);
    for (;;) {
        hay.wait(cerrado, [&] { return fin || tomados < ofrecidos; });
        if (fin)
            return;
        toma(cerrado);
    }
}

void ENORDEN::para()
{
    {
        const std::lock_guard<std::mutex> cerrado(cerrojo);
        fin = true;
    }
    hay.notify_all();
    for (std::thread& ayudante : ayudantes)
        ayudante.join();
    ayudantes.clear();
}
