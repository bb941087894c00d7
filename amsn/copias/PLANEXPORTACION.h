// Where every picture of the index is copied to. It is decided over the whole
// index at once and the records of the folders already in the save tree, so
// that a folder is one person's: contacts sharing a user part
// (ana@hotmail.com and ana@hotmail.es) never write into each other's folders,
// in this export or in any other.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "amsn/indice/CACHEAMSN.h"
#include "amsn/indice/CLista.h"
#include "amsn/copias/REGISTROCARPETA.h"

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
    // The record of a folder below the save root, given its path.
    using REGISTROS = std::function<REGISTROCARPETA(const std::string& carpeta)>;

    // raiz is the save root, ending in '/'; `registros` reads its folders' records.
    PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz,
                    const REGISTROS& registros = REGISTROCARPETA::lee);

    // The contact's folder, named after its user part U or its whole address A
    // (both made safe), the first that holds: U when its record names the
    // contact, else A when its record does; U when no other contact of the
    // index has that user part and U holds no record; A.
    std::string carpeta(const CNodo& contacto) const;
    // The name its folder and pictures are named after.
    const std::string& nombre(const CNodo& contacto) const;
    // The address its folder's record names: the first contact of the index
    // that the plan puts there (crafted addresses may make two whole
    // addresses one folder).
    const std::string& dueno(const CNodo& contacto) const;
    // The contact's pictures in order: <name>/<name>_<n>.png.
    std::vector<PASOCOPIA> pasos(const CNodo& contacto) const;

private:
    struct DESTINO {
        std::string nombre;
        // Where the contact's numbering starts: 0, unless crafted addresses make
        // even whole addresses share a folder, where the numbers then run on.
        int primero;
        std::string dueno;
    };
    std::unordered_map<const CNodo*, DESTINO> destinos;
    const CACHEAMSN& cache;
    std::string raiz;
};
