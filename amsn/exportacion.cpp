#include "amsn/exportacion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include "app/config.h"
#include "util/DIRECTORIOS.h"
#include "util/ENPARALELO.h"
#include "util/interrupcion.h"

int porcentaje(int contador, int total)
{
    if (total <= 0)
        return 0;
    const long double cociente = static_cast<long double>(contador) / static_cast<long double>(total);
    return static_cast<int>(cociente * 100);
}

std::string raizguardado()
{
    return carpetapersonal() + dirsaves;
}

// A name no picture file can have (they never start with '.') and no other
// running copy can pick. The handlers of an interrupting signal know it before
// it exists.
int abretemporal(const std::string& carpeta, std::string& temporal)
{
    for (int intento = 0; intento < 100; ++intento) {
        temporal = carpeta + "/" + nombretemporal(getpid(), intento);
        if (!anunciatemporal(temporal)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        if (fd >= 0)
            creadotemporal();
        else
            olvidatemporal();
        if (fd >= 0 || error != EEXIST) {
            errno = error;
            return fd;
        }
    }
    return -1;
}

bool escribetodo(int fd, const char* datos, size_t largo)
{
    while (largo > 0) {
        const ssize_t escritos = write(fd, datos, largo);
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0)
            return false;
        datos += escritos;
        largo -= static_cast<size_t>(escritos);
    }
    return true;
}

