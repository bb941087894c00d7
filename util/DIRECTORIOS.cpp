#include "util/DIRECTORIOS.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "util/DESCRIPTOR.h"
#include "util/ENPARALELO.h"

std::string carpetapersonal()
{
    // An empty HOME names no folder: the copies would land at the root.
    if (const char* home = getenv("HOME"); home && *home)
        return home;
    if (const passwd* usuario = getpwuid(getuid()); usuario && usuario->pw_dir)
        return usuario->pw_dir;
    return "";
}

bool espuntoopuntos(const std::string& nombre)
{
    return nombre == "." || nombre == "..";
}

namespace {

// The folder `ruta` of `carpeta` listed as scandir with alphasort lists it, but
// its names read into one buffer first: no allocation of its own for each entry.
int lista(int carpeta, const char* ruta, std::vector<std::string>& nombres, std::vector<unsigned char>& tipos)
{
    nombres.clear();
    tipos.clear();
    const int fd = openat(carpeta, ruta, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    DIR* const listado = fdopendir(fd);
    if (!listado) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    struct ENTRADA {
        size_t desde; // in `todos`, ended by a NUL
        unsigned char tipo;
    };
    std::string todos;
    std::vector<ENTRADA> entradas;
    // The folder's size is about its names' on most file systems: the buffer
    // grows a few times at most.
    if (struct stat datos; fstat(fd, &datos) == 0 && datos.st_size > 0)
        todos.reserve(static_cast<size_t>(std::min<off_t>(datos.st_size, 1 << 26)));
    errno = 0;
    for (const dirent* entrada; (entrada = readdir(listado)) != nullptr; errno = 0) {
        entradas.push_back({todos.size(), entrada->d_type});
        todos.append(entrada->d_name, strlen(entrada->d_name) + 1);
    }
    const int error = errno;
    closedir(listado);
    if (error != 0) {
        errno = error;
        return -1;
    }
    // Offsets, not pointers: the buffer moved as it grew. Byte order, which
    // alphasort gives in the C locale the program runs in, whatever locale a
    // front end takes for its texts; in a merge as glibc's qsort does: fewer
    // comparisons.
    const char* const base = todos.data();
    std::stable_sort(entradas.begin(), entradas.end(), [base](const ENTRADA& a, const ENTRADA& b) {
        return strcmp(base + a.desde, base + b.desde) < 0;
    });
    nombres.reserve(entradas.size());
    tipos.reserve(entradas.size());
    for (const ENTRADA& entrada : entradas) {
        nombres.emplace_back(base + entrada.desde);
        tipos.push_back(entrada.tipo);
    }
    return static_cast<int>(entradas.size());
}

} // namespace

int listacarpeta(const char* ruta, std::vector<std::string>& nombres, std::vector<unsigned char>& tipos)
{
    return lista(AT_FDCWD, ruta, nombres, tipos);
}

int listacarpeta(int carpeta, std::vector<std::string>& nombres, std::vector<unsigned char>& tipos)
{
    return lista(carpeta, ".", nombres, tipos);
}

bool escarpeta(const std::string& carpeta, const std::string& nombre, unsigned char tipo)
{
    // Only an unknown type costs an lstat. A link is reported as DT_LNK, so it gives false here
    // too.
    if (tipo != DT_UNKNOWN)
        return tipo == DT_DIR;
    struct stat datos;
    return lstat((carpeta + nombre).c_str(), &datos) == 0 && S_ISDIR(datos.st_mode);
}

bool apuntaacarpeta(const std::string& ruta)
{
    // stat follows links, unlike lstat above; a dangling link fails and gives false.
    struct stat datos;
    return stat(ruta.c_str(), &datos) == 0 && S_ISDIR(datos.st_mode);
}

namespace {

// What keeps a file from being read as a small one: 0 when nothing does.
int noespequeno(const struct stat& datos, long long tope)
{
    if (S_ISDIR(datos.st_mode))
        return EISDIR;
    if (!S_ISREG(datos.st_mode))
        return noesregular;
    return datos.st_size > tope ? EFBIG : 0;
}

} // namespace

int abrepequeno(const std::string& ruta, long long tope, int& error, unsigned char tipo)
{
    return abrepequeno(AT_FDCWD, ruta, tope, error, tipo);
}

int abrepequeno(int carpeta, const std::string& ruta, long long tope, int& error, unsigned char tipo)
{
    // Opening a device may already do something there, even without waiting:
    // unless the listing says it is a regular file, it is looked at first.
    struct stat datos {};
    if (tipo != DT_REG) {
        if (fstatat(carpeta, ruta.c_str(), &datos, AT_SYMLINK_NOFOLLOW) != 0) {
            error = errno;
            return -1;
        }
        if ((error = noespequeno(datos, tope)) != 0)
            return -1;
    }
    const int fd = openat(carpeta, ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A link put in its place meanwhile.
        error = errno == ELOOP ? noesregular : errno;
        return -1;
    }
    // Whatever else took its place meanwhile is not read either.
    error = fstat(fd, &datos) != 0 ? errno : noespequeno(datos, tope);
    if (error != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int leepequeno(const std::string& ruta, long long tope, std::string& bytes)
{
    return leepequeno(AT_FDCWD, ruta, tope, bytes);
}

int leepequeno(int carpeta, const std::string& ruta, long long tope, std::string& bytes)
{
    bytes.clear();
    return leepequeno(carpeta, ruta, tope, [&](std::string_view trozo) { bytes.append(trozo); });
}

int leepequeno(const std::string& ruta, long long tope, const std::function<void(std::string_view)>& trozo)
{
    return leepequeno(AT_FDCWD, ruta, tope, trozo);
}

int leepequeno(int carpeta, const std::string& ruta, long long tope, const std::function<void(std::string_view)>& trozo)
{
    int error = 0;
    const int fd = abrepequeno(carpeta, ruta, tope, error);
    if (fd < 0)
        return error;
    char bloque[65536];
    long long leidos = 0;
    for (ssize_t leido; error == 0 && (leido = read(fd, bloque, sizeof bloque)) != 0;) {
        if (leido < 0 && errno != EINTR) {
            error = errno;
        } else if (leido > 0) {
            leidos += leido;
            // It may have grown since it was measured.
            if (leidos > tope)
                error = EFBIG;
            else
                trozo(std::string_view(bloque, static_cast<size_t>(leido)));
        }
    }
    close(fd);
    return error;
}

namespace {

// The folder `ruta` ('/' between its parts) below the open folder `raiz`,
// each part opened from the one before, never through a link.
DESCRIPTOR abrebajo(int raiz, std::string_view ruta)
{
    DESCRIPTOR actual(fcntl(raiz, F_DUPFD_CLOEXEC, 0));
    for (const std::string_view parte : partesruta(ruta)) {
        if (!actual.valido())
            break;
        actual = DESCRIPTOR(
            openat(actual.get(), std::string(parte).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return actual;
}

// What one folder holds: its folders, by their paths below the one emptied,
// and the names of everything else.
struct CONTENIDO {
    std::vector<std::string> carpetas;
    std::vector<std::string> otros;
};

CONTENIDO contenido(int raiz, const std::string& ruta)
{
    CONTENIDO hallado;
    const DESCRIPTOR fd = abrebajo(raiz, ruta);
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    if (!fd.valido() || listacarpeta(fd.get(), nombres, tipos) < 0)
        return hallado;
    for (size_t i = 0; i < nombres.size(); ++i) {
        if (espuntoopuntos(nombres[i]))
            continue;
        struct stat datos {};
        const bool escarpeta = tipos[i] == DT_DIR || (tipos[i] == DT_UNKNOWN &&
                                                      fstatat(fd.get(), nombres[i].c_str(), &datos,
                                                              AT_SYMLINK_NOFOLLOW) == 0 &&
                                                      S_ISDIR(datos.st_mode));
        if (escarpeta)
            hallado.carpetas.push_back(ruta.empty() ? nombres[i] : ruta + "/" + nombres[i]);
        else
            hallado.otros.push_back(std::move(nombres[i]));
    }
    return hallado;
}

// Everything in the open folder `carpeta`, never following a link: a link is
// removed as itself. A level of folders at a time, and the files of a level
// removed side by side: a file's removal waits on the disk's journal, and a
// profile's tens of thousands of them, one after another, add up to seconds.
void vacia(int carpeta)
{
    // Each file a thread takes is one of a few of one folder: opened once for them.
    constexpr size_t porturno = 16;
    std::vector<std::vector<std::string>> niveles{{""}};
    for (;;) {
        const std::vector<std::string>& nivel = niveles.back();
        std::vector<CONTENIDO> contenidos(nivel.size());
        enparalelo(nivel.size(), trabajadores(), [&](size_t k) { contenidos[k] = contenido(carpeta, nivel[k]); });
        std::vector<std::pair<size_t, size_t>> turnos; // folder, first of its files
        std::vector<std::string> siguiente;
        for (size_t k = 0; k < contenidos.size(); ++k) {
            for (size_t desde = 0; desde < contenidos[k].otros.size(); desde += porturno)
                turnos.emplace_back(k, desde);
            std::move(contenidos[k].carpetas.begin(), contenidos[k].carpetas.end(), std::back_inserter(siguiente));
        }
        enparalelo(turnos.size(), trabajadores(), [&](size_t t) {
            const auto [k, desde] = turnos[t];
            const std::vector<std::string>& otros = contenidos[k].otros;
            if (const DESCRIPTOR fd = abrebajo(carpeta, nivel[k]); fd.valido())
                for (size_t i = desde; i < std::min(otros.size(), desde + porturno); ++i)
                    unlinkat(fd.get(), otros[i].c_str(), 0);
        });
        if (siguiente.empty())
            break;
        niveles.push_back(std::move(siguiente));
    }
    // The folders, empty now, from the deepest up.
    for (size_t n = niveles.size(); n-- > 1;) {
        const std::vector<std::string>& nivel = niveles[n];
        enparalelo(nivel.size(), trabajadores(), [&](size_t k) {
            const size_t barra = nivel[k].rfind('/');
            const std::string_view padre = barra == std::string::npos ? "" : std::string_view(nivel[k]).substr(0, barra);
            if (const DESCRIPTOR fd = abrebajo(carpeta, padre); fd.valido())
                unlinkat(fd.get(), nivel[k].c_str() + (barra == std::string::npos ? 0 : barra + 1), AT_REMOVEDIR);
        });
    }
}

} // namespace

bool borracarpeta(int raiz, const std::string& nombre)
{
    const DESCRIPTOR fd(openat(raiz, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valido())
        vacia(fd.get());
    return unlinkat(raiz, nombre.c_str(), AT_REMOVEDIR) == 0;
}

bool discoagotado(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EROFS;
}

bool escribetodo(int fd, const char* datos, size_t largo, off_t donde)
{
    while (largo > 0) {
        const ssize_t escritos = donde < 0 ? write(fd, datos, largo) : pwrite(fd, datos, largo, donde);
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0) {
            if (escritos == 0)
                errno = EIO;
            return false;
        }
        datos += escritos;
        largo -= static_cast<size_t>(escritos);
        if (donde >= 0)
            donde += escritos;
    }
    return true;
}

void DIRECTORIOS::vacia()
{
    nentradas = -1;
    error = 0;
    larga.clear();
    entradas.clear();
    tipos.clear();
}

void DIRECTORIOS::copiahome(char* destino, size_t capacidad, AVISOS& avisos)
{
    const std::string home = carpetapersonal();
    if (!copiatexto(destino, capacidad, home.c_str())) {
        avisos.aviso({SUCESO::QUE::casalarga, home});
        destino[0] = '\0';
    }
}

void DIRECTORIOS::HOME()
{
    // fijaruta accepts an empty path, but it names no folder, so it counts as a failed listing.
    if (fijaruta(carpetapersonal().c_str()) && ruta[0] != '\0')
        listar();
    else
        nentradas = -1;
}

bool DIRECTORIOS::fijaruta(const char* nueva)
{
    if (copiatexto(ruta, nueva)) {
        larga.clear();
        return true;
    }
    ruta[0] = '\0';
    vacia();
    larga = nueva;
    return false;
}

void DIRECTORIOS::listar()
{
    nentradas = listacarpeta(ruta, entradas, tipos);
    error = nentradas < 0 ? errno : 0;
}

void DIRECTORIOS::listarconbarra()
{
    listar();
    if (!concatena(ruta, "/")) {
        vacia();
        larga = ruta;
    }
}

void preparadirectorio(DIRECTORIOS& trabajo, AVISOS& avisos)
{
    if (!getcwd(trabajo.ruta, sizeof trabajo.ruta)) {
        avisos.aviso({SUCESO::QUE::sincwd});
        copiatexto(trabajo.ruta, "/");
    }
    trabajo.listar();
    trabajo.HOME(trabajo.home, avisos);
}
