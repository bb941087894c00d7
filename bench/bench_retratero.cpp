// RETRATERO against the floor and against what a user would do instead: index
// start-up, the "Modo Normal" export and the share of its progress frames, and
// the export from a terminal (`retratero --exportar`), against one cp and
// against eight side by side.
//
// Configured through the environment (bench/run.sh sets it):
//   BENCH_CASA20K   home with the 20,000-picture cache (index and export)
//   BENCH_CASA100K  home with the 100,000-picture cache (index only)
//   BENCH_CASA20KC  home with the 20,000 pictures in a folder per contact (index only)
//   BENCH_VIDEO     "x11" draws the export on a real X display (DISPLAY), after
//                   the cache processor has been made under the dummy driver
//   BENCH_XVFB_PID  the X server's process: its CPU time during each export
//                   (which the export's own leaves out) becomes counter x_cpu_s
//   BENCH_OTRO      another build's bench_retratero: every contender that runs
//                   the program's code gets a twin "<name>@<BENCH_OTRO_NOMBRE>"
//                   measured by that build, interleaved with this build's
// Standard output and error go to /dev/null while benchmarks run (the program's
// traces); the console table goes to the original standard output.
//
// `bench_retratero --hijo-indice [FD]` is the whole-process index contender: the
// program's start-up up to the end of the index's loading on the home that HOME names,
// then exit (bench/run.sh also runs it under /usr/bin/time for peak memory).
// `bench_retratero --servidor FD` answers the twins' requests on that socket (see OTRO).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogo/CATALOGO.h"
#include "ventana/TRAZASVENTANA.h"
#include "amsn/album/ALBUM.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/indice/TRATARAMSN.h"
#include "ventana/decisiones/MARCOPROGRESO.h"
#include "amsn/copias/RECUENTO.h"
#include "amsn/copias/exportacion.h"
#include "amsn/exporta.h"
#include "config.h"
#include "assets/gfx.h"
#include "ventana/COLOR.h"
#include "ventana/PANTALLAPROGRESO.h"
#include "ventana/dibujo.h"
#include "ventana/PANTALLACUENTAS.h"
#include "piso.h"
#include "util/DIRECTORIOS.h"

extern char** environ;

namespace fs = std::filesystem;
using reloj = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// The account picker sleeps 0.1 s after every pass of its event loop, also right
// after it has accepted an account. That pause is a fixed wait, not index work:
// it is counted here (the sleep itself still happens) and reported apart.

namespace {
std::atomic<long long> dormidons{0};
std::atomic<bool> contandopausas{false};
pid_t hiloprincipal = 0;
} // namespace

extern "C" int nanosleep(const struct timespec* pedido, struct timespec* resto)
{
    const auto inicio = reloj::now();
    const int r = static_cast<int>(syscall(SYS_nanosleep, pedido, resto));
    if (contandopausas.load() && gettid() == hiloprincipal)
        dormidons += std::chrono::duration_cast<std::chrono::nanoseconds>(reloj::now() - inicio).count();
    return r;
}

