#include "util/ENPARALELO.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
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
