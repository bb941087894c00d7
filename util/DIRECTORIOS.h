// The shared folder listing: the folder listed last and its entries in byte order.
#pragma once

#include <string>
#include <vector>

#include "util/textos.h"

// The user's home folder: HOME, or the password-database entry when HOME is not
// set; empty when there is neither.
std::string carpetapersonal();

// "." and ".." are recognised by name: a name sorting before "." must not hide them.
bool espuntoopuntos(const std::string& nombre);

class DIRECTORIOS {
public:
    char ruta[4096] = "";
    int nentradas = -1; // -1 after a failed listing
    std::vector<std::string> entradas;
    char home[1000] = "";

    constexpr DIRECTORIOS() = default;

    // Copies the home folder into destino; an empty text (and a message) when it
    // does not fit, so a cut path is never used.
    template <size_t N>
    void HOME(char (&destino)[N])
    {
        copiahome(destino, N);
    }
    // Makes the home folder the listed folder and lists it.
    void HOME();

    void listar();
    // listar, then one "/" more on ruta, whatever the outcome.
    void listarconbarra();
    // Sets ruta; a path that does not fit is refused and leaves a failed listing.
    bool fijaruta(const char* nueva);

private:
    void copiahome(char* destino, size_t capacidad);
};

extern constinit DIRECTORIOS dir;

// What runs before main: the working folder becomes the listed folder and the
// home folder is recorded.
void preparadirectorio();
