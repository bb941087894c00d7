#include "amsn/COPIADOR.h"

#include <sched.h>

#include <chrono>
#include <utility>

namespace {

// The processors this process may run on (taskset, a container's cpuset), not
// the machine's: on one, watching the other side only keeps it from running.
bool variosprocesadores()
{
    cpu_set_t permitidos;
    CPU_ZERO(&permitidos);
    return sched_getaffinity(0, sizeof permitidos, &permitidos) == 0 && CPU_COUNT(&permitidos) > 1;
}

const bool variosnucleos = variosprocesadores();

// Tells the processor this is a wait, so the other hardware thread runs on.
inline void respira()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Watches contador for a moment, true once it has moved on from visto. A
// picture's copy and its frame take tens of microseconds, and waking a
// sleeping thread on another processor takes about as long (longer in a
// virtual machine): so each side first watches the other, and only then
// sleeps. The other side may be waiting for this very processor (a busy
// machine): watching gives it up every few microseconds, so a watch never
// holds up the work it waits for.
bool mira(const std::atomic<unsigned>& contador, unsigned visto)
{
    if (variosnucleos) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        for (unsigned vuelta = 1; contador.load(std::memory_order_acquire) == visto; ++vuelta) {
            respira();
            if (vuelta % 64 != 0)
                continue;
            if (std::chrono::steady_clock::now() >= limite)
                break;
            sched_yield();
        }
    }
    return contador.load(std::memory_order_acquire) != visto;
}

} // namespace

COPIADOR::COPIADOR() : hilo(&COPIADOR::trabaja, this) {}

COPIADOR::~COPIADOR()
{
    fin.store(true, std::memory_order_relaxed);
    pedidas.fetch_add(1, std::memory_order_release);
    pedidas.notify_one();
    hilo.join();
}

void COPIADOR::empieza(PASOCOPIA siguiente, const CARPETAPREVIA& carpeta)
{
    paso = std::move(siguiente);
    previa = &carpeta;
    pedidas.fetch_add(1, std::memory_order_release);
    pedidas.notify_one();
}

COPIAHECHA COPIADOR::espera(const std::function<void()>& entretanto)
{
    const unsigned visto = pedidas.load(std::memory_order_relaxed) - 1;
    if (!mira(hechas, visto)) {
        std::unique_lock<std::mutex> bloqueo(cerrojo);
        while (!acabada.wait_for(bloqueo, periodocopiando,
                                 [&] { return hechas.load(std::memory_order_acquire) != visto; })) {
            bloqueo.unlock();
            entretanto();
            bloqueo.lock();
        }
    }
    return resultado;
}

void COPIADOR::trabaja()
{
    for (unsigned vistas = 0;; ++vistas) {
        if (!mira(pedidas, vistas))
            while (pedidas.load(std::memory_order_acquire) == vistas)
                pedidas.wait(vistas, std::memory_order_acquire);
        if (fin.load(std::memory_order_relaxed))
            return;
        resultado = copiaimagen(paso, *previa);
        {
            // Under the lock, so a caller about to sleep cannot miss it.
            const std::lock_guard<std::mutex> bloqueo(cerrojo);
            hechas.fetch_add(1, std::memory_order_release);
        }
        acabada.notify_one();
    }
}
