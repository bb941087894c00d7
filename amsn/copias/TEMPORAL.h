// A file written under a name the interrupting signals' handlers know, then put
// in place or removed: the one way the program writes a file that must never
// be seen half written. Whatever is not put in place is removed when it goes,
// and the handlers forget it; it lives on the thread that made it.
#pragma once

#include <cstddef>
#include <string>

#include "amsn/copias/COLOCADOR.h"

class TEMPORAL {
public:
    // Under a temporary name of its own (.retratero-<pid>-<k>.tmp, which no
    // picture has and no other running copy of the program picks) in the open
    // folder `carpeta`. Given `cedido`, an open file of the program's own that
    // goes when it ends, the file is a second name for it where the file
    // system links and nothing else names it yet (`enlazado`), else it starts
    // empty.
    explicit TEMPORAL(int carpeta, int cedido = -1);
    // Under `nombre` itself in `carpeta`, a private folder of this export's
    // (see creaprivada) that nobody else writes.
    TEMPORAL(int carpeta, std::string nombre, int cedido = -1);
    ~TEMPORAL();
    TEMPORAL(const TEMPORAL&) = delete;
    TEMPORAL& operator=(const TEMPORAL&) = delete;

    // Made and open for reading and writing; else errno says why not.
    bool abierto() const { return fd >= 0; }
    int descriptor() const { return fd; }
    const std::string& nombre() const { return suyo; }
    // It holds the given file's bytes already.
    bool enlazado() const { return deotro; }

    // All of `datos`; false, with errno, when the file does not take them.
    bool escribe(const char* datos, size_t largo);
    // False, with errno, when what was written may not have reached the file.
    bool cierra();
    // Closed and put in place as `destino` in its folder, never over a file
    // (COLOCADOR); false with errno, EEXIST when `destino` is taken.
    // `sinquitar` as COLOCADOR's.
    bool coloca(COLOCADOR& colocador, const std::string& destino, int* sinquitar = nullptr);
    // Closed and renamed over `destino`, which it replaces.
    bool reemplaza(const std::string& destino);
    // Closed and kept under its own name (in a private folder, its final one).
    bool conserva();

private:
    int carpeta;
    std::string suyo;
    int fd = -1;
    bool anunciado = false; // the handlers know it, and it is there
    bool deotro = false;    // a second name of the file given
    void suelta();          // no longer this object's to remove
};
