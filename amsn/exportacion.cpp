#include "amsn/exportacion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/config.h"
#include "util/DIRECTORIOS.h"

int porcentaje(int contador, int total)
{
    if (total <= 0)
        return 0;
    const long double cociente = static_cast<long double>(contador) / static_cast<long double>(total);
    return static_cast<int>(cociente * 100);
}

std::string partesegura(std::string usuario)
{
    for (char& c : usuario)
        if (c == '/')
            c = '_';
    if (usuario.empty() || usuario == "." || usuario == "..")
        usuario.insert(0, 1, '_');
    return usuario;
}

std::string raizguardado()
{
    return carpetapersonal() + dirsaves;
}

std::string nombrearchivo(const std::string& usuario, int k)
{
    return usuario + "_" + std::to_string(k) + ".png";
}

namespace {

// A name no picture file can have (they never start with '.') and no other
// running copy can pick.
int abretemporal(const std::string& carpeta, std::string& temporal)
{
    for (int intento = 0; intento < 100; ++intento) {
        temporal = carpeta + "/.retratero-" + std::to_string(getpid()) + "-" + std::to_string(intento) + ".tmp";
        const int fd = open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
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

COPIA vuelca(int origen, int destino)
{
    char bloque[64 * 1024];
    for (;;) {
        const ssize_t leidos = read(origen, bloque, sizeof bloque);
        if (leidos < 0 && errno == EINTR)
            continue;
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

} // namespace

COPIA copiaarchivo(const std::string& origen, const std::string& destino, bool nucleo)
{
    const int fdorigen = open(origen.c_str(), O_RDONLY | O_CLOEXEC);
    if (fdorigen < 0) {
        fprintf(stderr, "No se pudo abrir el origen: %s\n", origen.c_str());
        fflush(stderr);
        return COPIA::sinorigen;
    }
    const size_t barra = destino.rfind('/');
    const std::string carpeta = barra == std::string::npos ? "." : destino.substr(0, barra);
    std::string temporal;
    const int fddestino = abretemporal(carpeta, temporal);
    if (fddestino < 0) {
        fprintf(stderr, "No se pudo crear el destino: %s\n", destino.c_str());
        fflush(stderr);
        close(fdorigen);
        return COPIA::sindestino;
    }
    // The times as they were before this read, as cp -p takes them.
    struct stat fechas;
    const bool confechas = fstat(fdorigen, &fechas) == 0;
    COPIA resultado =
        nucleo && confechas ? vuelcanucleo(fdorigen, fddestino, fechas.st_size) : vuelca(fdorigen, fddestino);
    // A file system that keeps no times still gets a good copy.
    if (resultado == COPIA::hecha && confechas) {
        const timespec tiempos[2] = {fechas.st_atim, fechas.st_mtim};
        futimens(fddestino, tiempos);
    }
    if (close(fddestino) != 0 && resultado == COPIA::hecha)
        resultado = COPIA::errorescritura;
    close(fdorigen);
    if (resultado == COPIA::hecha && rename(temporal.c_str(), destino.c_str()) != 0)
        resultado = COPIA::errorescritura;
    if (resultado != COPIA::hecha) {
        unlink(temporal.c_str());
        fputs(resultado == COPIA::errorlectura ? "Error al leer el origen.\n" : "Error al escribir el destino.\n",
              stderr);
    }
    return resultado;
}
