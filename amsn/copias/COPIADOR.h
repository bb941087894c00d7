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
#include "util/DESCRIPTOR.h"

// How often a caller waiting on a slow copy is told it still runs.
inline constexpr std::chrono::milliseconds periodocopiando{2};

// One export's pictures in its order, and the folders they go to.
struct ENCARGO {
    struct CARPETA {
        std::string ruta;
        std::string relativa; // below the save root, '/' between its parts
        std::string nombre;   // what its listing is numbered after
        // A contact's folder: the address its record names, written before
        // any picture goes there when it has no record.
        std::optional<std::string> dueno;
        // Not in the save root yet: it is filled under a private name, then
        // put in place whole.
        bool nueva = false;
    };
    struct TAREA {
        PASOCOPIA paso;
        size_t carpeta;
        std::string nombre; // its copy is numbered after this
    };
    std::vector<CARPETA> carpetas; // in the order the pictures first reach them
    std::vector<TAREA> tareas;
    // The cache folder the pictures are read from: a picture's path inside it
    // (PASOCOPIA::encache) is opened from it, not walked from the root again.
    std::string cache;
    // A folder of the program's own, ending in '/', whose files go once it
    // ends: a picture read from below it is given to its copy (copiaimagen's
    // `cede`).
    std::string cedida;

    // Adds a picture; its folder is the one already named `ruta`, or a new one
    // (`relativa` below the save root), a contact's when `dueno` names whose.
    void anade(PASOCOPIA paso, const std::string& ruta, const std::string& relativa,
               const std::string& nombrecarpeta, std::string nombre, const std::string* dueno = nullptr,
               bool nueva = false);

private:
    std::unordered_map<std::string, size_t> indices; // of carpetas, by path
};

// The pictures of different folders are copied at the same time, those of one
// folder one after another in the export's order, so that every rule of names
// and numbers gives what one copy at a time would. Its workers: trabajadores()
// on the processors the process may run on when it is made, or as many of them
// as the system starts, and with none the caller's thread; whether there is
// more than one also decides, for the whole export, whether a copy is written
// out to the disk at once and whether the caller is woken when the picture it
// waits for is done. The caller collects them in the export's order; the
// workers never wait for it. Once a copy finds the disk takes no more, no
// further copy is tried: each picture left ends as not tried. Every folder is
// opened from the save root, never through a link, and a contact's folder gets
// its record before its first picture; a folder that cannot have it gets none.
class COPIADOR {
public:
    // `raiz` is the open save root; `colocador` puts the copies in place on its
    // file system; `enmemoria`, a file system without a disk (tmpfs), where no
    // copy is written out early.
    COPIADOR(const ENCARGO& encargo, int raiz, COLOCADOR& colocador, bool enmemoria = false);
    // Stops at the copies in flight.
    ~COPIADOR();
    COPIADOR(const COPIADOR&) = delete;
    COPIADOR& operator=(const COPIADOR&) = delete;

    // A picture told copied whose new folder could not then be put in place:
    // how it ended instead.
    struct PERDIDA {
        size_t imagen;
        COPIAHECHA copia;
    };
    // Once every picture is collected: waits for the workers to put their
    // last folders in place, and gives the pictures lost there.
    std::vector<PERDIDA> cierra();

    // Waits for picture i of the export and gives its result; `entretanto` runs
    // every periodocopiando while a worker's copy goes on (not while this
    // thread copies, when no worker started).
    COPIAHECHA espera(size_t i, const std::function<void()>& entretanto = [] {});

private:
    void trabaja();
    void copiacarpeta(size_t carpeta);
    // A new contact folder: its record and pictures into a private folder,
    // which is then put in place.
    void copianueva(size_t carpeta);
    void copiauna(size_t i, CARPETAPREVIA& previa);
    // Why no picture may go into the folder: its line and how its pictures end.
    bool impedida(const ENCARGO::CARPETA& carpeta, const CARPETAPREVIA& previa, int error, COPIAHECHA& causa);
    void callasiagotado(COPIAHECHA& hecha);
    void anuncia(size_t i);

    const ENCARGO& encargo;
    int raiz;
    DESCRIPTOR cache; // the encargo's cache folder, when it could be opened
    COLOCADOR& colocador;
    bool otroprocesador = false; // the process may run on more than one
    bool adelanta = false;       // each copy starts being written out as soon as it is complete
    std::atomic<bool> agotado{false}; // the disk took no more
    std::atomic<bool> nucleo{true};   // the kernel copies between the profile's and the save root's disks
    std::vector<std::vector<size_t>> porcarpeta; // each folder's pictures, in order
    std::vector<COPIAHECHA> resultados; // each written by its worker before it is marked done
    std::atomic<size_t> siguientecarpeta{0};
    std::atomic<bool> fin{false};
    // Which pictures are done, each written by its worker after its result,
    // and which one the caller waits for, who also wakes on its own every
    // periodocopiando to run `entretanto`; the lock is only taken to wait and
    // to wake it.
    std::mutex cerrojo;
    std::condition_variable acabada;
    std::unique_ptr<std::atomic<bool>[]> hechas;
    std::vector<PERDIDA> sinponer;
    static constexpr size_t nadie = static_cast<size_t>(-1);
    std::atomic<size_t> esperada{nadie};
    std::vector<std::thread> hilos; // last, so they start with everything above ready
};
