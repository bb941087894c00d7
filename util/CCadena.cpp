/*
 * Fills and assigns the text through copiatexto's bounded copy.
 */
#include "util/CCadena.h"

#include <cstdio>
#include <cstring>

#include "util/textos.h"

CCadena::CCadena(const char* origen)
{
    texto[0] = '\0';
    if (origen)
        copiatexto(texto, origen);
    // Measured after the copy: 1500 characters offered give 999.
    longitud = static_cast<unsigned>(strlen(texto));
}

CCadena& CCadena::operator=(const CCadena& otra)
{
    printf("Operador igual Ccadena\n");
    longitud = otra.longitud;
    printf("Strcp\n");
    // Copying a buffer onto itself would overlap in memcpy.
    if (this != &otra)
        copiatexto(texto, otra.texto);
    printf("Return \n");
    return *this;
}
