/*
 * Opens or makes a folder of the save tree and takes stock of it through its descriptor. abre
 * walks down to the folder and hands it to lee, unless it has just been made; lee clears
 * leftovers, reads the record and sorts the regular files. The names of temporary files and of
 * numbered pictures are both read with decimal, whose strictness gives each number a single
 * spelling.
 */
#include "amsn/copias/CARPETAPREVIA.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "amsn/copias/temporales.h"
#include "util/DIRECTORIOS.h"

namespace {

// A decimal number as this program writes it: digits only, no leading zero,
// no more than tope; else -1.
long long decimal(const std::string& texto, size_t desde, size_t hasta, long long tope)
{
    // Reads from desde up to, not including, hasta: "0" is 0, while "07" and an empty range give
    // -1.
    if (hasta <= desde || (texto[desde] == '0' && hasta - desde > 1))
        return -1;
    long long valor = 0;
    for (size_t i = desde; i < hasta; ++i) {
        if (texto[i] < '0' || texto[i] > '9')
            return -1;
        valor = valor * 10 + (texto[i] - '0');
        // Checked at each digit, so with a tope of INT_MAX the next multiplication cannot overflow
        // a long long.
        if (valor > tope)
            return -1;
    }
    return valor;
}

std::vector<std::string> entradas(int carpeta)
{
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    listacarpeta(carpeta, nombres, tipos);
    return nombres;
}

} // namespace

pid_t duenotemporal(const std::string& entrada)
{
    if (!estemporal(entrada))
        return -1;
    // Between the prefix and the suffix stand the process, a dash and a second number, which is
    // checked but not returned: 12-3 gives 12, while 12-, 12-03 and 0-3 give -1. A dash that falls
    // inside the suffix is refused first, so the range passed to decimal is never reversed.
    const size_t guion = entrada.find('-', principiotemporal.size());
    if (guion == std::string::npos || guion + finaltemporal.size() >= entrada.size() ||
        decimal(entrada, guion + 1, entrada.size() - finaltemporal.size(), INT_MAX) < 0)
        return -1;
    const long long pid = decimal(entrada, principiotemporal.size(), guion, INT_MAX);
    return pid > 0 ? static_cast<pid_t>(pid) : -1;
}

bool estemporal(const std::string& entrada)
{
    return entrada.starts_with(principiotemporal) && entrada.ends_with(finaltemporal);
}

bool abandonado(const std::string& entrada)
{
    return duenotemporal(entrada) > 0;
}

// The names are listed before any is removed. Linux answers EISDIR when unlinkat meets a folder,
// which tells the two kinds apart without a stat.
void borraabandonados(int carpeta)
{
    // A private folder too: a new contact folder that was being filled.
    for (const std::string& entrada : entradas(carpeta))
        if (abandonado(entrada) && unlinkat(carpeta, entrada.c_str(), 0) != 0 && errno == EISDIR)
            borracarpeta(carpeta, entrada);
}

CARPETAPREVIA::CARPETAPREVIA(DESCRIPTOR fd, std::string carpeta, std::string nombre)
    : carpeta(std::move(carpeta)), nombre(std::move(nombre)), fd(std::move(fd))
{
}

CARPETAPREVIA CARPETAPREVIA::lee(std::string carpeta, std::string nombre)
{
    DESCRIPTOR fd(open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valido())
        return CARPETAPREVIA(std::move(fd), std::move(carpeta), std::move(nombre));
    return lee(std::move(fd), std::move(carpeta), std::move(nombre));
}

