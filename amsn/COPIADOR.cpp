#include "amsn/COPIADOR.h"

#include <chrono>
#include <utility>

namespace {

const bool variosnucleos = std::thread::hardware_concurrency() > 1;

// Tells the processor this is a wait, so the other hardware thread runs on.
inline void respira()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until contador moves on from visto. A picture's copy and its frame take
// tens of microseconds, and waking a sleeping thread on another processor takes
// about as long (longer in a virtual machine): so each side first watches the
// other for a moment, and only then sleeps. On one processor watching only
// keeps the other side from running.
void aguarda(const std::atomic<unsigned>& contador, unsigned visto)
{
    if (variosnucleos) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        for (unsigned vuelta = 1; contador.load(std::memory_order_acquire) == visto; ++vuelta) {
            respira();
            if (vuelta % 64 == 0 && std::chrono::steady_clock::now() >= limite)
                break;
        }
    }
    while (contador.load(std::memory_order_acquire) == visto)
        contador.wait(visto, std::memory_order_acquire);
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

COPIAHECHA COPIADOR::espera()
{
    aguarda(hechas, pedidas.load(std::memory_order_relaxed) - 1);
    return resultado;
}

void COPIADOR::trabaja()
{
    for (unsigned vistas = 0;; ++vistas) {
        aguarda(pedidas, vistas);
        if (fin.load(std::memory_order_relaxed))
            return;
        resultado = copiaimagen(paso, *previa);
        hechas.fetch_add(1, std::memory_order_release);
        hechas.notify_one();
    }
}
