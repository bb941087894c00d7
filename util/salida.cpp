/*
 * Keeps the errno of the first failed flush, because ferror later tells only that writing failed,
 * not why.
 */
#include "util/salida.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    if (!ferror(stdout))
        return true;
    fprintf(stderr, "retratero: no se pudo escribir la salida: %s\n", strerror(motivo != 0 ? motivo : EIO));
    return false;
}
