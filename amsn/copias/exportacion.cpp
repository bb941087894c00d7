#include "amsn/copias/exportacion.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include "amsn/copias/TEMPORAL.h"
#include "amsn/perfil/ORIGENCACHE.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

int porcentaje(int contador, int total)
{
    if (total <= 0)
        return 0;
    const long double cociente = static_cast<long double>(contador) / static_cast<long double>(total);
    return static_cast<int>(cociente * 100);
}

COPIAHECHA copiafallida(COPIA copia, const PASOCOPIA& paso, int error)
{
    COPIAHECHA hecha;
    hecha.copia = copia;
    switch (copia) {
    case COPIA::sinorigen:
        hecha.avisos.push_back({SUCESO::QUE::sinorigen, paso.origen});
        break;
    case COPIA::noesnormal:
        hecha.avisos.push_back({SUCESO::QUE::noesnormal, paso.origen});
        break;
    case COPIA::demasiado:
        hecha.avisos.push_back({SUCESO::QUE::demasiado, paso.origen});
        break;
    case COPIA::errorlectura:
        hecha.avisos.push_back({SUCESO::QUE::errorlectura});
        break;
    case COPIA::sindestino:
        hecha.avisos.push_back({SUCESO::QUE::sindestino, paso.destino, error});
        // A full disk is told by this already.
        if (discoagotado(error))
            hecha.error = error;
        return hecha;
    case COPIA::sindatos:
        hecha.avisos.push_back({SUCESO::QUE::sindatos, paso.origen, 0, 0, ORIGENCACHE::sindatos.count()});
        break;
    default:
        hecha.avisos.push_back({SUCESO::QUE::errorescritura});
        hecha.error = error;
        break;
    }
    if (hecha.error != 0)
        hecha.avisos.push_back({SUCESO::QUE::noseescribe, paso.destino, hecha.error});
    return hecha;
}

