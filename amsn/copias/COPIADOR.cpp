#include "amsn/copias/COPIADOR.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "amsn/copias/CARPETAPREVIA.h"
#include "util/ENPARALELO.h"
#include "util/interrupcion.h"

void ENCARGO::anade(PASOCOPIA paso, const std::string& ruta, const std::string& nombrecarpeta, bool crea,
                    std::string nombre, const std::optional<std::string>& dueno)
{
    const auto [vista, nueva] = indices.try_emplace(ruta, carpetas.size());
    if (nueva)
        carpetas.push_back({ruta, nombrecarpeta, crea, dueno});
    const size_t indice = vista->second;
    tareas.push_back({std::move(paso), indice, std::move(nombre)});
}

COPIADOR::COPIADOR(const ENCARGO& encargo, COLOCADOR& colocador)
    : encargo(encargo), colocador(colocador), porcarpeta(encargo.carpetas.size()), resultados(encargo.tareas.size()),
      hechas(encargo.tareas.size(), false)
{
    for (size_t i = 0; i < encargo.tareas.size(); ++i)
        porcarpeta[encargo.tareas[i].carpeta].push_back(i);
    const int enprocesadores = procesadores();
    otroprocesador = enprocesadores > 1;
    const size_t n = std::min(static_cast<size_t>(trabajadores(enprocesadores)), porcarpeta.size());
    hilos.reserve(n);
    // A thread the system does not start (its user's processes at their limit,
    // no memory for a stack) leaves its folders to those that started.
    try {
        for (size_t k = 0; k < n; ++k)
            hilos.emplace_back(&COPIADOR::trabaja, this);
    } catch (const std::system_error&) {
    }
}

COPIADOR::~COPIADOR()
{
    fin.store(true, std::memory_order_relaxed);
    for (std::thread& hilo : hilos)
        hilo.join();
}

COPIAHECHA COPIADOR::espera(size_t i, const std::function<void()>& entretanto)
{
    std::unique_lock<std::mutex> bloqueo(cerrojo);
    // No worker started: this thread copies the folders in their order, up to
    // picture i's.
    while (hilos.empty() && !hechas[i]) {
        bloqueo.unlock();
        copiacarpeta(siguientecarpeta.fetch_add(1));
        bloqueo.lock();
    }
    esperada = i;
    while (!acabada.wait_for(bloqueo, periodocopiando, [&] { return hechas[i]; })) {
        bloqueo.unlock();
        entretanto();
        bloqueo.lock();
    }
    esperada = nadie;
    return std::move(resultados[i]);
}

void COPIADOR::trabaja()
{
    // The signals' handler runs on the export's thread, never among the copies.
    bloqueainterrupcion();
    for (size_t carpeta; !fin.load(std::memory_order_relaxed) &&
                         (carpeta = siguientecarpeta.fetch_add(1)) < porcarpeta.size();)
        copiacarpeta(carpeta);
}

void COPIADOR::copiacarpeta(size_t indice)
{
    const ENCARGO::CARPETA& carpeta = encargo.carpetas[indice];
    // What the folder held before this export first wrote into it: what the
    // export itself copies there is never taken for an earlier copy.
    CARPETAPREVIA previa = carpeta.crea && mkdir(carpeta.ruta.c_str(), 0777) == 0
                               ? CARPETAPREVIA(carpeta.ruta, carpeta.nombre)
                               : CARPETAPREVIA::lee(carpeta.ruta, carpeta.nombre);
    // A folder that names someone already is never written a record again.
    bool registrada = !carpeta.dueno || previa.registro.valido();
    for (const size_t i : porcarpeta[indice]) {
        if (fin.load(std::memory_order_relaxed))
            return;
        if (agotado.load(std::memory_order_relaxed))
            resultados[i].copia = COPIA::detenida;
        else
            copiauna(carpeta, i, previa, registrada);
        anuncia(i);
    }
}

void COPIADOR::copiauna(const ENCARGO::CARPETA& carpeta, size_t i, CARPETAPREVIA& previa, bool& registrada)
{
    const ENCARGO::TAREA& tarea = encargo.tareas[i];
    previa.nombre = tarea.nombre;
    COPIAHECHA& hecha = resultados[i] = copiaimagen(tarea.paso, previa, colocador, true, otroprocesador);
    // The disk is said full once: copies that fail beside the first say only
    // their own line.
    if (discoagotado(hecha.error) && agotado.exchange(true))
        hecha.aviso.resize(hecha.aviso.find('\n') + 1);
    if (!registrada && (hecha.copia == COPIA::hecha || hecha.copia == COPIA::yaestaba)) {
        registrada = true;
        const std::string razon = REGISTROCARPETA::escribe(carpeta.ruta, *carpeta.dueno, colocador);
        if (!razon.empty()) {
            hecha.aviso += "No se pudo escribir " + carpeta.ruta + "/" + REGISTROCARPETA::archivo + ": " + razon + "\n";
            hecha.sinregistro = true;
        }
    }
}

void COPIADOR::anuncia(size_t i)
{
    // On one processor, waking the caller for each picture would have it take
    // turns with the copies picture by picture: it wakes on its own every
    // periodocopiando and collects all that is done.
    const std::lock_guard<std::mutex> bloqueo(cerrojo);
    hechas[i] = true;
    if (otroprocesador && esperada == i)
        acabada.notify_one();
}
