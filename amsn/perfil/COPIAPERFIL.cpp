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
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

#include "amsn/perfil/LUGARES.h"
#include "util/DIRECTORIOS.h"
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

// Unpacks the entries of an open archive that lie in a profile, into the
// private folder `raiz`, as it reads them.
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
    {
    }

    // Each picture or metadata file lost, by its path in the archive.
    std::vector<std::string> perdidas;

    // One entry, read from its header to the end of its data. False when the
    // archive is damaged there, which is then told.
    bool entrada(archive_entry* e);
    // The folders' dates, once nothing more is written in them.
    void fechas();
    // The archive cannot be read on from here.
    void danada() { avisos.aviso(porque({QUE::copiailegible, archivo})); }

private:
    archive* const a;
    const FUENTE& fuente;
    const int raiz;
    const std::string& ruta;
    const std::string& archivo;
    AVISOS& avisos;
    bool lleno = false;
    std::string padre; // the last parent folder opened, and its descriptor
    DESCRIPTOR fdpadre;
    struct FECHA {
        std::vector<std::string> partes;
        timespec mtime;
    };
    std::vector<FECHA> carpetas;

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
    void rechaza(QUE que, const std::string& nombre, bool perdible, long cifra = 0)
    {
        SUCESO suceso{que, archivo};
        suceso.entrada = nombre;
        suceso.cifra = cifra;
        avisos.aviso(suceso);
        if (perdible)
            perdidas.push_back(nombre);
    }
    // Not written: said, unless the disk was already full.
    void noescrito(const RUTA& r, int error, bool perdible)
    {
        if (perdible)
            perdidas.push_back(r.unida());
        if (lleno)
            return;
        // The disk that takes no more is said once, and nothing more is tried.
        lleno = discoagotado(error);
        avisos.aviso({QUE::noseescribe, ruta + "/" + r.unida(), error});
    }
    int abre(const RUTA& r, size_t cuantas, bool crea);
    bool archivonormal(archive_entry* e, const RUTA& r, const std::string& nombre, bool perdible);
};

// The folder of the first `cuantas` parts, made where it is not (when `crea`),
// each reached from the one before and never through a link. Kept open for
// the next entry, which is most often beside this one; -1 with errno.
int DESEMPAQUETA::abre(const RUTA& r, size_t cuantas, bool crea)
{
    const std::string clave = r.unida(cuantas);
    if (fdpadre.valido() && clave == padre)
        return fdpadre.get();
    fdpadre = DESCRIPTOR();
    DESCRIPTOR actual(fcntl(raiz, F_DUPFD_CLOEXEC, 0));
    for (size_t i = 0; i < cuantas && actual.valido(); ++i) {
        const char* const parte = r.partes[i].c_str();
        DESCRIPTOR siguiente(openat(actual.get(), parte, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!siguiente.valido() && errno == ENOENT && crea) {
            if (mkdirat(actual.get(), parte, 0700) != 0 && errno != EEXIST)
                return -1;
            siguiente = DESCRIPTOR(openat(actual.get(), parte, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!siguiente.valido())
            return -1;
        actual = std::move(siguiente);
    }
    if (!actual.valido())
        return -1;
    padre = clave;
    fdpadre = std::move(actual);
    return fdpadre.get();
}

bool DESEMPAQUETA::entrada(archive_entry* e)
{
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
    if (lleno) {
        if (perdible)
            perdidas.push_back(nombre);
        return true;
    }
    if (tipo == AE_IFREG)
        return archivonormal(e, r, nombre, perdible);
    if (abre(r, r.partes.size(), true) < 0) {
        noescrito(r, errno, false);
        return true;
    }
    if (archive_entry_mtime_is_set(e))
        carpetas.push_back({r.partes, {archive_entry_mtime(e), archive_entry_mtime_nsec(e)}});
    return true;
}

bool DESEMPAQUETA::archivonormal(archive_entry* e, const RUTA& r, const std::string& nombre, bool perdible)
{
    const int carpeta = abre(r, r.partes.size() - 1, true);
    if (carpeta < 0) {
        noescrito(r, errno, perdible);
        return true;
    }
    const char* const hoja = r.partes.back().c_str();
    constexpr int modo = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // A copy's permissions, for it may become one (copiaimagen's `cede`); the
    // private folder keeps it from everyone else meanwhile.
    constexpr mode_t permisos = 0666;
    int fd = openat(carpeta, hoja, modo, permisos);
    // A later entry of the same name replaces a file an earlier one wrote, as
    // tar does; never a folder, nor anything else.
    if (struct stat datos {}; fd < 0 && errno == EEXIST && fstatat(carpeta, hoja, &datos, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISREG(datos.st_mode) && unlinkat(carpeta, hoja, 0) == 0)
        fd = openat(carpeta, hoja, modo, permisos);
    if (fd < 0) {
        noescrito(r, errno, perdible);
        return true;
    }
    // What there is of a file not written whole is taken away.
    const auto quita = [&] {
        if (fd >= 0)
            close(fd);
        unlinkat(carpeta, hoja, 0);
    };
    long long fin = 0;
    for (;;) {
        const void* trozo = nullptr;
        size_t largo = 0;
        la_int64_t donde = 0;
        const int leido = archive_read_data_block(a, &trozo, &largo, &donde);
        if (leido == ARCHIVE_EOF)
            break;
        if (leido == ARCHIVE_FATAL) {
            quita();
            if (perdible)
                perdidas.push_back(nombre);
            danada();
            return false;
        }
        if (leido < ARCHIVE_WARN) {
            quita();
            if (perdible)
                perdidas.push_back(nombre);
            SUCESO suceso{QUE::copiaentrada, archivo};
            suceso.entrada = nombre;
            avisos.aviso(porque(suceso));
            return true;
        }
        // Data of an undeclared size, or more than it declared, counts as it comes.
        const long long hasta = donde + static_cast<long long>(largo);
        if (donde < 0 || hasta > COPIAPERFIL::mayor) {
            quita();
            rechaza(QUE::copiagrande, nombre, perdible, static_cast<long>(std::max(fin, hasta)));
            return true;
        }
        if (!escribetodo(fd, static_cast<const char*>(trozo), largo, donde)) {
            const int error = errno;
            quita();
            noescrito(r, error, perdible);
            return true;
        }
        fin = std::max(fin, hasta);
    }
    // A sparse file's last hole, then its date; a network disk may refuse
    // the data only at its closing.
    const long long tamano = archive_entry_size_is_set(e) ? std::max<long long>(fin, archive_entry_size(e)) : fin;
    timespec fechas[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (archive_entry_mtime_is_set(e))
        fechas[1] = {archive_entry_mtime(e), archive_entry_mtime_nsec(e)};
    int error = 0;
    if ((tamano > fin && ftruncate(fd, tamano) != 0) || futimens(fd, fechas) != 0)
        error = errno;
    if (close(std::exchange(fd, -1)) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        quita();
        noescrito(r, error, perdible);
    }
    return true;
}

void DESEMPAQUETA::fechas()
{
    for (const FECHA& fecha : carpetas) {
        RUTA r("");
        r.partes = fecha.partes;
        const timespec fechas[2] = {{0, UTIME_OMIT}, fecha.mtime};
        if (const int fd = abre(r, r.partes.size(), false); fd >= 0)
            futimens(fd, fechas);
    }
    fdpadre = DESCRIPTOR();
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
    desempaqueta.fechas();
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
