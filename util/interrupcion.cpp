#include "util/interrupcion.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "util/ENPARALELO.h"

namespace {

// One place per thread that writes temporary files at a time: an export's
// workers, at most maxtrabajadores, and the export's own thread, which writes
// the album. A thread without one cannot copy (abretemporal's ENAMETOOLONG).
constexpr int npuestos = maxtrabajadores + 1;

enum FASE : int { libre, creando, creado };

struct PUESTO {
    std::atomic<bool> ocupado{false}; // taken by a thread
    std::atomic<int> fase{libre};
    int carpeta = AT_FDCWD; // the open folder the name is in
    char ruta[PATH_MAX];
    // A folder of the thread's own being filled before it is put in place:
    // its name in the open folder `raiz`, and once made, its descriptor.
    std::atomic<int> faseprivada{libre};
    int raiz = AT_FDCWD;
    std::atomic<int> privada{-1};
    char nombreprivada[NAME_MAX + 1];
};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

PUESTO puestos[npuestos];
std::atomic<bool> terminando{false};

// The thread's place, taken at its first temporary file and given back when it ends.
class MIPUESTO {
public:
    PUESTO* puesto = nullptr;
    MIPUESTO()
    {
        for (PUESTO& candidato : puestos)
            if (bool visto = false; candidato.ocupado.compare_exchange_strong(visto, true)) {
                puesto = &candidato;
                return;
            }
    }
    ~MIPUESTO()
    {
        if (!puesto)
            return;
        puesto->fase.store(libre);
        puesto->faseprivada.store(libre);
        puesto->ocupado.store(false);
    }
    MIPUESTO(const MIPUESTO&) = delete;
    MIPUESTO& operator=(const MIPUESTO&) = delete;
};

PUESTO* mipuesto()
{
    thread_local MIPUESTO mio;
    return mio.puesto;
}

long long ahorans()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A creation that has begun ends within a moment; the handler gives it a
// quarter of a second (the thread may be this very one), then removes the path
// either way.
void esperacreacion(const PUESTO& puesto)
{
    const long long limite = ahorans() + 250000000LL;
    const timespec pausa = {0, 1000000};
    while ((puesto.fase.load() == creando || puesto.faseprivada.load() == creando) && ahorans() < limite)
        nanosleep(&pausa, nullptr);
}

struct ENTRADA64 {
    ino64_t inodo;
    off64_t siguiente;
    unsigned short largo;
    unsigned char tipo;
    char nombre[];
};

// Everything in a private folder, then the folder; only system calls a
// signal's handler may make.
void borraprivada(const PUESTO& puesto)
{
    const int fd = puesto.privada.load();
    if (fd >= 0) {
        alignas(ENTRADA64) char bloque[4096];
        for (int vuelta = 0; vuelta < 64; ++vuelta) {
            lseek(fd, 0, SEEK_SET);
            const long leidos = syscall(SYS_getdents64, fd, bloque, sizeof bloque);
            bool otras = false;
            for (long desde = 0; desde < leidos;) {
                const ENTRADA64* entrada = reinterpret_cast<const ENTRADA64*>(bloque + desde);
                const char* n = entrada->nombre;
                if (!(n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))) {
                    unlinkat(fd, n, 0);
                    otras = true;
                }
                desde += entrada->largo;
            }
            if (!otras)
                break;
        }
    }
    unlinkat(puesto.raiz, puesto.nombreprivada, AT_REMOVEDIR);
}

void alinterrumpir(int senal)
{
    // No thread creates a temporary file after this: each checks it first.
    terminando.store(true);
    for (PUESTO& puesto : puestos) {
        esperacreacion(puesto);
        if (puesto.fase.load() != libre)
            unlinkat(puesto.carpeta, puesto.ruta, 0);
        if (puesto.faseprivada.load() != libre)
            borraprivada(puesto);
    }
    struct sigaction predeterminada {};
    predeterminada.sa_handler = SIG_DFL;
    sigemptyset(&predeterminada.sa_mask);
    sigaction(senal, &predeterminada, nullptr);
    raise(senal);
}

const int senales[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t conjunto()
{
    sigset_t todas;
    sigemptyset(&todas);
    for (const int senal : senales)
        sigaddset(&todas, senal);
    return todas;
}

} // namespace

void instalainterrupcion()
{
    struct sigaction accion {};
    accion.sa_handler = alinterrumpir;
    // SIGPIPE: a reader that went away ends the program as any tool, copies removed.
    accion.sa_mask = conjunto();
    for (const int senal : senales)
        sigaction(senal, &accion, nullptr);
}

void bloqueainterrupcion()
{
    const sigset_t todas = conjunto();
    pthread_sigmask(SIG_BLOCK, &todas, nullptr);
}

bool anunciatemporal(int carpeta, const std::string& ruta)
{
    PUESTO* puesto = mipuesto();
    // The path is written only while the handler cannot be reading it: it reads
    // a place in use, and a handler that has begun stops every new creation.
    if (!puesto || ruta.size() >= PATH_MAX || terminando.load())
        return false;
    puesto->fase.store(libre);
    puesto->carpeta = carpeta;
    memcpy(puesto->ruta, ruta.c_str(), ruta.size() + 1);
    puesto->fase.store(creando);
    if (terminando.load()) {
        puesto->fase.store(libre);
        return false;
    }
    return true;
}

void creadotemporal()
{
    if (PUESTO* puesto = mipuesto())
        puesto->fase.store(creado);
}

void olvidatemporal()
{
    if (PUESTO* puesto = mipuesto())
        puesto->fase.store(libre);
}

bool anunciaprivada(int raiz, const std::string& nombre)
{
    PUESTO* puesto = mipuesto();
    if (!puesto || nombre.size() > NAME_MAX || terminando.load())
        return false;
    puesto->faseprivada.store(libre);
    puesto->privada.store(-1);
    puesto->raiz = raiz;
    memcpy(puesto->nombreprivada, nombre.c_str(), nombre.size() + 1);
    puesto->faseprivada.store(creando);
    if (terminando.load()) {
        puesto->faseprivada.store(libre);
        return false;
    }
    return true;
}

void abiertaprivada(int fd)
{
    if (PUESTO* puesto = mipuesto()) {
        puesto->privada.store(fd);
        puesto->faseprivada.store(creado);
    }
}

void olvidaprivada()
{
    if (PUESTO* puesto = mipuesto()) {
        puesto->faseprivada.store(libre);
        puesto->privada.store(-1);
    }
}
