#include "amsn/perfil/COPIAPERFIL.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "amsn/perfil/LUGARES.h"
#include "util/DIRECTORIOS.h"
#include "util/ENPARALELO.h"
#include "util/textos.h"

namespace {

using QUE = SUCESO::QUE;

// Far more than a tar record at a time: a large archive goes by in few reads.
constexpr size_t bloque = 256 * 1024;

// libarchive converts the names it gives to the locale's characters, and the
// program's is C, where every name beyond ASCII would be lost: this thread
// reads the archive in UTF-8, and gives its own locale back after.
class ENUTF8 {
public:
    ENUTF8()
        : propia(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)))
    {
        if (propia)
            antes = uselocale(propia);
    }
    ~ENUTF8()
    {
        if (propia) {
            uselocale(antes);
            freelocale(propia);
        }
    }
    ENUTF8(const ENUTF8&) = delete;
    ENUTF8& operator=(const ENUTF8&) = delete;

private:
    locale_t propia;
    locale_t antes = LC_GLOBAL_LOCALE;
};

// The archive's file, read through libarchive's callbacks so that every byte
// read or skipped is told to the front end as it goes.
struct FUENTE {
    int fd;
    long long total;
    const COPIAPERFIL::AVANCE& avance;
    long long leidos = 0; // read or skipped forward, at most total
    int error = 0; // of the system, when a read failed
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(bloque);

    void cuenta(long long bytes)
    {
        const long long antes = leidos;
        leidos = std::min(total, leidos + bytes);
        if (avance && leidos != antes)
            avance(leidos, total);
    }
};

la_ssize_t lee(archive* a, void* datos, const void** trozo)
{
    FUENTE& fuente = *static_cast<FUENTE*>(datos);
    for (;;) {
        const ssize_t leido = read(fuente.fd, fuente.buffer.get(), bloque);
        if (leido < 0 && errno == EINTR)
            continue;
        if (leido < 0) {
            fuente.error = errno;
            archive_set_error(a, errno, "%s", strerrordesc_np(errno));
            return -1;
        }
        *trozo = fuente.buffer.get();
        fuente.cuenta(leido);
        return leido;
    }
}

la_int64_t salta(archive*, void* datos, la_int64_t cuanto)
{
    FUENTE& fuente = *static_cast<FUENTE*>(datos);
    const off_t donde = lseek(fuente.fd, 0, SEEK_CUR);
    if (donde < 0)
        return 0;
    // Never past the end: what a cut archive lacks is then read, and missed.
    const long long hasta = std::min<long long>(cuanto, std::max<long long>(0, fuente.total - donde));
    if (lseek(fuente.fd, hasta, SEEK_CUR) < 0)
        return 0;
    fuente.cuenta(hasta);
    return hasta;
}

la_int64_t busca(archive*, void* datos, la_int64_t donde, int desde)
{
    const off_t llegado = lseek(static_cast<FUENTE*>(datos)->fd, donde, desde);
    return llegado < 0 ? ARCHIVE_FATAL : llegado;
}

struct CIERRA {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Every format libarchive reads but mtree, whose entries are read from the
// files they name on this disk, and raw and empty, which are no archive; the
// filters it has its own code for, none that runs another program.
std::unique_ptr<archive, CIERRA> lector()
{
    std::unique_ptr<archive, CIERRA> a(archive_read_new());
    if (!a)
        return a;
    for (int (*formato)(archive*) :
        {archive_read_support_format_tar, archive_read_support_format_zip, archive_read_support_format_7zip,
            archive_read_support_format_cpio, archive_read_support_format_iso9660, archive_read_support_format_rar,
            archive_read_support_format_rar5, archive_read_support_format_xar, archive_read_support_format_cab,
            archive_read_support_format_lha, archive_read_support_format_ar, archive_read_support_format_warc})
        formato(a.get());
    for (int (*filtro)(archive*) : {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
             archive_read_support_filter_xz, archive_read_support_filter_lzma, archive_read_support_filter_lzip,
             archive_read_support_filter_zstd, archive_read_support_filter_lz4, archive_read_support_filter_compress})
        filtro(a.get());
    return a;
}

// An entry's path as parts, without empty ones and "."; ".." kept.
struct RUTA {
    std::vector<std::string> partes;
    bool absoluta = false;
    bool subida = false; // through ".."