namespace {

// ---------------------------------------------------------------------------
// Fixtures

struct PERFIL {
    std::string nombre; // "20k", "100k", "20kc"
    std::string casa;
    std::string cache;        // ends in "/"
    bool porcontacto = false; // pictures in a folder per contact: the floor lists those too
};

std::string entorno(const char* nombre, const char* pordefecto = "")
{
    const char* valor = getenv(nombre);
    return valor ? valor : pordefecto;
}

std::string cachede(const std::string& casa)
{
    return casa + "/.amsn/bench_hotmail_com/displaypic/cache/";
}

// Reads every file of the folder and of its contact folders whose name has the
// suffix, so that each contender starts with the same page cache.
void calienta(const std::string& carpeta, const char* sufijo)
{
    static std::vector<char> bloque(1 << 16);
    for (const auto& entrada : fs::recursive_directory_iterator(carpeta)) {
        const std::string nombre = entrada.path().filename().string();
        if (!nombre.ends_with(sufijo))
            continue;
        const int fd = open(entrada.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (read(fd, bloque.data(), bloque.size()) > 0) {
        }
        close(fd);
    }
}

size_t cuentaarchivos(const std::string& carpeta)
{
    size_t n = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(carpeta, error); it != fs::recursive_directory_iterator();
         it.increment(error))
        // A contact folder's record is no copy.
        if (it->is_regular_file(error) && it->path().filename() != ".contacto")
            ++n;
    return n;
}

double segundos(reloj::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// CPU time of this process: steadier than wall time on a shared machine, so the
// table gives both.
double cpu()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU time of the X server (BENCH_XVFB_PID), in seconds; negative without one. It
// draws what the export sends it, on a core of its own.
double cpuservidorx()
{
    static const std::string pid = entorno("BENCH_XVFB_PID");
    if (pid.empty())
        return -1;
    std::ifstream archivo("/proc/" + pid + "/stat");
    std::string linea;
    std::getline(archivo, linea);
    // The command name, in brackets, may hold spaces; the fields after it are
    // numbered from 3, utime and stime being 14 and 15.
    const size_t fin = linea.rfind(')');
    if (fin == std::string::npos)
        return -1;
    std::istringstream campos(linea.substr(fin + 1));
    std::string campo;
    long long tics = 0;
    for (int i = 3; i <= 15 && campos >> campo; ++i)
        if (i >= 14)
            tics += std::stoll(campo);
    return static_cast<double>(tics) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// ---------------------------------------------------------------------------
// SDL the way the tests bring it up: held keys and a queued event make the account
// picker accept the first account at once.

struct SDLBANCO {
    SDL_Surface* screen = nullptr;
    SDL_Surface* fondo = nullptr;
    TTF_Font* fuente = nullptr;
    COLOR color;
};
SDLBANCO sdl;

void pulsaretorno()
{
    int n = 0;
    Uint8* teclas = SDL_GetKeyState(&n);
    for (int i = 0; i < n; ++i)
        teclas[i] = 0;
    // The press as SDL queues it, and the key held in its array: a program that
    // reads either takes it.
    teclas[SDLK_RETURN] = 1;
    SDL_Event evento = {};
    evento.type = SDL_KEYDOWN;
    evento.key.state = SDL_PRESSED;
    evento.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&evento);
}

void abrepantalla()
{
    const Uint32 banderas = SDL_HWSURFACE | SDL_ANYFORMAT | SDL_DOUBLEBUF;
    sdl.screen = SDL_SetVideoMode(resolX, resolY, 32, banderas);
    if (!sdl.screen)
        throw std::runtime_error(std::string("SDL_SetVideoMode: ") + SDL_GetError());
    SDL_FreeSurface(sdl.fondo);
    SDL_Surface* decodificado = decodifica(gfxfondo, gfxfondo_len);
    sdl.fondo = creasuperficiepantalla();
    pega(decodificado, sdl.fondo, 0, 0);
    SDL_FreeSurface(decodificado);
}

void arrancasdl()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
        throw std::runtime_error(SDL_GetError());
    sdl.fuente = TTF_OpenFont(RETRATERO_FUENTE, 12);
    if (!sdl.fuente)
        throw std::runtime_error("comic.ttf");
    abrepantalla();
}

// The menu puts the bare background up before an export starts.
void fondoenpantalla()
{
    pega(sdl.fondo, sdl.screen, 0, 0);
    SDL_Flip(sdl.screen);
}

// Start-up to the end of the index's loading, with the program's own pauses;
// returns the time slept by the picker.
long long indexa(const std::string& casa, std::unique_ptr<TRATARAMSN>& trata)
{
    setenv("HOME", casa.c_str(), 1);
    pulsaretorno();
    dormidons = 0;
    contandopausas = true;
    static TRAZASVENTANA trazas; // the index keeps it
    trata = PANTALLACUENTAS(sdl.screen, &sdl.color, sdl.fuente, PAUSAS{}).abre(std::nullopt, trazas);
    contandopausas = false;
    return dormidons.load();
}

// ---------------------------------------------------------------------------
// Child processes: wall time from spawn to reaping. (Their ru_maxrss would start
// from this process's size, which the spawn shares until exec; bench/run.sh
// measures peak memory through /usr/bin/time instead.)

struct HIJO {
    double segundos = 0;
    double cpu = 0; // user + system, its waited-for children included
    int estado = -1;
    std::string fd3; // what the child wrote on descriptor 3
};

// Starts the command with standard input, output and error on /dev/null and,
// when `fd3` is not negative, that descriptor as its 3.
pid_t engendra(const std::vector<std::string>& argumentos, int fd3 = -1)
{
    std::vector<char*> argv;
    for (const std::string& a : argumentos)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0)
        posix_spawn_file_actions_adddup2(&acciones, fd3, 3);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (error != 0)
        throw std::runtime_error("posix_spawn " + argumentos[0]);
    return pid;
}

