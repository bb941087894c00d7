// Work spread over the processors this process may run on.
#pragma once

#include <cstddef>
#include <functional>

// The most threads work that waits on the disk gets: past that the disk, not
// the processors, sets the pace. The temporary files' places
// (util/interrupcion.cpp) are counted from it.
inline constexpr int maxtrabajadores = 8;

// The processors this process may run on (taskset, a container's cpuset), not
// the machine's; at least 1.
int procesadores();
// Whether this process had another processor to run on when it started: what
// copies and their waits decide by, once, instead of asking for each picture.
bool otroprocesador();
// Threads for work that waits on the disk: as many as procesadores(), at most
// maxtrabajadores.
int trabajadores();

// Runs trabajo(i) for every i below n, on up to `hilos` threads, the caller's
// among them; returns when all are done. Few items stay on the caller's thread.
void enparalelo(size_t n, int hilos, const std::function<void(size_t)>& trabajo);
