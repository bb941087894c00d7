// Where every picture of the index is copied to. It is decided over the whole
// index at once, so that contacts sharing a user part (ana@hotmail.com and
// ana@hotmail.es) never write over each other's copies.
#pragma once

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "amsn/CACHEAMSN.h"
#include "amsn/CLista.h"

// One picture to copy: the cached file and the copy's path and file name.
struct PASOCOPIA {
    std::string origen;
    std::string destino;
    std::string archivo;
    time_t recibida = 0; // when aMSN received it, by its metadata; 0 when that does not say

    bool operator==(const PASOCOPIA&) const = default;
};

// A user part that stays one folder below the save root: '/' becomes '_', and an
// empty, "." or ".." part gets a leading '_'.
std::string partesegura(std::string usuario);

class PLANEXPORTACION {
public:
    // raiz is the save root, ending in '/'.
    PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz);

    // The contact's folder: its user part made safe, or its whole address made
    // safe when another contact of the index has the same user part.
    std::string carpeta(const CNodo& contacto) const;
    // The name its folder and pictures are named after.
    const std::string& nombre(const CNodo& contacto) const;
    // The contact's pictures in order: <name>/<name>_<n>.png.
    std::vector<PASOCOPIA> pasos(const CNodo& contacto) const;

private:
    struct DESTINO {
        std::string nombre;
        // Where the contact's numbering starts: 0, unless crafted addresses make
        // even whole addresses share a folder, where the numbers then run on.
        int primero;
    };
    std::unordered_map<const CNodo*, DESTINO> destinos;
    const CACHEAMSN& cache;
    std::string raiz;
};