CARPETAPREVIA CARPETAPREVIA::abre(int raiz, const std::string& relativa, std::string carpeta, std::string nombre,
                                  int& error)
{
    error = 0;
    // A path from the root starts there.
    DESCRIPTOR abierta(relativa.starts_with('/') ? open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    bool nueva = false;
    // For a/b, a is made and opened in raiz, then b in a. An empty part, as a final '/' would
    // give, fails with ENOENT.
    for (size_t desde = relativa.starts_with('/') ? 1 : 0; desde <= relativa.size();) {
        const size_t barra = std::min(relativa.find('/', desde), relativa.size());
        const std::string parte = relativa.substr(desde, barra - desde);
        const int dentro = abierta.valido() ? abierta.get() : raiz;
        // Making it first and accepting EEXIST leaves no gap between a check and the making. After
        // the loop, nueva speaks of the last part alone: a folder made just now has nothing to
        // read.
        nueva = mkdirat(dentro, parte.c_str(), 0777) == 0;
        if (!nueva && errno != EEXIST) {
            error = errno;
            break;
        }
        DESCRIPTOR siguiente(openat(dentro, parte.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!siguiente.valido()) {
            error = errno;
            break;
        }
        abierta = std::move(siguiente);
        desde = barra + 1;
    }
    if (error != 0)
        return CARPETAPREVIA(DESCRIPTOR(), std::move(carpeta), std::move(nombre));
    if (nueva)
        return CARPETAPREVIA(std::move(abierta), std::move(carpeta), std::move(nombre));
    return lee(std::move(abierta), std::move(carpeta), std::move(nombre));
}

CARPETAPREVIA CARPETAPREVIA::lee(DESCRIPTOR fd, std::string carpeta, std::string nombre)
{
    CARPETAPREVIA previa(std::move(fd), std::move(carpeta), std::move(nombre));
    // Taken from previa, since the parameter fd has been moved from.
    const int abierta = previa.fd.get();
    struct NUMERADO {
        int k;
        ARCHIVO archivo;
    };
    std::vector<NUMERADO> numerados;
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    if (listacarpeta(abierta, nombres, tipos) < 0) {
        previa.ilegible = errno;
        return previa;
    }
    for (const std::string& entrada : nombres) {
        if (espuntoopuntos(entrada))
            continue;
        // A name of this form that is not well made is neither removed nor listed as a picture.
        if (estemporal(entrada)) {
            if (abandonado(entrada))
                unlinkat(abierta, entrada.c_str(), 0);
            continue;
        }
        if (entrada == REGISTROCARPETA::archivo) {
            previa.registro = REGISTROCARPETA::lee(abierta);
            continue;
        }
        struct stat datos;
        // Without following links, a link is not a regular file and is left out, as is an entry
        // gone since the listing.
        if (fstatat(abierta, entrada.c_str(), &datos, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(datos.st_mode))
            continue;
        numerados.push_back({previa.numero(entrada), {entrada, datos.st_size}});
    }
    // Entries come in byte order; the numbered ones go first, by number.
    std::stable_sort(numerados.begin(), numerados.end(), [](const NUMERADO& a, const NUMERADO& b) {
        // Entries without a number all hold -1 and compare equal, so the stable sort keeps their
        // order. For ana: ana.png, ana_10.png, ana_2.png becomes ana_2.png, ana_10.png, ana.png.
        if ((a.k >= 0) != (b.k >= 0))
            return a.k >= 0;
        return a.k < b.k;
    });
    for (NUMERADO& numerado : numerados)
        previa.archivos.push_back(std::move(numerado.archivo));
    return previa;
}

std::string CARPETAPREVIA::numerado(const std::string& nombre, int k)
{
    return nombre + "_" + std::to_string(k) + ".png";
}

int CARPETAPREVIA::numeroplaneado(const std::string& archivo) const
{
    return archivo == nombre + ".png" ? 0 : numero(archivo);
}

int CARPETAPREVIA::numero(const std::string& entrada) const
{
    const std::string principio = nombre + "_", final = ".png";
    // At least one character must stand between prefix and suffix, so ana_.png gives -1.
    if (entrada.size() <= principio.size() + final.size() || !entrada.starts_with(principio) ||
        !entrada.ends_with(final))
        return -1;
    return static_cast<int>(decimal(entrada, principio.size(), entrada.size() - final.size(), INT_MAX));
}

// Lists the folder afresh, not archivos, which lacks what was copied since. Links and folders
// count too, as their names are taken. Gaps are not filled: 0, 1 and 5 give 6, and no numbered
// entry gives 0.
int CARPETAPREVIA::siguientenumero() const
{
    int mayor = -1;
    for (const std::string& entrada : entradas(fd.get()))
        mayor = std::max(mayor, numero(entrada));
    return mayor == INT_MAX ? -1 : mayor + 1;
}
