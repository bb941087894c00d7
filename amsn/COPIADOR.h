// Copying pictures on a thread of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "amsn/exportacion.h"

// Copies one picture at a time beside the caller, so that a copy and the
// progress frame drawn meanwhile take the longer of the two instead of their
// sum. The caller collects each copy before it starts the next, so the copies,
// their messages and their tally keep the export's order.
class COPIADOR {
public:
    COPIADOR();
    ~COPIADOR();
    COPIADOR(const COPIADOR&) = delete;
    COPIADOR& operator=(const COPIADOR&) = delete;

    // Starts copying a picture into the folder previa tells of, as copiaimagen
    // does; previa stays the caller's until the copy is collected.
    void empieza(PASOCOPIA paso, const CARPETAPREVIA& previa);
    // Waits for the copy started last and gives its result.
    COPIAHECHA espera();

private:
    void trabaja();

    std::atomic<unsigned> pedidas{0}; // copies asked for; one more tells the thread to end
    std::atomic<unsigned> hechas{0};  // copies finished
    PASOCOPIA paso;
    const CARPETAPREVIA* previa = nullptr;
    COPIAHECHA resultado;
    std::atomic<bool> fin{false};
    std::thread hilo; // last, so it starts with everything above ready
};
