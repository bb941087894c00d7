/*
 * Extracts the address through a small buffered byte reader; a failed read ends the text just as
 * the end of the file does, and only fallo tells them apart.
 */
#include "amsn/metadatos.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::string leedireccion(int descriptor, bool& fallo)
{
    fallo = false;
    unsigned char bloque[512];
    ssize_t leidos = 0, usado = 0;
    auto siguiente = [&]() -> int {
        if (usado == leidos) {
            do
                leidos = read(descriptor, bloque, sizeof bloque);
            while (leidos < 0 && errno == EINTR);
            usado = 0;
            if (leidos <= 0) {
                fallo = fallo || leidos < 0;
                // Equal to usado again, so a further call would read instead of indexing the
                // block.
                leidos = 0;
                return EOF;
            }
        }
        return bloque[usado++];
    };

    int c;
    do
        c = siguiente();
    while (c != EOF && c != '\n');

    std::string direccion;
    if (c == EOF)
        return direccion;
    while ((c = siguiente()) != EOF && c != '\n' && c != '\0')
        if (direccion.size() < largodireccion)
            direccion.push_back(static_cast<char>(c));
    return direccion;
}