    explicit RUTA(std::string_view ruta)
        : absoluta(ruta.starts_with('/'))
    {
        for (const std::string_view parte : partesruta(ruta)) {
            subida = subida || parte == "..";
            partes.emplace_back(parte);
        }
    }
    std::string unida(size_t cuantas) const
    {
        std::string texto;
        for (size_t i = 0; i < cuantas; ++i)
            texto += (i ? "/" : "") + partes[i];
        return texto;
    }
    std::string unida() const { return unida(partes.size()); }
};

// The name as the archive declares its characters, else its bytes as they are.
std::string nombrede(archive_entry* entrada)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entrada))
        return utf8;
    if (const char* bytes = archive_entry_pathname(entrada))
        return bytes;
    return "";
}

bool esenlaceduro(archive_entry* entrada)
{
    return archive_entry_hardlink(entrada) || archive_entry_hardlink_utf8(entrada) || archive_entry_hardlink_w(entrada);
}

// <pid>-<12 letters or digits>: the private folders' names, and nothing else there.
constexpr size_t largoazar = 12;
bool esprivada(const std::string& nombre)
{
    const size_t guion = nombre.find('-');
    if (guion == 0 || guion == std::string::npos || nombre.size() != guion + 1 + largoazar)
        return false;
    const auto cifra = [](char c) { return c >= '0' && c <= '9'; };
    const auto letra = [&](char c) { return cifra(c) || (c >= 'a' && c <= 'z'); };
    const auto medio = nombre.begin() + static_cast<long>(guion);
    return std::all_of(nombre.begin(), medio, cifra) && std::all_of(medio + 1, nombre.end(), letra);
}

std::string azar()
{
    unsigned char bytes[largoazar];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec ahora{};
        clock_gettime(CLOCK_MONOTONIC, &ahora);
        unsigned long semilla = static_cast<unsigned long>(ahora.tv_nsec) ^ static_cast<unsigned long>(getpid());
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>((semilla = semilla * 6364136223846793005UL + 1442695040888963407UL) >> 56);
    }
    static constexpr char letras[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string texto;
    for (unsigned char b : bytes)
        texto += letras[b % 36];
    return texto;
}

