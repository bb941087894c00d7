// Work spread over threads: items finished in the order they were handed, by
// one set of threads for the whole of it.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "util/ENPARALELO.h"

namespace {

long hilo()
{
    return syscall(SYS_gettid);
}

} // namespace

TEST(EnOrden, EveryItemIsWorkedOnceAndFinishedInTurnOnTheCallersThread)
{
    struct CASO {
        const char* nombre;
        int hilos;
        size_t ventana;
        int n;
        bool lento = false; // each item's work takes a while
    };
    const CASO casos[] = {
        {"none", 8, 16, 0},
        {"fewer than a block", 8, 4096, 63},
        {"many windows, many threads", 8, 100, 20000},
        {"a window of one", 8, 1, 300},
        {"a window that is no multiple of a block", 4, 97, 5000},
        {"one thread", 1, 64, 3000},
        {"slow work, many windows", 8, 256, 3000, true},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const long llamador = hilo();
        std::vector<int> puesto(caso.ventana, -1), hecho(caso.ventana, -1);
        std::vector<int> veces(static_cast<size_t>(caso.n), 0), terminados;
        std::mutex cerrojo;
        std::set<long> hilos;
        bool fueradeturno = false, otrohilo = false;
        ENORDEN orden(
            caso.hilos, caso.ventana,
            [&](size_t k) {
                if (caso.lento)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                hecho[k] = puesto[k] * 3;
                const std::lock_guard<std::mutex> cerrado(cerrojo);
                ++veces[static_cast<size_t>(puesto[k])];
                hilos.insert(hilo());
            },
            [&](size_t k) {
                fueradeturno = fueradeturno || hecho[k] != puesto[k] * 3 ||
                               puesto[k] != static_cast<int>(terminados.size());
                otrohilo = otrohilo || hilo() != llamador;
                terminados.push_back(puesto[k]);
                hecho[k] = -1;
            });
        for (int i = 0; i < caso.n; ++i) {
            const size_t k = orden.hueco();
            ASSERT_LT(k, caso.ventana);
            ASSERT_EQ(hecho[k], -1) << "item " << i << " put where one not finished is";
            puesto[k] = i;
            orden.anade();
        }
        orden.acaba();
        EXPECT_FALSE(fueradeturno);
        EXPECT_FALSE(otrohilo);
        EXPECT_EQ(terminados.size(), static_cast<size_t>(caso.n));
        EXPECT_EQ(std::count(veces.begin(), veces.end(), 1), caso.n);
        // One set of threads for the whole work, however many windows it took.
        EXPECT_LE(hilos.size(), static_cast<size_t>(caso.hilos));
        if (caso.lento) {
            EXPECT_GT(hilos.size(), 1u) << "slow work is shared";
        }
        if (caso.n < 64) {
            EXPECT_LE(hilos.size(), 1u) << "few items stay on one thread";
        }
    }
}

// Stopped by an exception before its end, it ends its threads all the same.
TEST(EnOrden, LeftWithoutItsEndItStopsItsThreads)
{
    int terminados = 0;
    try {
        ENORDEN orden(
            8, 128, [](size_t) { std::this_thread::sleep_for(std::chrono::microseconds(50)); },
            [&](size_t) {
                if (++terminados == 500)
                    throw std::runtime_error("alto");
            });
        for (int i = 0; i < 5000; ++i) {
            orden.hueco();
            orden.anade();
        }
        orden.acaba();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(terminados, 500);
}

// The caller may finish items before the window is full: one at a time, the
// earliest first, waiting for it; or only those already worked, waiting for
// none. Nothing left, it says so.
TEST(EnOrden, TheCallerFinishesTheEarliestWhenItChooses)
{
    std::vector<int> terminados;
    std::atomic<bool> suelto{false};
    ENORDEN orden(
        4, 1024,
        [&](size_t k) {
            // The first block waits until it is let go.
            while (k < 64 && !suelto.load())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        },
        [&](size_t k) { terminados.push_back(static_cast<int>(k)); });
    EXPECT_FALSE(orden.terminauno()) << "nothing handed yet";
    for (int i = 0; i < 200; ++i) {
        orden.hueco();
        orden.anade();
    }
    orden.terminahechos();
    EXPECT_TRUE(terminados.empty()) << "the earliest is not worked yet";
    suelto.store(true);
    EXPECT_TRUE(orden.terminauno());
    EXPECT_EQ(terminados, std::vector<int>{0});
    while (orden.terminauno()) {
    }
    EXPECT_EQ(terminados.size(), 200u);
    EXPECT_TRUE(std::is_sorted(terminados.begin(), terminados.end()));
    orden.acaba();
}