namespace {

// A read that a signal's handler does not cut short.
ssize_t leebloque(int fd, char* bloque, size_t largo)
{
    ssize_t leidos;
    do
        leidos = read(fd, bloque, largo);
    while (leidos < 0 && errno == EINTR);
    return leidos;
}

// Up to `largo` bytes from `desde`, fewer only at the end of the file.
ssize_t leeen(int fd, char* bloque, size_t largo, off_t desde)
{
    size_t leidos = 0;
    while (leidos < largo) {
        const ssize_t n = pread(fd, bloque + leidos, largo - leidos, desde + static_cast<off_t>(leidos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        leidos += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(leidos);
}

constexpr size_t largobloque = 64 * 1024;

// The rest of origen, `copiados` bytes of it already copied; a source that
// goes on past the largest picture taken (a pipe that never ends) is refused.
// From the start of the file, the picture's size is taken from its first block.
COPIA vuelca(int origen, int destino, off_t copiados = 0, MEDIDAS* medidas = nullptr)
{
    char bloque[largobloque];
    for (bool primero = copiados == 0;; primero = false) {
        const ssize_t leidos = leebloque(origen, bloque, sizeof bloque);
        if (leidos < 0)
            return COPIA::errorlectura;
        if (leidos == 0)
            return COPIA::hecha;
        if (primero && medidas)
            *medidas = MEDIDAS::de(std::string_view(bloque, std::min<size_t>(static_cast<size_t>(leidos),
                                                                                MEDIDAS::cabecera)));
        copiados += leidos;
        if (copiados > ORIGENCACHE::mayor)
            return COPIA::demasiado;
        if (!escribetodo(destino, bloque, static_cast<size_t>(leidos)))
            return COPIA::errorescritura;
    }
}

// A pipe's bytes as they come, never waiting on it for good: a writer that
// gives nothing for `sindatos` (or never comes) abandons the copy.
COPIA vuelcatuberia(int origen, int destino)
{
    using namespace std::chrono;
    char bloque[largobloque];
    off_t copiados = 0;
    for (auto limite = steady_clock::now() + ORIGENCACHE::sindatos;;) {
        const auto quedan = duration_cast<milliseconds>(limite - steady_clock::now()).count();
        if (quedan <= 0)
            return COPIA::sindatos;
        pollfd espera{origen, POLLIN, 0};
        const int listos = poll(&espera, 1, static_cast<int>(std::min<long long>(quedan, 1000)));
        if (listos < 0 && errno != EINTR)
            return COPIA::errorlectura;
        if (listos <= 0)
            continue;
        const ssize_t leidos = leebloque(origen, bloque, sizeof bloque);
        if (leidos < 0 && errno == EAGAIN)
            continue;
        if (leidos < 0)
            return COPIA::errorlectura;
        if (leidos == 0)
            return COPIA::hecha;
        copiados += leidos;
        if (copiados > ORIGENCACHE::mayor)
            return COPIA::demasiado;
        if (!escribetodo(destino, bloque, static_cast<size_t>(leidos)))
            return COPIA::errorescritura;
        limite = steady_clock::now() + ORIGENCACHE::sindatos;
    }
}

// The kernel copies, or shares the blocks where the file system can, as cp does.
// Where it cannot (another file system, an old kernel), or fails midway, the
// read/write loop goes on from where it stopped, and tells which side failed.
COPIA vuelcanucleo(int origen, int destino, off_t tamano, bool& rechazado)
{
    off_t copiados = 0;
    for (;;) {
        // One byte past the largest picture tells a file that grew too large.
        const size_t quedan = static_cast<size_t>(ORIGENCACHE::mayor + 1 - copiados);
        const ssize_t n = copy_file_range(origen, nullptr, destino, nullptr, quedan, 0);
        if (n > 0) {
            copiados += n;
            if (copiados > ORIGENCACHE::mayor)
                return COPIA::demasiado;
        } else if (n == 0 && (copiados > 0 || tamano == 0)) {
            return COPIA::hecha;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Between these two file systems it never will: the copies after this one are read and written.
            rechazado = copiados == 0 && n < 0 &&
                        (errno == EXDEV || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL);
            return vuelca(origen, destino, copiados);
        }
    }
}

// An earlier copy is only read to be compared: its access time stays where
// the system allows.
int abreparacomparar(int carpeta, const std::string& nombre)
{
    const int fd = openat(carpeta, nombre.c_str(), O_RDONLY | O_NOATIME | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != EPERM)
        return fd;
    return openat(carpeta, nombre.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Whether the regular file `nombre` of the open folder `carpeta` holds the
// `tamano` bytes of `bytes` (a file read from its start), block by block; also
// the date it carries.
bool mismosbytes(int carpeta, const std::string& nombre, int bytes, off_t tamano, time_t& fecha)
{
    const int fd = abreparacomparar(carpeta, nombre);
    if (fd < 0)
        return false;
    struct stat datos {};
    bool iguales = fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_size == tamano;
    fecha = datos.st_mtime;
    char suyo[largobloque], nuestro[largobloque];
    for (off_t comparados = 0; iguales;) {
        const ssize_t leidos = leebloque(fd, suyo, sizeof suyo);
        if (leidos <= 0) {
            iguales = leidos == 0 && comparados == tamano;
            break;
        }
        const size_t n = static_cast<size_t>(leidos);
        iguales = leeen(bytes, nuestro, n, comparados) == leidos && memcmp(suyo, nuestro, n) == 0;
        comparados += leidos;
    }
    close(fd);
    return iguales;
}

// The earlier file with the `tamano` bytes of `bytes`, in the folder's order
// of preference, when there is one.
std::optional<COPIAHECHA> anterior(const CARPETAPREVIA& previa, int bytes, off_t tamano)
{
    for (const CARPETAPREVIA::ARCHIVO& archivo : previa.archivos) {
        if (archivo.tamano != tamano)
            continue;
        if (time_t fecha = 0; mismosbytes(previa.fd.get(), archivo.nombre, bytes, tamano, fecha))
            return COPIAHECHA{COPIA::yaestaba, previa.carpeta + "/" + archivo.nombre, {}, fecha};
    }
    return std::nullopt;
}

// The planned name when it is free, else the next number of the folder's
// numbering as the folder stands then; `final` is the name it took.
COPIA coloca(TEMPORAL& temporal, const PASOCOPIA& paso, const CARPETAPREVIA& previa, COLOCADOR& colocador,
             std::string& final, int& sinquitar)
{
    final = paso.archivo;
    for (int probado = previa.numeroplaneado(paso.archivo);;) {
        if (temporal.coloca(colocador, final, &sinquitar))
            return COPIA::hecha;
        if (errno != EEXIST || probado == INT_MAX)
            return COPIA::errorescritura;
        // A folder that cannot be listed still moves on, one number at a time.
        probado = std::max(previa.siguientenumero(), probado + 1);
        if (probado < 0) {
            errno = EEXIST;
            return COPIA::errorescritura;
        }
        final = CARPETAPREVIA::numerado(previa.nombre, probado);
    }
}

// The size a picture's header gives, read from the start of the file.
MEDIDAS medidasde(int fd)
{
    char cabecera[MEDIDAS::cabecera];
    const ssize_t leidos = leeen(fd, cabecera, sizeof cabecera, 0);
    return leidos > 0 ? MEDIDAS::de(std::string_view(cabecera, static_cast<size_t>(leidos))) : MEDIDAS{};
}

using VOLCADO = std::function<COPIA(int destino)>;
// Given the temporary file with the picture written whole, the earlier file
// with its bytes, when there is one: then the copy is not put in place.
using YAESTA = std::function<std::optional<COPIAHECHA>(int temporal, off_t tamano)>;

// Writes a new copy through a temporary file and puts it in place; the file
// `cedido` given (else -1) becomes the copy itself where it can (TEMPORAL).
COPIAHECHA escribecopia(const PASOCOPIA& paso, const CARPETAPREVIA& previa, COLOCADOR& colocador, bool adelanta,
                        const timespec* tiempos, int cedido, const VOLCADO& vuelcaen, const YAESTA& yaesta)
{
    // In a private folder nothing else is there: the copy is written under its name.
    TEMPORAL temporal =
        previa.privada ? TEMPORAL(previa.fd.get(), paso.archivo, cedido) : TEMPORAL(previa.fd.get(), cedido);
    if (!temporal.abierto())
        return copiafallida(COPIA::sindestino, paso, errno);
    const int fddestino = temporal.descriptor();
    COPIA resultado = temporal.enlazado() ? COPIA::hecha : vuelcaen(fddestino);
    int error = errno;
    if (resultado == COPIA::hecha && yaesta)
        if (std::optional<COPIAHECHA> yaestaba = yaesta(fddestino, lseek(fddestino, 0, SEEK_CUR)))
            return std::move(*yaestaba);
    // Out to the disk beside the copies that follow, not all at the export's end.
    if (resultado == COPIA::hecha && adelanta)
        sync_file_range(fddestino, 0, 0, SYNC_FILE_RANGE_WRITE);
    // A file system that keeps no times still gets a good copy.
    if (resultado == COPIA::hecha && tiempos)
        futimens(fddestino, tiempos);
    if (!temporal.cierra() && resultado == COPIA::hecha) {
        resultado = COPIA::errorescritura;
        error = errno;
    }
    std::string final = temporal.nombre();
    int sinquitar = 0;
    if (resultado == COPIA::hecha && previa.privada) {
        temporal.conserva();
    } else if (resultado == COPIA::hecha) {
        resultado = coloca(temporal, paso, previa, colocador, final, sinquitar);
        error = errno;
    }
    if (resultado != COPIA::hecha)
        return copiafallida(resultado, paso, error);
    // Copied all the same; the name left beside it is said, and the next export removes it.
    std::vector<SUCESO> avisos;
    if (sinquitar != 0)
        avisos.push_back({SUCESO::QUE::noseborra, previa.carpeta + "/" + temporal.nombre(), sinquitar});
    return {COPIA::hecha, previa.carpeta + "/" + final, std::move(avisos), tiempos ? tiempos[1].tv_sec : time(nullptr)};
}

} // namespace

COPIAHECHA copiaimagen(const PASOCOPIA& paso, const CARPETAPREVIA& previa, COLOCADOR& colocador, bool nucleo,
                       bool adelanta, bool* sinnucleo, int cache, bool cede)
{
    const bool encache = cache >= 0 && paso.encache > 0 && paso.encache < paso.origen.size();
    const ORIGENCACHE origen(encache ? cache : AT_FDCWD, paso.origen.c_str() + (encache ? paso.encache : 0), paso.tipo);
    switch (origen.estado) {
    case ORIGENCACHE::ESTADO::abierto:
        break;
    case ORIGENCACHE::ESTADO::noesnormal:
        return copiafallida(COPIA::noesnormal, paso, 0);
    case ORIGENCACHE::ESTADO::demasiado:
        return copiafallida(COPIA::demasiado, paso, 0);
    default:
        return copiafallida(COPIA::sinorigen, paso, 0);
    }
    // The times as they were before this read, as cp -p takes them, unless
    // aMSN noted when the picture came.
    timespec tiempos[2] = {origen.datos.st_atim, origen.datos.st_mtim};
    if (paso.recibida > 0)
        tiempos[0] = tiempos[1] = {paso.recibida, 0};
    COPIAHECHA hecha;
    if (!origen.tuberia()) {
        std::optional<COPIAHECHA> yaestaba = anterior(previa, origen.fd, origen.datos.st_size);
        bool leida = false, rechazado = false;
        MEDIDAS medidas;
        hecha = yaestaba ? std::move(*yaestaba)
                         : escribecopia(paso, previa, colocador, adelanta, tiempos, cede ? origen.fd : -1,
                                        [&](int fddestino) {
                               if (nucleo)
                                   return vuelcanucleo(origen.fd, fddestino, origen.datos.st_size, rechazado);
                               leida = true;
                               return vuelca(origen.fd, fddestino, 0, &medidas);
                           }, nullptr);
        if (sinnucleo)
            *sinnucleo = rechazado;
        hecha.medidas = leida && hecha.copia == COPIA::hecha ? medidas : medidasde(origen.fd);
        return hecha;
    }
    // A pipe is read once, into the temporary file, which is then compared.
    MEDIDAS medidas;
    hecha = escribecopia(paso, previa, colocador, adelanta, tiempos, -1,
                         [&](int fddestino) { return vuelcatuberia(origen.fd, fddestino); },
                         [&](int temporal, off_t tamano) {
                             medidas = medidasde(temporal);
                             return anterior(previa, temporal, tamano);
                         });
    hecha.medidas = medidas;
    return hecha;
}
