/*
 * Reads, writes and compares the one-line record that ties a folder to an address. The lee
 * overloads taking a path or a subfolder end in the one for an open folder, and nombra and valido
 * judge what that one kept. escribe does not look for an earlier record: it fails when the name is
 * taken.
 */
#include "amsn/copias/REGISTROCARPETA.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "amsn/copias/TEMPORAL.h"
#include "amsn/copias/temporales.h"
#include "util/DESCRIPTOR.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

namespace {

// Far more than any address; a larger file is not one of ours.
constexpr long long mayorregistro = 4096;

} // namespace

REGISTROCARPETA REGISTROCARPETA::lee(int carpeta)
{
    REGISTROCARPETA registro;
    const int leido = leepequeno(carpeta, archivo, mayorregistro, registro.contenido);
    registro.estado = leido == 0                              ? ESTADO::leido
                      : leido == ENOENT || leido == ENOTDIR ? ESTADO::falta
                                                            : ESTADO::ilegible;
    if (registro.estado != ESTADO::leido)
        registro.contenido.clear();
    return registro;
}

REGISTROCARPETA REGISTROCARPETA::lee(const std::string& carpeta)
{
    return lee(AT_FDCWD, carpeta);
}

REGISTROCARPETA REGISTROCARPETA::lee(int raiz, const std::string& carpeta)
{
    const DESCRIPTOR fd(openat(raiz, carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valido())
        return lee(fd.get());
    REGISTROCARPETA registro;
    // A link fails with ENOTDIR or ELOOP and counts as no record; any other error, such as EACCES,
    // must not pass for a free folder.
    if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
        registro.estado = ESTADO::ilegible;
    return registro;
}

int REGISTROCARPETA::escribe(int carpeta, const std::string& direccion, COLOCADOR& colocador,
                             std::optional<SUCESO>& sobrante, bool privada)
{
    const std::string linea = direccion + "\n";
    TEMPORAL temporal = privada ? TEMPORAL(carpeta, archivo) : TEMPORAL(carpeta);
    if (!temporal.abierto() || !temporal.escribe(linea.data(), linea.size()))
        return errno;
    int sinquitar = 0;
    // The private file already bears its final name, so it is only closed and kept.
    const bool bien = privada ? temporal.conserva() : temporal.coloca(colocador, archivo, &sinquitar);
    if (!bien)
        return errno;
    if (sinquitar != 0)
        sobrante = SUCESO{SUCESO::QUE::noseborra, temporal.nombre(), sinquitar};
    return 0;
}

bool REGISTROCARPETA::nombra(const std::string& direccion) const
{
    if (estado != ESTADO::leido || contenido.empty() || contenido.back() != '\n')
        return false;
    const std::string_view nombrada(contenido.data(), contenido.size() - 1);
    // The exact match also holds for an address with a newline inside, which valido() rejects.
    return nombrada == direccion || (valido() && plegado(std::string(nombrada)) == plegado(direccion));
}

bool REGISTROCARPETA::valido() const
{
    // The first newline must be the last byte: "a@b\n" has it at 3 of 4 and passes, "a@b" does
    // not.
    return estado == ESTADO::leido && !contenido.empty() && contenido.find('\n') == contenido.size() - 1;
}
