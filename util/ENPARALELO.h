// Work spread over the processors this process may run on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The most threads work that waits on the disk gets: past that the disk, not
// the processors, sets the pace. The temporary files' places
// (util/interrupcion.cpp) are counted from it.
inline constexpr int maxtrabajadores = 8;

// The processors this process may run on now (taskset, a container's cpuset),
// not the machine's; at least 1. Asked again at every call: what is decided
// once for a piece of work keeps the answer it was decided by.
int procesadores();
// Threads for work that waits on the disk on `procesadores` processors: one
// each, at most maxtrabajadores.
int trabajadores(int procesadores);
// The same on the processors this process may run on now.
int trabajadores();

// Runs trabajo(i) for every i below n, on up to `hilos` threads, the caller's
// among them; returns when all are done. Few items stay on the caller's thread,
// and so do all of them when the system starts no other.
void enparalelo(size_t n, int hilos, const std::function<void(size_t)>& trabajo);

// Items handed over one at a time and finished in the order they were handed:
// up to `hilos` threads, the caller's among them, run `trabajo` on each as it
// comes, and `termina` runs on the caller's thread for each in its turn. The
// threads are started as items come, once for all of them. At most `ventana`
// items are handed and not finished; each is kept by the caller at its place
// below ventana (hueco), which both are given. The threads it starts each have
// a table of open files of their own, a copy of the caller's as they start: a
// file `trabajo` opens there is closed there, never left to the caller.
class ENORDEN {
public:
    ENORDEN(int hilos, size_t ventana, std::function<void(size_t)> trabajo, std::function<void(size_t)> termina);
    // Without acaba (an exception on the way), what was not worked is left.
    ~ENORDEN();
    ENORDEN(const ENORDEN&) = delete;
    ENORDEN& operator=(const ENORDEN&) = delete;

    // The place of the next item, finishing the earliest ones until it is free.
    size_t hueco();
    // The item put at hueco() is handed over.
    void anade();
    // The earliest item handed and not finished is finished, worked on the
    // caller's thread when no other has taken it; false when there is none.
    bool terminauno();
    // Finishes the earliest items that are worked already, waiting for none.
    void terminahechos();
    // Every item handed is worked and finished; the threads end.
    void acaba();

private:
    const int hilos;
    const size_t ventana;
    const std::function<void(size_t)> trabajo, termina;
    std::unique_ptr<std::atomic<bool>[]> hechos; // worked, by place
    std::mutex cerrojo;
    std::condition_variable hay, hecho;
    size_t anadidos = 0, terminados = 0; // the caller's alone
    size_t ofrecidos = 0, tomados = 0;   // under cerrojo
    bool fin = false;                    // under cerrojo
    bool sinmas = false;                 // the system starts no more threads
    std::vector<std::thread> ayudantes;

    void ofrece();
    void toma(std::unique_lock<std::mutex>& cerrado);
    void terminasiguiente();
    void ayuda();
    void para();
};
