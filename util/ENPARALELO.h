// Work spread over the processors this process may run on.
#pragma once

#include <cstddef>
#include <functional>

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