// Reaps the child: its CPU time is added to `hijo`'s, its status kept while
// no child reaped before has failed (`hijo.estado` 0 before the first).
void espera(pid_t pid, HIJO& hijo)
{
    int estado = 0;
    rusage uso = {};
    while (wait4(pid, &estado, 0, &uso) < 0 && errno == EINTR) {
    }
    hijo.cpu += static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
                static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    if (hijo.estado == 0)
        hijo.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

HIJO lanza(const std::vector<std::string>& argumentos, bool conpipa = false)
{
    int pipa[2] = {-1, -1};
    if (conpipa && pipe2(pipa, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    HIJO hijo;
    hijo.estado = 0;
    const auto inicio = reloj::now();
    const pid_t pid = engendra(argumentos, pipa[1]);
    if (conpipa)
        close(pipa[1]);
    espera(pid, hijo);
    hijo.segundos = segundos(reloj::now() - inicio);
    if (conpipa) {
        char bloque[256];
        ssize_t n;
        while ((n = read(pipa[0], bloque, sizeof bloque)) > 0)
            hijo.fd3.append(bloque, static_cast<size_t>(n));
        close(pipa[0]);
    }
    return hijo;
}

// Several commands at once, timed as one: from the first spawn to reaping the
// last; the CPU time is theirs together, the status the first failure's.
HIJO lanzajuntos(const std::vector<std::vector<std::string>>& ordenes)
{
    HIJO hijo;
    hijo.estado = 0;
    std::vector<pid_t> pids;
    const auto inicio = reloj::now();
    try {
        for (const std::vector<std::string>& orden : ordenes)
            pids.push_back(engendra(orden));
    } catch (...) {
        // None left behind unreaped.
        for (const pid_t pid : pids)
            espera(pid, hijo);
        throw;
    }
    for (const pid_t pid : pids)
        espera(pid, hijo);
    hijo.segundos = segundos(reloj::now() - inicio);
    return hijo;
}

std::string esteprograma;

// The program's start-up as VENTANA does it, up to the end of the index's loading; then
// the time slept by the picker and the number of contacts go to descriptor
// `informe` (none when negative) and the process ends.
[[noreturn]] void hijoindice(int informe)
{
    hiloprincipal = static_cast<pid_t>(gettid());
    if (SDL_Init(SDL_INIT_EVERYTHING) != 0)
        _exit(10);
    // As VENTANA does: otherwise SDL's timer thread, which the program stops,
    // would wake every millisecond during the measurement.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    if (TTF_Init() != 0)
        _exit(10);
    TTF_Font* fuente = TTF_OpenFont(RETRATERO_FUENTE, 12);
    TTF_Font* grande = TTF_OpenFont(RETRATERO_FUENTE, 24);
    TTF_Font* media = TTF_OpenFont(RETRATERO_FUENTE, 16);
    if (!fuente || !grande || !media)
        _exit(11);
    SDL_Surface* screen = SDL_SetVideoMode(resolX, resolY, 32, SDL_HWSURFACE | SDL_ANYFORMAT | SDL_DOUBLEBUF);
    if (!screen)
        _exit(12);
    SDL_WM_SetCaption("RETRATERO", nullptr);
    SDL_Surface* tux = decodifica(gfxtux, gfxtux_len);
    SDL_Surface* lienzo = creasuperficiepantalla();
    pega(tux, lienzo, 0, 0);
    SDL_Surface* decodificado = decodifica(gfxfondo, gfxfondo_len);
    SDL_Surface* fondo = creasuperficiepantalla();
    pega(decodificado, fondo, 0, 0);
    SDL_FreeSurface(decodificado);
    pega(fondo, screen, 0, 0);
    SDL_Flip(screen);
    COLOR color;
    color = "NEGRO";
    pulsaretorno();
    contandopausas = true;
    TRAZASVENTANA trazas;
    const std::unique_ptr<TRATARAMSN> trata = PANTALLACUENTAS(screen, &color, fuente, PAUSAS{}).abre(std::nullopt, trazas);
    contandopausas = false;
    const std::string texto = std::to_string(dormidons.load()) + " " + std::to_string(trata->lista.ultimo + 1);
    if (informe >= 0 && write(informe, texto.data(), texto.size()) < 0)
        _exit(13);
    fflush(nullptr);
    _exit(0);
}

// ---------------------------------------------------------------------------
// Index benchmarks

void indicepiso(benchmark::State& estado, const PERFIL& perfil)
{
    RESUMENPISO resumen;
    for (auto _ : estado) {
        calienta(perfil.cache, ".dat");
        const double cpu0 = cpu();
        const auto inicio = reloj::now();
        resumen = perfil.porcontacto ? pisoindicecontactos(perfil.cache.c_str()) : pisoindice(perfil.cache.c_str());
        estado.SetIterationTime(segundos(reloj::now() - inicio));
        estado.counters["cpu_s"] = cpu() - cpu0;
    }
    benchmark::DoNotOptimize(resumen.bytes);
    estado.counters["dat"] = static_cast<double>(resumen.metadatos);
    estado.counters["entradas"] = static_cast<double>(resumen.entradas);
    estado.counters["carpetas"] = static_cast<double>(resumen.carpetas);
    // A flat home named as the per-contact one would measure nothing new.
    if (perfil.porcontacto && resumen.carpetas == 0)
        estado.SkipWithError("no contact folders in the cache");
}

void indiceretratero(benchmark::State& estado, const PERFIL& perfil)
{
    std::unique_ptr<TRATARAMSN> trata;
    double pausa = 0, bruto = 0;
    int contactos = 0;
    for (auto _ : estado) {
        trata.reset();
        calienta(perfil.cache, ".dat");
        const double cpu0 = cpu();
        const auto inicio = reloj::now();
        const long long dormido = indexa(perfil.casa, trata);
        const double total = segundos(reloj::now() - inicio);
        estado.counters["cpu_s"] = cpu() - cpu0;
        pausa = static_cast<double>(dormido) / 1e9;
        bruto = total;
        estado.SetIterationTime(total - pausa);
        contactos = trata->lista.ultimo + 1;
    }
    trata.reset();
    estado.counters["contactos"] = contactos;
    estado.counters["pausa_s"] = pausa;
    estado.counters["conpausa_s"] = bruto;
}

void indicepisoproceso(benchmark::State& estado, const PERFIL& perfil)
{
    for (auto _ : estado) {
        calienta(perfil.cache, ".dat");
        const HIJO hijo = perfil.porcontacto ? lanza({RETRATERO_PISO, "--porcontacto", perfil.cache})
                                             : lanza({RETRATERO_PISO, perfil.cache});
        if (hijo.estado != 0)
            estado.SkipWithError("floor_index failed");
        estado.SetIterationTime(hijo.segundos);
        estado.counters["cpu_s"] = hijo.cpu;
    }
}

void indiceretrateroproceso(benchmark::State& estado, const PERFIL& perfil)
{
    HIJO hijo;
    double pausa = 0;
    long contactos = 0;
    setenv("HOME", perfil.casa.c_str(), 1);
    for (auto _ : estado) {
        calienta(perfil.cache, ".dat");
        hijo = lanza({esteprograma, "--hijo-indice", "3"}, true);
        long long dormido = 0;
        if (hijo.estado != 0 || sscanf(hijo.fd3.c_str(), "%lld %ld", &dormido, &contactos) != 2) {
            estado.SkipWithError("index child failed");
            break;
        }
        pausa = static_cast<double>(dormido) / 1e9;
        estado.SetIterationTime(hijo.segundos - pausa);
        estado.counters["cpu_s"] = hijo.cpu;
    }
    estado.counters["pausa_s"] = pausa;
    estado.counters["contactos"] = static_cast<double>(contactos);
}

// ---------------------------------------------------------------------------
// Export benchmarks, all on the 20,000-picture cache: every contender starts with
// all destinations removed, the file system synced and the sources read once.

std::unique_ptr<TRATARAMSN> exportable;
PERFIL perfilexporta;

std::string destinocopias() { return perfilexporta.casa + dirsaves; }
std::string destinocp() { return perfilexporta.casa + "/copia-cp"; }
std::string destinoguion() { return perfilexporta.casa + "/copia-guion"; }
std::string destinosolocopia() { return perfilexporta.casa + "/copia-sola"; }
std::string destinocp8() { return perfilexporta.casa + "/copia-cp8"; }
// In memory, where writing out to the disk costs nothing: a home of its own,
// the profile named on the command line.
std::string casamemoria() { return "/dev/shm/retratero-bench-" + std::to_string(getpid()); }
std::string destinocpmemoria() { return casamemoria() + "/copia-cp"; }
std::string destinocp8memoria() { return casamemoria() + "/copia-cp8"; }

void preparaexporta()
{
    for (const std::string& carpeta : {destinocopias(), destinocp(), destinoguion(), destinosolocopia(),
                                       destinocp8(), casamemoria() + dirsaves, destinocpmemoria(),
                                       destinocp8memoria()})
        fs::remove_all(carpeta);
    sync();
    calienta(perfilexporta.cache, ".png");
    calienta(perfilexporta.cache, ".dat");
}

// The program's exports leave their album page beside the copies (`pagina`);
// nothing else may be there.
void compruebacopias(benchmark::State& estado, const std::string& carpeta, const std::string& pagina = "")
{
    const size_t n = cuentaarchivos(carpeta);
    estado.counters["archivos"] = static_cast<double>(n);
    if (!pagina.empty() && !fs::is_regular_file(pagina))
        estado.SkipWithError("no album page");
    else if (n != static_cast<size_t>(exportable->nimagenes) + (pagina.empty() ? 0 : 1))
        estado.SkipWithError(("copied " + std::to_string(n) + " files").c_str());
}

// The program's settings, for the home that HOME names now.
AJUSTES ajustes() { return {carpetapersonal(), dirsaves, CATALOGO::album()}; }

std::string paginaalbum() { return ALBUM::ruta(exportable->cuenta.direccion, ajustes().raiz()); }

// "Modo Normal" as the menu runs it (VENTANA::exportatodos): the frames and
// copies, the album page and the copies written out to the disk.
int modonormal()
{
    PANTALLAPROGRESO progreso(sdl.screen, &sdl.color, sdl.fuente, resolX);
    const DESENLACE desenlace = exporta(*exportable, ajustes(), progreso);
    return desenlace.paginaalbum == ALBUM::PAGINA::escrita ? desenlace.resultado : -1;
}

// `entera`: with RETRATERO_REFRESCO_ENTERO set, so that every frame updates the
// whole window (a program that does not know it ignores it). `repetida`: the
// export of the same profile again, every picture already in the save tree.
void exportaretratero(benchmark::State& estado, bool entera, bool repetida = false)
{
    setenv("HOME", perfilexporta.casa.c_str(), 1);
    for (auto _ : estado) {
        preparaexporta();
        if (repetida)
            modonormal();
        fondoenpantalla();
        if (entera)
            setenv("RETRATERO_REFRESCO_ENTERO", "1", 1);
        const double cpu0 = cpu(), x0 = cpuservidorx();
        const auto inicio = reloj::now();
        const int resultado = modonormal();
        sync();
        estado.SetIterationTime(segundos(reloj::now() - inicio));
        estado.counters["cpu_s"] = cpu() - cpu0;
        if (x0 >= 0)
            estado.counters["x_cpu_s"] = cpuservidorx() - x0;
        unsetenv("RETRATERO_REFRESCO_ENTERO");
        if (resultado != 100)
            estado.SkipWithError(("result " + std::to_string(resultado)).c_str());
    }
    compruebacopias(estado, destinocopias(), paginaalbum());
}

// The pictures of every contact in the order exporta takes them.
struct PASO {
    PASOCOPIA copia;
    std::string carpeta, nombre;
};

std::vector<PASO> pasosexporta(const std::string& raiz)
{
    const PLANEXPORTACION plan(exportable->lista, exportable->cache, raiz);
    std::vector<PASO> pasos;
    for (const CNodo* nodo = exportable->lista.primero; nodo; nodo = nodo->sig)
        for (const PASOCOPIA& paso : plan.pasos(*nodo))
            pasos.push_back({paso, plan.carpeta(*nodo), plan.nombre(*nodo)});
    return pasos;
}

// The export's copying alone: the same folders and copiaimagen calls, no frames.
void exportasolocopia(benchmark::State& estado)
{
    const std::string raiz = destinosolocopia() + "/";
    const std::vector<PASO> pasos = pasosexporta(raiz);
    for (auto _ : estado) {
        preparaexporta();
        const double cpu0 = cpu();
        const auto inicio = reloj::now();
        mkdir(raiz.c_str(), 0777);
        std::optional<CARPETAPREVIA> previa;
        COLOCADOR colocador;
        int fallos = 0;
        for (const PASO& paso : pasos) {
            if (!previa || previa->carpeta != paso.carpeta) {
                int error = 0;
                previa = CARPETAPREVIA::abre(AT_FDCWD, paso.carpeta, paso.carpeta, paso.nombre, error);
            }
            fallos += copiaimagen(paso.copia, *previa, colocador).copia != COPIA::hecha;
        }
        sync();
        estado.SetIterationTime(segundos(reloj::now() - inicio));
        estado.counters["cpu_s"] = cpu() - cpu0;
        if (fallos)
            estado.SkipWithError("copy failed");
    }
    compruebacopias(estado, raiz);
}

// Progress frames alone, one for every picture with its file name and percentage,
// no copying: what the export drew before it left 16 ms between frames, and so
// what that saves.
void exportasolomarcos(benchmark::State& estado)
{
    const std::vector<PASO> pasos = pasosexporta("");
    for (auto _ : estado) {
        preparaexporta();
        fondoenpantalla();
        const double cpu0 = cpu(), x0 = cpuservidorx();
        const auto inicio = reloj::now();
        {
            PANTALLAPROGRESO progreso(sdl.screen, &sdl.color, sdl.fuente, resolX);
            RECUENTO recuento(exportable->nimagenes);
            for (const PASO& paso : pasos) {
                const int hecho = recuento.siguiente();
                if (hecho <= 100)
                    progreso.marco(hecho, paso.copia.archivo);
                progreso.restaura();
            }
        }
        estado.SetIterationTime(segundos(reloj::now() - inicio));
        estado.counters["cpu_s"] = cpu() - cpu0;
        if (x0 >= 0)
            estado.counters["x_cpu_s"] = cpuservidorx() - x0;
    }
    estado.counters["marcos"] = static_cast<double>(pasos.size());
}

// A contender run as child processes, all at once, timed from the first spawn
// to reaping the last and the sync after them: every export of the program ends
// with its copies on the disk, and cp followed by sync is what a careful user
// does by hand. `quien` names it when it fails, `pagina` is the album page it
// leaves, if any, and `destino` holds every copy. cp is given its destination
// folders made (`hechas`), the others make their own.
void exportahijos(benchmark::State& estado, const std::vector<std::vector<std::string>>& ordenes,
                  const std::string& destino, const std::vector<std::string>& hechas, const char* quien,
                  const std::string& pagina = "")
{
    for (auto _ : estado) {
        preparaexporta();
        for (const std::string& carpeta : hechas)
            fs::create_directories(carpeta);
        const auto inicio = reloj::now();
        const HIJO hijo = lanzajuntos(ordenes);
        sync();
        estado.SetIterationTime(segundos(reloj::now() - inicio));
        estado.counters["cpu_s"] = hijo.cpu;
        if (hijo.estado != 0)
            estado.SkipWithError((std::string(quien) + " failed").c_str());
    }
    compruebacopias(estado, destino, pagina);
}

void exportahijo(benchmark::State& estado, const std::vector<std::string>& argumentos, const std::string& destino,
                 bool creadestino, const char* quien, const std::string& pagina = "")
{
    exportahijos(estado, {argumentos}, destino, creadestino ? std::vector<std::string>{destino}
                                                            : std::vector<std::string>{},
                 quien, pagina);
}

// On one processor (taskset -c 0) when `unsolo`: a machine that lets the
// process use one, as a container's cpuset or a busy machine may.
std::vector<std::string> enunprocesador(bool unsolo, std::vector<std::string> argumentos)
{
    if (unsolo)
        argumentos.insert(argumentos.begin(), {"/usr/bin/taskset", "-c", "0"});
    return argumentos;
}

void exportacp(benchmark::State& estado, bool unsolo, const std::string& destino)
{
    exportahijo(estado,
                enunprocesador(unsolo, {"/bin/sh", "-c", "cd \"$1\" && printf '%s\\0' *.png | xargs -0 cp -t \"$2\"",
                                        "sh", perfilexporta.cache, destino}),
                destino, true, "cp");
}

// Eight cp side by side, each with an eighth of the pictures, whole contacts in
// the index's order, into a folder of its own: what a user with a shell and
// several processors might do, without the copies sharing a folder.
void exportacp8(benchmark::State& estado, const std::string& destino)
{
    constexpr int partes = 8;
    std::vector<std::vector<std::string>> ordenes;
    std::vector<std::string> hechas;
    size_t hecho = 0, total = 0;
    for (const CNodo* nodo = exportable->lista.primero; nodo; nodo = nodo->sig)
        total += nodo->imagenes.size();
    for (const CNodo* nodo = exportable->lista.primero; nodo; nodo = nodo->sig) {
        // A new part once this one holds its eighth of the pictures.
        if (ordenes.size() < partes && hecho * partes >= ordenes.size() * total) {
            hechas.push_back(destino + "/" + std::to_string(ordenes.size()));
            ordenes.push_back({"/bin/sh", "-c", "cd \"$1\" && shift && exec cp -t \"$@\"", "sh", perfilexporta.cache,
                               hechas.back()});
        }
        for (const IMAGEN& imagen : nodo->imagenes) {
            // Names within the cache, as the single cp is given them.
            std::string ruta = exportable->cache.rutaimagen(imagen);
            if (ruta.starts_with(perfilexporta.cache))
                ruta.erase(0, perfilexporta.cache.size());
            ordenes.back().push_back(std::move(ruta));
            ++hecho;
        }
    }
    if (ordenes.size() != partes) {
        estado.SkipWithError(("pictures in " + std::to_string(ordenes.size()) + " parts").c_str());
        return;
    }
    exportahijos(estado, ordenes, destino, hechas, "eight cp");
}

void exportaguion(benchmark::State& estado)
{
    exportahijo(estado, {"/bin/sh", RETRATERO_GUION, perfilexporta.cache, destinoguion()}, destinoguion(), false,
                "shell script");
}

// The program's own export from a terminal, start-up and index included, on the
// same files as cp: the profile holds one account, and a second would show as
// more than 20,000 copies. Standard error is no terminal, so there is no
// progress line, as when its output is redirected.
void exportadesdeterminal(benchmark::State& estado, bool unsolo)
{
    setenv("HOME", perfilexporta.casa.c_str(), 1);
    exportahijo(estado, enunprocesador(unsolo, {RETRATERO_PROGRAMA, "--exportar"}), destinocopias(), false,
                "retratero --exportar", paginaalbum());
}

void exportaenmemoria(benchmark::State& estado, bool unsolo)
{
    fs::create_directories(casamemoria());
    setenv("HOME", casamemoria().c_str(), 1);
    exportahijo(estado, enunprocesador(unsolo, {RETRATERO_PROGRAMA, "--exportar", perfilexporta.casa}),
                casamemoria() + dirsaves, false, "retratero --exportar in memory", paginaalbum());
    setenv("HOME", perfilexporta.casa.c_str(), 1);
}

// The carousel walks the index with devsiguiente, the export follows the links;
// on the 20,000-contact index, the one against the other.
std::unique_ptr<TRATARAMSN> recorrible;

void recorrido(benchmark::State& estado, const PERFIL& perfil, bool condevsiguiente)
{
    if (!recorrible) {
        calienta(perfil.cache, ".dat");
        indexa(perfil.casa, recorrible);
    }
    const CLista& lista = recorrible->lista;
    int contactos = 0;
    for (auto _ : estado) {
        contactos = 0;
        const auto inicio = reloj::now();
        if (condevsiguiente) {
            for (const CNodo* nodo = lista.primero; nodo; nodo = lista.devsiguiente(nodo, 0))
                ++contactos;
        } else {
            for (CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
                ++contactos;
        }
        estado.SetIterationTime(segundos(reloj::now() - inicio));
    }
    estado.counters["contactos"] = contactos;
    if (contactos != lista.ultimo + 1)
        estado.SkipWithError("the walk missed contacts");
}

int repeticiones(const char* variable, int pordefecto)
{
    const std::string valor = entorno(variable);
    return valor.empty() ? pordefecto : std::max(1, atoi(valor.c_str()));
}

benchmark::internal::Benchmark* registra(const std::string& nombre, std::function<void(benchmark::State&)> f,
                                         int veces)
{
    return benchmark::RegisterBenchmark(nombre.c_str(), [f](benchmark::State& s) { f(s); })
        ->Iterations(1)
        ->Repetitions(veces)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// ---------------------------------------------------------------------------
// Another build measured in the same run. This process starts that build's own
// benchmark executable as `--servidor 3`, a socket on descriptor 3. Each line sent
// is a benchmark's name; the server runs one repetition of it (its untimed
// preparation included, as here) and answers with one line:
//   ok <seconds> [<counter> <value>]...     or     error <message>
// The twins here report those figures as their own, so that one Google Benchmark
// run interleaves both builds' contenders at random with the shared baselines.

bool leelinea(int fd, std::string& pendiente, std::string& linea)
{
    for (;;) {
        const size_t fin = pendiente.find('\n');
        if (fin != std::string::npos) {
            linea = pendiente.substr(0, fin);
            pendiente.erase(0, fin + 1);
            return true;
        }
        char bloque[4096];
        const ssize_t n = read(fd, bloque, sizeof bloque);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pendiente.append(bloque, static_cast<size_t>(n));
    }
}

// MSG_NOSIGNAL: a peer that has died is an error to report, not a SIGPIPE.
bool escribelinea(int fd, std::string linea)
{
    for (char& c : linea)
        if (c == '\n')
            c = ' ';
    linea += '\n';
    size_t hecho = 0;
    while (hecho < linea.size()) {
        const ssize_t n = send(fd, linea.data() + hecho, linea.size() - hecho, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        hecho += static_cast<size_t>(n);
    }
    return true;
}

// What the server answers with: the last repetition reported.
class CAPTURA : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& corridas) override
    {
        for (const Run& corrida : corridas) {
            if (corrida.run_type != Run::RT_Iteration)
                continue;
            hay = true;
            error = corrida.error_occurred;
            mensaje = corrida.error_message;
            segundos = corrida.real_accumulated_time / static_cast<double>(std::max<benchmark::IterationCount>(
                                                           1, corrida.iterations));
            contadores.clear();
            for (const auto& [clave, contador] : corrida.counters)
                contadores[clave] = contador.value;
        }
    }

    bool hay = false, error = false;
    std::string mensaje;
    double segundos = 0;
    std::map<std::string, double> contadores;
};

int sirve(int fd)
{
    std::string pendiente, nombre;
    while (leelinea(fd, pendiente, nombre)) {
        CAPTURA captura;
        benchmark::RunSpecifiedBenchmarks(&captura, "^" + nombre + "/");
        std::ostringstream respuesta;
        respuesta.precision(17);
        if (!captura.hay)
            respuesta << "error no benchmark " << nombre << " in " << esteprograma;
        else if (captura.error)
            respuesta << "error " << captura.mensaje;
        else {
            respuesta << "ok " << captura.segundos;
            for (const auto& [clave, valor] : captura.contadores)
                respuesta << ' ' << clave << ' ' << valor;
        }
        if (!escribelinea(fd, respuesta.str()))
            break;
    }
    return 0;
}

class OTRO {
public:
    std::string programa, etiqueta;

    bool activo() const { return fd >= 0; }

    // Starts the server with this process's environment plus `extra`; waits for it
    // to be ready (its own set-up: SDL, the index the export walks).
    void arranca(const std::vector<std::string>& extra)
    {
        int par[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0)
            throw std::runtime_error("socketpair");
        std::vector<std::string> variables(extra);
        for (char** v = environ; *v; ++v)
            variables.emplace_back(*v);
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string a0 = programa, a1 = "--servidor", a2 = "3";
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&acciones, par[1], 3);
        const int error = posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&acciones);
        close(par[1]);
        if (error != 0) {
            close(par[0]);
            throw std::runtime_error("posix_spawn " + programa);
        }
        fd = par[0];
        std::string linea;
        if (!leelinea(fd, pendiente, linea) || linea != "listo")
            throw std::runtime_error(programa + ": " + (linea.empty() ? "ended" : linea));
    }

    bool pide(const std::string& nombre, double& segundos, std::map<std::string, double>& contadores,
              std::string& error)
    {
        std::string linea;
        if (!activo() || !escribelinea(fd, nombre) || !leelinea(fd, pendiente, linea)) {
            termina();
            error = "the other build's benchmark ended";
            return false;
        }
        std::istringstream campos(linea);
        std::string estado;
        campos >> estado;
        if (estado != "ok") {
            error = etiqueta + ": " + (linea.size() > 6 ? linea.substr(6) : linea);
            return false;
        }
        campos >> segundos;
        contadores.clear();
        std::string clave;
        double valor;
        while (campos >> clave >> valor)
            contadores[clave] = valor;
        return true;
    }

    void termina()
    {
        if (fd < 0)
            return;
        close(fd);
        fd = -1;
        int estado;
        while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
    }

private:
    int fd = -1;
    pid_t pid = 0;
    std::string pendiente;
};

OTRO otro;

void gemelo(benchmark::State& estado, const std::string& nombre)
{
    for (auto _ : estado) {
        double t = 0;
        std::map<std::string, double> contadores;
        std::string error;
        if (!otro.pide(nombre, t, contadores, error)) {
            estado.SkipWithError(error.c_str());
            break;
        }
        estado.SetIterationTime(t);
        for (const auto& [clave, valor] : contadores)
            estado.counters[clave] = valor;
    }
}

} // namespace

int main(int argc, char** argv)
{
    hiloprincipal = static_cast<pid_t>(gettid());
    esteprograma = fs::canonical("/proc/self/exe").string();
    if (argc >= 2 && strcmp(argv[1], "--hijo-indice") == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        hijoindice(argc >= 3 ? atoi(argv[2]) : -1);
    }
    int servidor = -1;
    if (argc >= 3 && strcmp(argv[1], "--servidor") == 0) {
        servidor = atoi(argv[2]);
        argc = 1;
    }
    benchmark::Initialize(&argc, argv);

    const std::string casa20 = entorno("BENCH_CASA20K"), casa100 = entorno("BENCH_CASA100K"),
                      casa20c = entorno("BENCH_CASA20KC");
    if (casa20.empty() || casa100.empty() || casa20c.empty()) {
        fprintf(stderr, "BENCH_CASA20K, BENCH_CASA100K and BENCH_CASA20KC must name the benchmark homes\n");
        return 2;
    }
    const PERFIL perfiles[3] = {{"20k", casa20, cachede(casa20)},
                                {"100k", casa100, cachede(casa100)},
                                {"20kc", casa20c, cachede(casa20c), true}};
    perfilexporta = perfiles[0];
    const int rindice = repeticiones("BENCH_REP_INDICE", 11);
    const int rexporta = repeticiones("BENCH_REP_EXPORTA", 5);
    const int rguion = repeticiones("BENCH_REP_GUION", 3);
    const bool x11 = entorno("BENCH_VIDEO") == "x11";

    // The program's traces go nowhere; the table goes to the original output.
    const int consola = dup(1);
    const int nulo = open("/dev/null", O_WRONLY);
    fflush(nullptr);
    dup2(nulo, 1);
    dup2(nulo, 2);
    __gnu_cxx::stdio_filebuf<char> buffer(consola, std::ios::out);
    std::ostream salida(&buffer);

    otro.programa = servidor < 0 ? entorno("BENCH_OTRO") : "";
    otro.etiqueta = entorno("BENCH_OTRO_NOMBRE", "otro");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    try {
        // Its window beside this one's: a window covered by another would cost
        // the X server less to draw.
        if (!otro.programa.empty())
            otro.arranca({"SDL_VIDEO_WINDOW_POS=" + std::to_string(resolX + 40) + ",0"});
        if (x11)
            setenv("SDL_VIDEO_WINDOW_POS", "0,0", 0);
        arrancasdl();
        calienta(perfilexporta.cache, ".dat");
        indexa(perfilexporta.casa, exportable);
        if (x11) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                throw std::runtime_error(std::string("x11: ") + SDL_GetError());
            abrepantalla();
        }
    } catch (const std::exception& e) {
        if (servidor >= 0)
            escribelinea(servidor, std::string("error ") + e.what());
        salida << "bench_retratero: " << e.what() << std::endl;
        return 1;
    }

    // `programa`: the contender runs the program's code, so the other build
    // measures it too; the rest (floors, cp, the script) are shared.
    struct CONTENDIENTE {
        std::string nombre;
        std::function<void(benchmark::State&)> f;
        int veces;
        bool programa;
    };
    std::vector<CONTENDIENTE> contendientes;
    if (!x11) {
        for (const PERFIL& p : perfiles) {
            const std::string n = "indice/" + p.nombre + "/";
            contendientes.push_back({n + "piso", [p](benchmark::State& s) { indicepiso(s, p); }, rindice, false});
            contendientes.push_back(
                {n + "retratero", [p](benchmark::State& s) { indiceretratero(s, p); }, rindice, true});
            contendientes.push_back(
                {n + "piso_proceso", [p](benchmark::State& s) { indicepisoproceso(s, p); }, rindice, false});
            contendientes.push_back({n + "retratero_proceso",
                                     [p](benchmark::State& s) { indiceretrateroproceso(s, p); }, rindice, true});
        }
        const PERFIL& grande = perfiles[1];
        contendientes.push_back({"recorrido/100k/devsiguiente",
                                 [grande](benchmark::State& s) { recorrido(s, grande, true); }, rexporta, true});
        contendientes.push_back(
            {"recorrido/100k/sig", [grande](benchmark::State& s) { recorrido(s, grande, false); }, rexporta, true});
        contendientes.push_back({"exporta/guion", exportaguion, rguion, false});
        contendientes.push_back({"exporta/solocopia", exportasolocopia, rexporta, true});
        contendientes.push_back(
            {"exporta/terminal", [](benchmark::State& s) { exportadesdeterminal(s, false); }, rexporta, true});
        contendientes.push_back(
            {"exporta/terminal_1cpu", [](benchmark::State& s) { exportadesdeterminal(s, true); }, rexporta, true});
        contendientes.push_back(
            {"exporta/cp_1cpu", [](benchmark::State& s) { exportacp(s, true, destinocp()); }, rexporta, false});
        contendientes.push_back(
            {"exporta/terminal_memoria", [](benchmark::State& s) { exportaenmemoria(s, false); }, rexporta, true});
        contendientes.push_back({"exporta/cp_memoria",
                                 [](benchmark::State& s) { exportacp(s, false, destinocpmemoria()); }, rexporta, false});
        contendientes.push_back({"exporta/terminal_memoria_1cpu",
                                 [](benchmark::State& s) { exportaenmemoria(s, true); }, rexporta, true});
        contendientes.push_back({"exporta/cp_memoria_1cpu",
                                 [](benchmark::State& s) { exportacp(s, true, destinocpmemoria()); }, rexporta, false});
        contendientes.push_back(
            {"exporta/cp8", [](benchmark::State& s) { exportacp8(s, destinocp8()); }, rexporta, false});
        contendientes.push_back(
            {"exporta/cp8_memoria", [](benchmark::State& s) { exportacp8(s, destinocp8memoria()); }, rexporta, false});
    }
    contendientes.push_back(
        {"exporta/cp", [](benchmark::State& s) { exportacp(s, false, destinocp()); }, rexporta, false});
    contendientes.push_back(
        {"exporta/retratero", [](benchmark::State& s) { exportaretratero(s, false); }, rexporta, true});
    contendientes.push_back({"exporta/solomarcos", exportasolomarcos, rexporta, true});
    if (!x11)
        contendientes.push_back({"exporta/retratero_repetida",
                                 [](benchmark::State& s) { exportaretratero(s, false, true); }, rexporta, true});
    // The same pixels on the window, every frame sending all of it: what the
    // partial updates save, within one build.
    if (x11)
        contendientes.push_back(
            {"exporta/retratero_entero", [](benchmark::State& s) { exportaretratero(s, true); }, rexporta, false});

    if (servidor >= 0) {
        for (const CONTENDIENTE& c : contendientes)
            registra(c.nombre, c.f, 1);
        if (!escribelinea(servidor, "listo"))
            return 1;
        return sirve(servidor);
    }
    for (const CONTENDIENTE& c : contendientes) {
        registra(c.nombre, c.f, c.veces);
        if (c.programa && otro.activo())
            registra(c.nombre + "@" + otro.etiqueta,
                     [nombre = c.nombre](benchmark::State& s) { gemelo(s, nombre); }, c.veces);
    }

    benchmark::ConsoleReporter consolereporter;
    consolereporter.SetOutputStream(&salida);
    consolereporter.SetErrorStream(&salida);
    const size_t hechos = benchmark::RunSpecifiedBenchmarks(&consolereporter);
    benchmark::Shutdown();
    otro.termina();
    for (const std::string& carpeta :
         {destinocopias(), destinocp(), destinoguion(), destinosolocopia(), destinocp8(), casamemoria()})
        fs::remove_all(carpeta);
    salida.flush();
    return hechos > 0 ? 0 : 1;
}