// Where the file system cannot say so, a link that fails on a taken name, then
// the temporary's removal.
bool colocasinreemplazar(const std::string& temporal, const std::string& destino)
{
    if (renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (link(temporal.c_str(), destino.c_str()) != 0)
        return false;
    unlink(temporal.c_str());
    return true;
}

std::string motivo(int error)
{
    const char* texto = strerrordesc_np(error);
    return texto ? texto : "Unknown error " + std::to_string(error);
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

constexpr size_t largobloque = 64 * 1024;

COPIA vuelca(int origen, int destino)
{
    char bloque[largobloque];
    for (;;) {
        const ssize_t leidos = leebloque(origen, bloque, sizeof bloque);
        if (leidos < 0)
            return COPIA::errorlectura;
        if (leidos == 0)
            return COPIA::hecha;
        if (!escribetodo(destino, bloque, static_cast<size_t>(leidos)))
            return COPIA::errorescritura;
    }
}

// The kernel copies, or shares the blocks where the file system can, as cp does.
// Where it cannot (another file system, an old kernel), or fails midway, the
// read/write loop goes on from where it stopped, and tells which side failed.
COPIA vuelcanucleo(int origen, int destino, off_t tamano)
{
    off_t copiados = 0;
    for (;;) {
        const ssize_t n = copy_file_range(origen, nullptr, destino, nullptr, size_t{1} << 30, 0);
        if (n > 0) {
            copiados += n;
        } else if (n == 0 && (copiados > 0 || tamano == 0)) {
            return COPIA::hecha;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return vuelca(origen, destino);
        }
    }
}

bool leetodo(int fd, std::string& bytes)
{
    char bloque[largobloque];
    for (;;) {
        const ssize_t leidos = leebloque(fd, bloque, sizeof bloque);
        if (leidos <= 0)
            return leidos == 0;
        bytes.append(bloque, static_cast<size_t>(leidos));
    }
}

// An earlier copy is only read to be compared: its access time stays where
// the system allows.
int abreparacomparar(const std::string& ruta)
{
    const int fd = open(ruta.c_str(), O_RDONLY | O_NOATIME | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != EPERM)
        return fd;
    return open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// Also the date the file carries, when it holds them.
bool mismosbytes(const std::string& ruta, const std::string& bytes, time_t& fecha)
{
    const int fd = abreparacomparar(ruta);
    if (fd < 0)
        return false;
    struct stat datos {};
    fstat(fd, &datos);
    fecha = datos.st_mtime;
    char bloque[largobloque];
    size_t comparados = 0;
    bool iguales = true;
    for (;;) {
        const ssize_t leidos = leebloque(fd, bloque, sizeof bloque);
        if (leidos <= 0) {
            iguales = leidos == 0 && comparados == bytes.size();
            break;
        }
        const size_t n = static_cast<size_t>(leidos);
        if (n > bytes.size() - comparados || bytes.compare(comparados, n, bloque, n) != 0) {
            iguales = false;
            break;
        }
        comparados += n;
    }
    close(fd);
    return iguales;
}

// The earlier file with the picture's bytes, in the folder's order of
// preference, when there is one.
std::optional<COPIAHECHA> anterior(const CARPETAPREVIA& previa, const std::string& bytes)
{
    for (const CARPETAPREVIA::ARCHIVO& archivo : previa.archivos) {
        if (archivo.tamano != static_cast<off_t>(bytes.size()))
            continue;
        const std::string ruta = previa.carpeta + "/" + archivo.nombre;
        if (time_t fecha = 0; mismosbytes(ruta, bytes, fecha))
            return COPIAHECHA{COPIA::yaestaba, ruta, {}, fecha};
    }
    return std::nullopt;
}

bool puedeestar(const CARPETAPREVIA& previa, const struct stat& origen, bool conorigen)
{
    if (!conorigen || !S_ISREG(origen.st_mode))
        return !previa.archivos.empty();
    for (const CARPETAPREVIA::ARCHIVO& archivo : previa.archivos)
        if (archivo.tamano == origen.st_size)
            return true;
    return false;
}

// The planned name when it is free, else the next number of the folder's
// numbering as the folder stands then.
COPIA coloca(const std::string& temporal, const PASOCOPIA& paso, const CARPETAPREVIA& previa, std::string& final)
{
    final = paso.destino;
    for (int probado = previa.numeroplaneado(paso.archivo);;) {
        if (colocasinreemplazar(temporal, final))
            return COPIA::hecha;
        if (errno != EEXIST || probado == INT_MAX)
            return COPIA::errorescritura;
        // A folder that cannot be listed still moves on, one number at a time.
        probado = std::max(previa.siguientenumero(), probado + 1);
        if (probado < 0)
            return COPIA::errorescritura;
        final = previa.carpeta + "/" + CARPETAPREVIA::numerado(previa.nombre, probado);
    }
}

using VOLCADO = std::function<COPIA(int destino)>;

const char mensajelectura[] = "Error al leer el origen.\n";

// Writes a new copy through a temporary file and puts it in place.
COPIAHECHA escribecopia(const PASOCOPIA& paso, const CARPETAPREVIA& previa, const timespec* tiempos,
                        const VOLCADO& vuelcaen)
{
    // The owner's folders, "<address> (mis imágenes)/<source>", are made only
    // when a copy is written there.
    if (!previa.hecha) {
        mkdir(previa.carpeta.substr(0, previa.carpeta.rfind('/')).c_str(), 0777);
        mkdir(previa.carpeta.c_str(), 0777);
    }
    std::string temporal;
    const int fddestino = abretemporal(previa.carpeta, temporal);
    if (fddestino < 0)
        return {COPIA::sindestino, {}, "No se pudo crear el destino: " + paso.destino + "\n"};
    COPIA resultado = vuelcaen(fddestino);
    // The disk starts writing it now, beside the copies that follow, instead
    // of all at once when the export writes everything out at its end. That
    // work is done on this processor: with one, it is left to the system's.
    if (resultado == COPIA::hecha && otroprocesador())
        sync_file_range(fddestino, 0, 0, SYNC_FILE_RANGE_WRITE);
    // A file system that keeps no times still gets a good copy.
    if (resultado == COPIA::hecha && tiempos)
        futimens(fddestino, tiempos);
    if (close(fddestino) != 0 && resultado == COPIA::hecha)
        resultado = COPIA::errorescritura;
    std::string final;
    if (resultado == COPIA::hecha)
        resultado = coloca(temporal, paso, previa, final);
    if (resultado != COPIA::hecha) {
        unlink(temporal.c_str());
        olvidatemporal();
        return {resultado, {}, resultado == COPIA::errorlectura ? mensajelectura : "Error al escribir el destino.\n"};
    }
    olvidatemporal();
    return {COPIA::hecha, final, {}, tiempos ? tiempos[1].tv_sec : time(nullptr)};
}

} // namespace

COPIAHECHA copiaimagen(const PASOCOPIA& paso, const CARPETAPREVIA& previa, bool nucleo)
{
    const int fdorigen = open(paso.origen.c_str(), O_RDONLY | O_CLOEXEC);
    if (fdorigen < 0) {
        return {COPIA::sinorigen, {}, "No se pudo abrir el origen: " + paso.origen + "\n"};
    }
    // The times as they were before this read, as cp -p takes them, unless
    // aMSN noted when the picture came.
    struct stat datos {};
    const bool condatos = fstat(fdorigen, &datos) == 0;
    timespec tiempos[2] = {datos.st_atim, datos.st_mtim};
    if (paso.recibida > 0)
        tiempos[0] = tiempos[1] = {paso.recibida, 0};
    const timespec* fechas = condatos || paso.recibida > 0 ? tiempos : nullptr;
    COPIAHECHA hecha;
    if (!puedeestar(previa, datos, condatos)) {
        hecha = escribecopia(paso, previa, fechas, [&](int fddestino) {
            return nucleo && condatos ? vuelcanucleo(fdorigen, fddestino, datos.st_size) : vuelca(fdorigen, fddestino);
        });
    } else if (std::string bytes; !leetodo(fdorigen, bytes)) {
        hecha = {COPIA::errorlectura, {}, mensajelectura};
    } else if (std::optional<COPIAHECHA> yaestaba = anterior(previa, bytes)) {
        hecha = std::move(*yaestaba);
    } else {
        hecha = escribecopia(paso, previa, fechas, [&](int fddestino) {
            return escribetodo(fddestino, bytes.data(), bytes.size()) ? COPIA::hecha : COPIA::errorescritura;
        });
    }
    close(fdorigen);
    return hecha;
}
