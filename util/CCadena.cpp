/*
 * Copies a C string, then measures the copy; null gives length 0.
 */
#include "util/CCadena.h"

#include <cstring>

#include "util/textos.h"

CCadena::CCadena(const char* origen)
{
    texto[0] = '\0';
    if (origen)
        copiatexto(texto, origen);
    longitud = static_cast<unsigned>(strlen(texto));
}
