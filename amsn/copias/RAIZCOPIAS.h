// The save root that every export of every account writes into: made, held by
// one export at a time, and written out to the disk before a success is shown.
#pragma once

#include <string>
#include <vector>

#include "util/AVISOS.h"
#include "amsn/copias/COLOCADOR.h"

class RAIZCOPIAS {
public:
    // Makes the save root `carpeta` (ending in '/') and takes it for this export,
    // waiting while another process holds it; the front end hears when the
    // wait begins, and of a root that cannot be made or entered, or locked:
    // then it is not `hecha`, and nothing may be written there.
    RAIZCOPIAS(std::string carpeta, AVISOS& avisos);
    // Lets the next export in.
    ~RAIZCOPIAS();
    RAIZCOPIAS(const RAIZCOPIAS&) = delete;
    RAIZCOPIAS& operator=(const RAIZCOPIAS&) = delete;

    const std::string ruta; // ending in '/'
    // How its file system takes the copies, decided by the first that needs to.
    COLOCADOR colocador;
    bool hecha() const { return fd >= 0; }
    // The root, open: every folder and file below it is reached through it.
    int descriptor() const { return fd; }
    // The names it holds, in byte order.
    std::vector<std::string> carpetas() const;
    // Its file system keeps everything in memory (tmpfs): there is no disk to
    // start writing to early.
    bool enmemoria() const { return memoria; }
    // Asks the system to write out the file system the save root is on; false,
    // and said, when it cannot.
    bool asegura(AVISOS& avisos) const;

private:
    int fd = -1;
    bool memoria = false;
};
