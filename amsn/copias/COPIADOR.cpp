#include "amsn/copias/COPIADOR.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "amsn/copias/CARPETAPREVIA.h"
#include "amsn/copias/temporales.h"
#include "util/DIRECTORIOS.h"
#include "util/ENPARALELO.h"
#include "util/interrupcion.h"
#include "util/textos.h"

void ENCARGO::anade(PASOCOPIA paso, const std::string& ruta, const std::string& relativa,
                    const std::string& nombrecarpeta, std::string nombre, const std::string* dueno, bool nueva)
{
    // A folder's pictures come one after another: the last one is looked at first.
    size_t indice = carpetas.size() - 1;
    if (carpetas.empty() || carpetas.back().ruta != ruta) {
        const auto [vista, primera] = indices.try_emplace(ruta, carpetas.size());
        if (primera)
            carpetas.push_back({ruta, relativa, nombrecarpeta,
                                dueno ? std::optional<std::string>(*dueno) : std::nullopt, nueva});
        indice = vista->second;
    }
    tareas.push_back({std::move(paso), indice, std::move(nombre)});
}

COPIADOR::COPIADOR(const ENCARGO& encargo, int raiz, COLOCADOR& colocador, bool enmemoria)
    : encargo(encargo), raiz(raiz),
      cache(encargo.cache.empty() ? -1 : open(encargo.cache.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      colocador(colocador), porcarpeta(encargo.carpetas.size()), resultados(encargo.tareas.size()),
      hechas(new std::atomic<bool>[encargo.tareas.size()]())
{
    for (size_t i = 0; i < encargo.tareas.size(); ++i)
        porcarpeta[encargo.tareas[i].carpeta].push_back(i);
    const int enprocesadores = procesadores();
    otroprocesador = enprocesadores > 1;
    adelanta = otroprocesador && !enmemoria;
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
    // No worker started: this thread copies the folders in their order, up to
    // picture i's.
    while (hilos.empty() && !hechas[i].load())
        copiacarpeta(siguientecarpeta.fetch_add(1));
    if (!hechas[i].load()) {
        std::unique_lock<std::mutex> bloqueo(cerrojo);
        esperada.store(i);
        while (!acabada.wait_for(bloqueo, periodocopiando, [&] { return hechas[i].load(); })) {
            bloqueo.unlock();
            entretanto();
            bloqueo.lock();
        }
        esperada.store(nadie);
    }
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
    if (carpeta.nueva && carpeta.dueno && !agotado.load(std::memory_order_relaxed)) {
        copianueva(indice);
        return;
    }
    // What the folder held before this export first wrote into it: what the
    // export itself copies there is never taken for an earlier copy.
    int error = 0;
    CARPETAPREVIA previa = CARPETAPREVIA::abre(raiz, carpeta.relativa, carpeta.ruta, carpeta.nombre, error);
    COPIAHECHA causa;
    const bool cerrada = impedida(carpeta, previa, error, causa);
    for (const size_t i : porcarpeta[indice]) {
        if (fin.load(std::memory_order_relaxed))
            return;
        COPIAHECHA& hecha = resultados[i];
        if (cerrada && causa.copia != COPIA::sindestino) {
            // Its line once, with the first of its pictures.
            hecha.copia = causa.copia;
            hecha.avisos = std::exchange(causa.avisos, {});
        } else if (agotado.load(std::memory_order_relaxed)) {
            hecha.copia = COPIA::detenida;
        } else if (cerrada) {
            hecha = copiafallida(COPIA::sindestino, encargo.tareas[i].paso, error);
            callasiagotado(hecha);
        } else {
            copiauna(i, previa);
            hecha.avisos.insert(hecha.avisos.begin(), std::make_move_iterator(causa.avisos.begin()),
                                std::make_move_iterator(causa.avisos.end()));
            causa.avisos.clear();
        }
        anuncia(i);
    }
}

void COPIADOR::copianueva(size_t indice)
{
    const ENCARGO::CARPETA& carpeta = encargo.carpetas[indice];
    const std::vector<size_t>& suyas = porcarpeta[indice];
    std::string privada;
    CARPETAPREVIA previa(creaprivada(raiz, privada), carpeta.ruta, carpeta.nombre);
    previa.privada = true;
    const int error = previa.fd.valido() ? 0 : errno;
    std::optional<SUCESO> ninguno; // a private folder's record is put straight in place
    const int fallo =
        error != 0 ? 0 : REGISTROCARPETA::escribe(previa.fd.get(), *carpeta.dueno, colocador, ninguno, true);
    std::vector<SUCESO> linea;
    // The disk is said full once: the record's failure says it.
    if (fallo != 0 && !(discoagotado(fallo) && agotado.exchange(true)))
        linea.push_back({SUCESO::QUE::noseescribe, carpeta.ruta + "/" + REGISTROCARPETA::archivo, fallo});
    std::vector<size_t> copiadas;
    for (const size_t i : suyas) {
        if (fin.load(std::memory_order_relaxed))
            break;
        if (error != 0) {
            resultados[i] = copiafallida(COPIA::sindestino, encargo.tareas[i].paso, error);
            callasiagotado(resultados[i]);
        } else if (fallo != 0) {
            resultados[i].copia = COPIA::sinregistro;
            resultados[i].avisos = std::exchange(linea, {});
        } else if (agotado.load(std::memory_order_relaxed)) {
            resultados[i].copia = COPIA::detenida;
        } else {
            copiauna(i, previa);
            if (resultados[i].copia == COPIA::hecha)
                copiadas.push_back(i);
        }
        anuncia(i);
    }
    // Put in place whole, never over a folder that came meanwhile; once the
    // export is ending it is removed instead.
    if (error == 0 && (fin.load(std::memory_order_relaxed) || !colocador.coloca(raiz, privada, carpeta.relativa))) {
        const int razon = errno;
        borracarpeta(raiz, privada);
        if (!fin.load(std::memory_order_relaxed) && !copiadas.empty()) {
            const std::lock_guard<std::mutex> bloqueo(cerrojo);
            for (const size_t i : copiadas) {
                COPIAHECHA perdida = copiafallida(COPIA::errorescritura, encargo.tareas[i].paso, razon);
                if (i != copiadas.front())
                    perdida.avisos.clear();
                sinponer.push_back({i, std::move(perdida)});
            }
        }
    }
    olvidaprivada();
}

std::vector<COPIADOR::PERDIDA> COPIADOR::cierra()
{
    for (std::thread& hilo : hilos)
        hilo.join();
    hilos.clear();
    const std::lock_guard<std::mutex> bloqueo(cerrojo);
    return std::move(sinponer);
}

bool COPIADOR::impedida(const ENCARGO::CARPETA& carpeta, const CARPETAPREVIA& previa, int error, COPIAHECHA& causa)
{
    if (error == ELOOP || error == ENOTDIR) {
        causa.copia = COPIA::noescarpeta;
        causa.avisos.push_back({SUCESO::QUE::noescarpeta, carpeta.ruta});
        return true;
    }
    if (error != 0) {
        causa.copia = COPIA::sindestino;
        return true;
    }
    if (previa.ilegible != 0) {
        causa.copia = COPIA::carpetailegible;
        causa.avisos.push_back({SUCESO::QUE::carpetailegible, carpeta.ruta, previa.ilegible});
        return true;
    }
    // A folder that names someone already is never written a record again.
    if (!carpeta.dueno || previa.registro.valido())
        return false;
    if (agotado.load(std::memory_order_relaxed)) {
        causa.copia = COPIA::detenida;
        return true;
    }
    std::optional<SUCESO> sobrante;
    const int fallo = REGISTROCARPETA::escribe(previa.fd.get(), *carpeta.dueno, colocador, sobrante);
    if (fallo == 0) {
        // Recorded all the same: the name left beside it is told with the folder's first picture.
        if (sobrante) {
            sobrante->archivo = carpeta.ruta + "/" + sobrante->archivo;
            causa.avisos.push_back(*sobrante);
        }
        return false;
    }
    causa.copia = COPIA::sinregistro;
    // The disk is said full once: the record's failure says it.
    if (!(discoagotado(fallo) && agotado.exchange(true)))
        causa.avisos.push_back({SUCESO::QUE::noseescribe, carpeta.ruta + "/" + REGISTROCARPETA::archivo, fallo});
    return true;
}

void COPIADOR::callasiagotado(COPIAHECHA& hecha)
{
    // The disk is said full once: copies that fail beside the first say only
    // their own failure.
    if (discoagotado(hecha.error) && agotado.exchange(true) && hecha.avisos.size() > 1)
        hecha.avisos.resize(1);
}

void COPIADOR::copiauna(size_t i, CARPETAPREVIA& previa)
{
    const ENCARGO::TAREA& tarea = encargo.tareas[i];
    previa.nombre = tarea.nombre;
    bool sinnucleo = false;
    const bool cede = !encargo.cedida.empty() && tarea.paso.origen.starts_with(encargo.cedida);
    resultados[i] = copiaimagen(tarea.paso, previa, colocador, nucleo.load(std::memory_order_relaxed), adelanta,
                                &sinnucleo, cache.get(), cede);
    if (sinnucleo)
        nucleo.store(false, std::memory_order_relaxed);
    callasiagotado(resultados[i]);
}

void COPIADOR::anuncia(size_t i)
{
    // Only the picture the caller waits for wakes it. On one processor, waking
    // it even then would have it take turns with the copies picture by
    // picture: it wakes on its own every periodocopiando and collects all that
    // is done.
    hechas[i].store(true);
    if (otroprocesador && esperada.load() == i) {
        const std::lock_guard<std::mutex> bloqueo(cerrojo);
        acabada.notify_one();
    }
}
