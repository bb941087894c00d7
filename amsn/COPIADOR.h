// Copying pictures on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "amsn/exportacion.h"

// How often a caller waiting on a slow copy is told it still runs.
inline constexpr std::chrono::milliseconds periodocopiando{2};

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
    // Waits for the copy started last and gives its result; `entretanto` runs
    // every periodocopiando while the copy goes on.
    COPIAHECHA espera(const std::function<void()>& entretanto = [] {});

private:
    void trabaja();

    std::atomic<unsigned> pedidas{0}; // copies asked for; one more tells the thread to end
    std::atomic<unsigned> hechas{0};  // copies finished
    // For the caller's wait once it has watched for a moment, which must wake
    // on time to run `entretanto`.
    std::mutex cerrojo;
    std::condition_variable acabada;
    PASOCOPIA paso;
    const CARPETAPREVIA* previa = nullptr;
    COPIAHECHA resultado;
    std::atomic<bool> fin{false};
    std::thread hilo; // last, so it starts with everything above ready
};