// Each folder of `ruta` made, 0700, where it is not there yet.
bool creacamino(const std::string& ruta)
{
    for (size_t barra = ruta.find('/', 1);; barra = ruta.find('/', barra + 1)) {
        const std::string hasta = ruta.substr(0, barra);
        if (mkdir(hasta.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (barra == std::string::npos)
            return true;
    }
}

// The folders along the last path reached below a root, each kept open: the
// next is reached from where the two part, most often its own folder or the
// one beside it, instead of from the root each time.
class CAMINOABIERTO {
public:
    // The folder of the first `cuantas` parts of `r` below `raiz`, made where
    // it is not (when `crea`), each reached from the one before and never
    // through a link; -1 with errno when it cannot be.
    int abre(int raiz, const RUTA& r, size_t cuantas, bool crea)
    {
        size_t comun = 0;
        while (comun < std::min(partes.size(), cuantas) && partes[comun] == r.partes[comun])
            ++comun;
        partes.resize(comun);
        abiertas.resize(comun);
        for (size_t i = comun; i < cuantas; ++i) {
            const int desde = i == 0 ? raiz : abiertas.back().get();
            const char* const parte = r.partes[i].c_str();
            DESCRIPTOR siguiente(openat(desde, parte, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!siguiente.valido() && errno == ENOENT && crea) {
                // Another thread may make it first.
                if (mkdirat(desde, parte, 0700) != 0 && errno != EEXIST)
                    return -1;
                siguiente = DESCRIPTOR(openat(desde, parte, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            }
            if (!siguiente.valido())
                return -1;
            partes.push_back(r.partes[i]);
            abiertas.push_back(std::move(siguiente));
        }
        return cuantas == 0 ? raiz : abiertas[cuantas - 1].get();
    }

private:
    std::vector<std::string> partes;
    std::vector<DESCRIPTOR> abiertas; // that of each part, reached through those before it
};

// The file `hoja` of the open folder `carpeta` made anew for writing; -1 with
// errno. A later entry of the same name replaces a file an earlier one wrote,
// as tar does; never a folder, nor anything else.
int creaarchivo(int carpeta, const char* hoja)
{
    constexpr int modo = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // A copy's permissions, for it may become one (copiaimagen's `cede`); the
    // private folder keeps it from everyone else meanwhile.
    constexpr mode_t permisos = 0666;
    int fd = openat(carpeta, hoja, modo, permisos);
    if (struct stat datos {}; fd < 0 && errno == EEXIST && fstatat(carpeta, hoja, &datos, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISREG(datos.st_mode) && unlinkat(carpeta, hoja, 0) == 0)
        fd = openat(carpeta, hoja, modo, permisos);
    return fd;
}

// A file written up to `fin` finished: a sparse file's last hole up to
// `tamano`, then its date, and closed, where a network disk may refuse the
// data at last. The system's error, 0 when it is whole; a file not finished is
// taken away.
int terminaarchivo(int carpeta, const char* hoja, int fd, long long fin, long long tamano, const timespec& fecha)
{
    const timespec fechas[2] = {{0, UTIME_OMIT}, fecha};
    int error = 0;
    if ((tamano > fin && ftruncate(fd, tamano) != 0) || futimens(fd, fechas) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        unlinkat(carpeta, hoja, 0);
    return error;
}

timespec fechade(archive_entry* e)
{
    return archive_entry_mtime_is_set(e) ? timespec{archive_entry_mtime(e), archive_entry_mtime_nsec(e)}
                                         : timespec{0, UTIME_OMIT};
}

// The folder a thread last wrote a file in, by its unpacking and its path, kept
// open for its next file, which is most often beside it.
struct ULTIMA {
    unsigned long desempaque = 0;
    CAMINOABIERTO camino;
};
thread_local ULTIMA ultima;
std::atomic<unsigned long> desempaques{0};

// What an entry leaves for its turn: a file read whole on the reading thread
// and written on another, or only what it tells.
struct PENDIENTE {
    RUTA r{""};
    std::string nombre; // in the archive
    bool perdible = false;
    bool escribir = false;
    std::string datos; // its pieces, one after another
    std::vector<std::pair<long long, size_t>> trozos; // each piece: where in the file, how long
    long long fin = 0, tamano = 0;
    timespec fecha{0, UTIME_OMIT};
    std::optional<SUCESO> rechazo; // said, and nothing written
    int error = 0; // of the system, where it was not written
    bool omitida = false; // not tried: the disk took no more

    // Empty again, its bytes given back: an empty string assigned over them
    // would keep their room.
    void vacia() { std::exchange(*this, PENDIENTE{}); }
};

// Unpacks the entries of an open archive that lie in a profile, into the
// private folder `raiz`, as it reads them. A small file is read whole and
// written beside the reading, on other threads; a large one, here, once
// everything before it is written. What each entry tells is told in the
// archive's order, on this thread.
class DESEMPAQUETA {
public:
    DESEMPAQUETA(
        archive* a, const FUENTE& fuente, int raiz, const std::string& ruta, const std::string& archivo, AVISOS& avisos)
        : a(a)
        , fuente(fuente)
        , raiz(raiz)
        , ruta(ruta)
        , archivo(archivo)
        , avisos(avisos)
        , huecos(ventana)
        , orden(trabajadores(), ventana, [this](size_t k) { escribe(huecos[k]); }, [this](size_t k) { termina(k); })
    {
    }
    // The other threads' folders go with them; this one's, here.
    ~DESEMPAQUETA() { ultima = ULTIMA{}; }
    DESEMPAQUETA(const DESEMPAQUETA&) = delete;
    DESEMPAQUETA& operator=(const DESEMPAQUETA&) = delete;

    // Each picture or metadata file lost, by its path in the archive.
    std::vector<std::string> perdidas;

    // One entry, read from its header to the end of its data. False when the
    // archive is damaged there, which is then told.
    bool entrada(archive_entry* e);
    // Every entry written, and the folders dated, once nothing more is written in them.
    void acaba();
    // The archive cannot be read on from here.
    void danada()
    {
        todoescrito();
        avisos.aviso(porque({QUE::copiailegible, archivo}));
    }

private:
    // Read whole, a file no larger than this; and no more than `presupuesto`
    // read and not written at once.
    static constexpr long long enmemoria = 1 << 20;
    static constexpr size_t presupuesto = 8 << 20;
    static constexpr size_t ventana = 512;

    archive* const a;
    const FUENTE& fuente;
    const int raiz;
    const std::string& ruta;
    const std::string& archivo;
    AVISOS& avisos;
    const unsigned long serie = ++desempaques; // this one among all, for ULTIMA
    std::atomic<bool> agotado{false}; // a write found the disk full
    bool dicho = false; // the disk full, said: nothing more is
    CAMINOABIERTO camino; // this thread's
    struct FECHA {
        std::vector<std::string> partes;
        timespec mtime;
    };
    std::vector<FECHA> carpetas;
    std::vector<PENDIENTE> huecos;
    size_t envuelo = 0; // room taken by what is read and not written
    // The files handed over and not finished, and the folders they lie in
    // (with a final '/'), each with how many: an entry that meets one waits
    // for it, so that the archive's order decides as one at a time would.
    std::unordered_map<std::string, int> ocupadas;
    ENORDEN orden;

    // Why the archive failed: the system's error reading it, else libarchive's words.
    SUCESO porque(SUCESO suceso) const
    {
        suceso.error = fuente.error;
        if (const char* texto = archive_error_string(a); fuente.error == 0 && texto && *texto)
            suceso.detalle = texto;
        else if (fuente.error == 0)
            suceso.error = archive_errno(a) > 0 ? archive_errno(a) : EIO;
        return suceso;
    }
    // A place for an entry of `bytes` to come, once there is room for them.
    PENDIENTE& reserva(size_t bytes)
    {
        while (envuelo + bytes > presupuesto && orden.terminauno()) {
        }
        PENDIENTE& p = huecos[orden.hueco()];
        p.vacia();
        return p;
    }
    void anade(PENDIENTE& p)
    {
        envuelo += p.datos.capacity();
        if (p.escribir)
            ocupa(p.r, 1);
        orden.anade();
    }
    bool ocupada(const RUTA& r, bool archivo) const;
    void ocupa(const RUTA& r, int cuantas);
    // Once nothing handed over stands in the way of the entry `r`.
    void espera(const RUTA& r, bool archivo)
    {
        while (ocupada(r, archivo) && orden.terminauno()) {
        }
    }
    void todoescrito()
    {
        while (orden.terminauno()) {
        }
    }
    // Told in its turn, without writing anything.
    void dice(SUCESO suceso, const std::string& nombre, bool perdible)
    {
        PENDIENTE& p = reserva(0);
        p.nombre = nombre;
        p.perdible = perdible;
        p.rechazo = std::move(suceso);
        anade(p);
    }
    void rechaza(QUE que, const std::string& nombre, bool perdible, long cifra = 0)
    {
        SUCESO suceso{que, archivo};
        suceso.entrada = nombre;
        suceso.cifra = cifra;
        dice(std::move(suceso), nombre, perdible);
    }
    // Not written: said, unless the disk was said full already. On this thread, in turn.
    void noescrito(const RUTA& r, int error, bool perdible)
    {
        if (perdible)
            perdidas.push_back(r.unida());
        if (dicho)
            return;
        // The disk that takes no more is said once, and nothing more is tried.
        dicho = discoagotado(error);
        if (dicho)
            agotado.store(true, std::memory_order_relaxed);
        avisos.aviso({QUE::noseescribe, ruta + "/" + r.unida(), error});
    }
    int abre(const RUTA& r, size_t cuantas, bool crea) { return camino.abre(raiz, r, cuantas, crea); }
    void escribe(PENDIENTE& p);
    void termina(size_t k);
    bool archivonormal(archive_entry* e, const RUTA& r, const std::string& nombre, bool perdible);
};

// On any thread.
void DESEMPAQUETA::escribe(PENDIENTE& p)
{
    if (!p.escribir)
        return;
    if (agotado.load(std::memory_order_relaxed)) {
        p.omitida = true;
        return;
    }
    if (ultima.desempaque != serie)
        ultima = ULTIMA{serie, {}};
    const int carpeta = ultima.camino.abre(raiz, p.r, p.r.partes.size() - 1, true);
    const char* const hoja = p.r.partes.back().c_str();
    const int fd = carpeta >= 0 ? creaarchivo(carpeta, hoja) : -1;
    if (fd < 0) {
        p.error = errno;
    } else {
        size_t desde = 0;
        for (const auto& [donde, largo] : p.trozos) {
            if (!escribetodo(fd, p.datos.data() + desde, largo, donde)) {
                p.error = errno;
                close(fd);
                unlinkat(carpeta, hoja, 0);
                break;
            }
            desde += largo;
        }
        if (p.error == 0)
            p.error = terminaarchivo(carpeta, hoja, fd, p.fin, p.tamano, p.fecha);
    }
    if (discoagotado(p.error))
        agotado.store(true, std::memory_order_relaxed);
}

// A file handed over where `r` or a folder of it goes, or, for a file, files
// handed over inside it.
bool DESEMPAQUETA::ocupada(const RUTA& r, bool archivo) const
{
    if (ocupadas.empty())
        return false;
    std::string camino;
    for (size_t i = 0; i < r.partes.size(); ++i) {
        if (i > 0)
            camino += '/';
        camino += r.partes[i];
        if (ocupadas.count(camino) > 0)
            return true;
    }
    return archivo && ocupadas.count(camino + "/") > 0;
}

void DESEMPAQUETA::ocupa(const RUTA& r, int cuantas)
{
    std::string camino;
    for (size_t i = 0; i < r.partes.size(); ++i) {
        if (i > 0)
            camino += '/';
        camino += r.partes[i];
        const std::string clave = i + 1 < r.partes.size() ? camino + "/" : camino;
        if ((ocupadas[clave] += cuantas) == 0)
            ocupadas.erase(clave);
    }
}

void DESEMPAQUETA::termina(size_t k)
{
    PENDIENTE& p = huecos[k];
    envuelo -= p.datos.capacity();
    if (p.escribir)
        ocupa(p.r, -1);
    if (p.rechazo)
        avisos.aviso(*p.rechazo);
    if (p.rechazo || p.omitida) {
        if (p.perdible)
            perdidas.push_back(p.nombre);
    } else if (p.error != 0) {
        noescrito(p.r, p.error, p.perdible);
    }
    p.vacia();
}

bool DESEMPAQUETA::entrada(archive_entry* e)
{
    // What is written already is told now, not when room is needed.
    orden.terminahechos();
    const std::string nombre = nombrede(e);
    const RUTA r(nombre);
    // Outside every profile: skipped, as the places say; an absolute path or
    // one through ".." is looked at as the profile it aims at.
    if (r.partes.empty() || !LUGARES::perfilde(r.unida()))
        return true;
    const mode_t tipo = archive_entry_filetype(e);
    const std::string& hoja = r.partes.back();
    const bool perdible =
        tipo != AE_IFDIR && (hoja.find(".png") != std::string::npos || hoja.find(".dat") != std::string::npos);
    if (r.absoluta || r.subida) {
        rechaza(QUE::copiafuera, nombre, perdible);
        return true;
    }
    if (r.unida().size() > COPIAPERFIL::largomaximo || r.partes.size() > COPIAPERFIL::partesmaximas) {
        rechaza(QUE::copialarga, nombre, perdible);
        return true;
    }
    if (tipo == AE_IFLNK || esenlaceduro(e)) {
        rechaza(QUE::copiaenlace, nombre, perdible);
        return true;
    }
    if (tipo != AE_IFREG && tipo != AE_IFDIR) {
        rechaza(QUE::copiaespecial, nombre, perdible);
        return true;
    }
    if (tipo == AE_IFREG && archive_entry_size_is_set(e) && archive_entry_size(e) > COPIAPERFIL::mayor) {
        rechaza(QUE::copiagrande, nombre, perdible, static_cast<long>(archive_entry_size(e)));
        return true;
    }
    if (agotado.load(std::memory_order_relaxed)) {
        PENDIENTE& p = reserva(0);
        p.nombre = nombre;
        p.perdible = perdible;
        p.omitida = true;
        anade(p);
        return true;
    }
    if (tipo == AE_IFREG)
        return archivonormal(e, r, nombre, perdible);
    espera(r, false);
    if (abre(r, r.partes.size(), true) < 0) {
        const int error = errno;
        PENDIENTE& p = reserva(0);
        p.r = r;
        p.error = error;
        anade(p);
        return true;
    }
    if (archive_entry_mtime_is_set(e))
        carpetas.push_back({r.partes, fechade(e)});
    return true;
}

bool DESEMPAQUETA::archivonormal(archive_entry* e, const RUTA& r, const std::string& nombre, bool perdible)
{
    const long long declarado = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
    // Read whole when it is small, into its place in turn; else written here,
    // after everything before it.
    PENDIENTE* leido = nullptr;
    if (declarado >= 0 && declarado <= enmemoria) {
        espera(r, true);
        leido = &reserva(static_cast<size_t>(declarado));
        leido->datos.reserve(static_cast<size_t>(declarado));
    }
    int carpeta = -1, fd = -1;
    const char* const hoja = r.partes.back().c_str();
    // Here from now on: what was read whole, and the rest as it comes.
    const auto aqui = [&]() -> bool {
        // Empty when nothing was read whole.
        PENDIENTE antes = leido ? std::exchange(*leido, PENDIENTE{}) : PENDIENTE{};
        leido = nullptr;
        todoescrito();
        carpeta = abre(r, r.partes.size() - 1, true);
        fd = carpeta < 0 ? -1 : creaarchivo(carpeta, hoja);
        if (fd < 0)
            return false;
        size_t desde = 0;
        for (const auto& [donde, largo] : antes.trozos) {
            if (!escribetodo(fd, antes.datos.data() + desde, largo, donde))
                return false;
            desde += largo;
        }
        return true;
    };
    // What there is of a file not written whole is taken away.
    const auto quita = [&] {
        if (fd >= 0) {
            close(std::exchange(fd, -1));
            unlinkat(carpeta, hoja, 0);
        }
        if (leido)
            leido->vacia();
    };
    if (!leido && !aqui()) {
        const int error = errno;
        quita();
        noescrito(r, error, perdible);
        return true;
    }
    long long fin = 0;
    for (;;) {
        const void* trozo = nullptr;
        size_t largo = 0;
        la_int64_t donde = 0;
        const int leidos = archive_read_data_block(a, &trozo, &largo, &donde);
        if (leidos == ARCHIVE_EOF)
            break;
        if (leidos == ARCHIVE_FATAL) {
            quita();
            todoescrito();
            if (perdible)
                perdidas.push_back(nombre);
            danada();
            return false;
        }
        if (leidos < ARCHIVE_WARN) {
            quita();
            SUCESO suceso{QUE::copiaentrada, archivo};
            suceso.entrada = nombre;
            dice(porque(suceso), nombre, perdible);
            return true;
        }
        // Data of an undeclared size, or more than it declared, counts as it comes.
        const long long hasta = donde + static_cast<long long>(largo);
        if (donde < 0 || hasta > COPIAPERFIL::mayor) {
            quita();
            rechaza(QUE::copiagrande, nombre, perdible, static_cast<long>(std::max(fin, hasta)));
            return true;
        }
        if (leido && static_cast<long long>(leido->datos.size() + largo) > enmemoria && !aqui()) {
            const int error = errno;
            quita();
            noescrito(r, error, perdible);
            return true;
        }
        if (leido) {
            leido->datos.append(static_cast<const char*>(trozo), largo);
            leido->trozos.emplace_back(donde, largo);
        } else if (!escribetodo(fd, static_cast<const char*>(trozo), largo, donde)) {
            const int error = errno;
            quita();
            noescrito(r, error, perdible);
            return true;
        }
        fin = std::max(fin, hasta);
    }
    const long long tamano = declarado >= 0 ? std::max(fin, declarado) : fin;
    if (leido) {
        leido->r = r;
        leido->nombre = nombre;
        leido->perdible = perdible;
        leido->escribir = true;
        leido->fin = fin;
        leido->tamano = tamano;
        leido->fecha = fechade(e);
        anade(*leido);
        return true;
    }
    if (const int error = terminaarchivo(carpeta, hoja, std::exchange(fd, -1), fin, tamano, fechade(e)); error != 0)
        noescrito(r, error, perdible);
    return true;
}

void DESEMPAQUETA::acaba()
{
    orden.acaba();
    for (const FECHA& fecha : carpetas) {
        RUTA r("");
        r.partes = fecha.partes;
        const timespec fechas[2] = {{0, UTIME_OMIT}, fecha.mtime};
        if (const int fd = abre(r, r.partes.size(), false); fd >= 0)
            futimens(fd, fechas);
    }
    camino = CAMINOABIERTO();
}

} // namespace

std::string COPIAPERFIL::cache()
{
    if (const char* xdg = getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/retratero";
    const std::string casa = carpetapersonal();
    return casa.empty() ? "" : casa + "/.cache/retratero";
}

bool COPIAPERFIL::creaprivada(AVISOS& avisos)
{
    const std::string raiz = cache();
    if (raiz.empty()) {
        avisos.aviso({QUE::sindestino, "~/.cache/retratero", ENOENT});
        return false;
    }
    if (!creacamino(raiz) || !(base = DESCRIPTOR(open(raiz.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))).valido()) {
        avisos.aviso({QUE::sindestino, raiz, errno});
        return false;
    }
    // Held while the folders there are judged and this one made and locked:
    // no other run can take a folder between its making and its lock.
    const bool cerrada = flock(base.get(), LOCK_EX) == 0;
    if (cerrada) {
        std::vector<std::string> nombres;
        std::vector<unsigned char> tipos;
        listacarpeta(base.get(), nombres, tipos);
        for (const std::string& vieja : nombres) {
            if (!esprivada(vieja))
                continue;
            // A folder whose lock is free was left by a run that ended.
            const DESCRIPTOR fd(openat(base.get(), vieja.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.valido() && flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
                borracarpeta(base.get(), vieja);
        }
    }
    int error = EEXIST;
    for (int intento = 0; intento < 100 && error == EEXIST; ++intento) {
        nombre = std::to_string(getpid()) + "-" + azar();
        error = mkdirat(base.get(), nombre.c_str(), 0700) == 0 ? 0 : errno;
    }
    if (error == 0) {
        privada = DESCRIPTOR(openat(base.get(), nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!privada.valido()) {
            error = errno;
            unlinkat(base.get(), nombre.c_str(), AT_REMOVEDIR);
        } else {
            // Where locks are not to be had, no other run removes it either.
            flock(privada.get(), LOCK_EX | LOCK_NB);
        }
    }
    if (cerrada)
        flock(base.get(), LOCK_UN);
    if (error != 0) {
        avisos.aviso({QUE::sindestino, raiz + "/" + nombre, error});
        return false;
    }
    ruta = raiz + "/" + nombre;
    return true;
}

COPIAPERFIL::COPIAPERFIL(const std::string& archivo, AVISOS& avisos, const AVANCE& avance)
{
    struct stat datos {};
    if (stat(archivo.c_str(), &datos) != 0) {
        fallo = errno;
        return;
    }
    if (S_ISDIR(datos.st_mode)) {
        tipo = CLASE::carpeta;
        return;
    }
    if (!S_ISREG(datos.st_mode)) {
        tipo = CLASE::desconocida;
        return;
    }
    // Never waiting on what was put there in its place since.
    const DESCRIPTOR fd(open(archivo.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valido() || fstat(fd.get(), &datos) != 0) {
        fallo = errno;
        return;
    }
    if (!S_ISREG(datos.st_mode)) {
        tipo = S_ISDIR(datos.st_mode) ? CLASE::carpeta : CLASE::desconocida;
        return;
    }
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

    const ENUTF8 utf8;
    FUENTE fuente{fd.get(), static_cast<long long>(datos.st_size), avance};
    const std::unique_ptr<archive, CIERRA> a = lector();
    if (!a) {
        fallo = ENOMEM;
        return;
    }
    archive_read_set_read_callback(a.get(), lee);
    archive_read_set_skip_callback(a.get(), salta);
    archive_read_set_seek_callback(a.get(), busca);
    archive_read_set_callback_data(a.get(), &fuente);
    archive_entry* e = nullptr;
    int r = archive_read_open1(a.get());
    if (r == ARCHIVE_OK)
        do
            r = archive_read_next_header(a.get(), &e);
        while (r == ARCHIVE_RETRY);
    if (fuente.error != 0) {
        fallo = fuente.error;
        return;
    }
    // A file no format knows is none, unless it was compressed: a damaged
    // archive. One cut inside its first compressed block says so as no
    // format's refusal, with no filter left to show.
    if (r < ARCHIVE_WARN && archive_format(a.get()) == 0 && archive_filter_count(a.get()) <= 1 &&
        archive_errno(a.get()) == EILSEQ) { // libarchive's "Unrecognized archive format"
        tipo = CLASE::desconocida;
        return;
    }
    tipo = CLASE::copia;
    if (!creaprivada(avisos))
        return;
    DESEMPAQUETA desempaqueta(a.get(), fuente, privada.get(), ruta, archivo, avisos);
    bool sigue = true;
    for (; sigue && (r == ARCHIVE_OK || r == ARCHIVE_WARN); r = archive_read_next_header(a.get(), &e))
        sigue = desempaqueta.entrada(e);
    // A header that cannot be read leaves the archive unread from there on.
    if (sigue && r != ARCHIVE_EOF)
        desempaqueta.danada();
    desempaqueta.acaba();
    perdidos = std::move(desempaqueta.perdidas);
    completa = sigue && r == ARCHIVE_EOF;
    if (completa)
        fuente.cuenta(fuente.total);
}

COPIAPERFIL::~COPIAPERFIL()
{
    if (!privada.valido())
        return;
    borracarpeta(base.get(), nombre);
}
