// Copying an export's pictures side by side on a pool of worker threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "amsn/copias/exportacion.h"

// How often a caller waiting on a slow copy is told it still runs.
inline constexpr std::chrono::milliseconds periodocopiando{2};

// One export's pictures in its order, and the folders they go to.
struct ENCARGO {
    struct CARPETA {
        std::string ruta;
        std::string nombre; // what its listing is numbered after
        // A contact's folder is made when the export reaches it; the owner's
        // are read, and made by the first copy written there.
        bool crea;
        // A contact's folder: the address its record names, written with its
        // first picture there when it has no record.
        std::optional<std::string> dueno;
    };
    struct TAREA {
        PASOCOPIA paso;
        size_t carpeta;
        std::string nombre; // its copy is numbered after this
    };
    std::vector<CARPETA> carpetas; // in the order the pictures first reach them
    std::vector<TAREA> tareas;

    // Adds a picture; its folder is the one already named `ruta`, or a new one.
    void anade(PASOCOPIA paso, const std::string& ruta, const std::string& nombrecarpeta, bool crea,
               std::string nombre, const std::optional<std::string>& dueno = std::nullopt);

private:
    std::unordered_map<std::string, size_t> indices; // of carpetas, by path
};

// The pictures of different folders are copied at the same time, those of one
// folder one after another in the export's order, so that every rule of names
// and numbers gives what one copy at a time would. Its workers: trabajadores()
// on the processors the process may run on when it is made, which also decide
// how the copies and the waits go for the whole export. The caller collects
// them in the export's order; the workers never wait for it. Once a copy finds
// the disk takes no more, no further copy is tried: each picture left ends as
// not tried.
class COPIADOR {
public:
    // `colocador` puts the copies in place on the save root's file system.
    COPIADOR(const ENCARGO& encargo, COLOCADOR& colocador);
    // Stops at the copies in flight.
    ~COPIADOR();
    COPIADOR(const COPIADOR&) = delete;
    COPIADOR& operator=(const COPIADOR&) = delete;

    // Waits for picture i of the export and gives its result; `entretanto` runs
    // every periodocopiando while its copy goes on.
    COPIAHECHA espera(size_t i, const std::function<void()>& entretanto = [] {});

private:
    void trabaja();
    void copiacarpeta(size_t carpeta);
    void copiauna(const ENCARGO::CARPETA& carpeta, size_t i, CARPETAPREVIA& previa, bool& registrada);
    void anuncia(size_t i);

    const ENCARGO& encargo;
    COLOCADOR& colocador;
    bool otroprocesador = false; // the process may run on more than one
    std::atomic<bool> agotado{false}; // the disk took no more
    std::vector<std::vector<size_t>> porcarpeta; // each folder's pictures, in order
    std::vector<COPIAHECHA> resultados;
    std::unique_ptr<std::atomic<bool>[]> hechas;
    std::atomic<size_t> siguientecarpeta{0};
    std::atomic<bool> fin{false};
    // For the caller's wait once it has watched for a moment, which must wake
    // on time to run `entretanto`.
    std::mutex cerrojo;
    std::condition_variable acabada;
    static constexpr size_t nadie = static_cast<size_t>(-1);
    std::atomic<size_t> esperada{nadie}; // the picture the caller sleeps on
    std::vector<std::thread> hilos; // last, so they start with everything above ready
};
