/*
 * Keeps the errno of the first failed flush of standard output for the error message at the end.
 */
#include "terminal/salida.h"

#include <cerrno>
#include <cstdio>

#include "catalogo/CATALOGO.h"
#include "catalogo/idioma.h"

namespace {

int motivo = 0;

} // namespace

void vaciasalida()
{
    if (fflush(stdout) != 0 && motivo == 0)
        motivo = errno;
}

bool cierrasalida()
{
    vaciasalida();
    // The stream's error flag also remembers writes that failed outside vaciasalida; motivo can
    // then still be 0, and EIO is reported.
    if (!ferror(stdout))
        return true;
    fprintf(stderr, _("retratero: no se pudo escribir la salida: %s"), CATALOGO::motivo(motivo != 0 ? motivo : EIO).c_str());
    fputc('\n', stderr);
    return false;
}
