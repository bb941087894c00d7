// Where every picture of the index is copied to. It is decided over the whole
// index at once and the folders already in the save tree with their records,
// so that a folder is one person's: contacts sharing a user part
// (ana@hotmail.com and ana@hotmail.es) never write into each other's folders,
// in this export or in any other. Folder names are compared as a disk that
// ignores letter case compares them (FAT, exFAT), so no two folders it makes
// are one there; addresses that differ only in case are one person.
#pragma once

#include <dirent.h>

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
    unsigned char tipo = DT_UNKNOWN; // the cached file's dirent type, from its folder's listing
    // Where, in origen, its path inside the cache folder begins; 0 when it is
    // not read from there.
    size_t encache = 0;

    bool operator==(const PASOCOPIA&) const = default;
};

// A name that stays one entry below its folder and that FAT, exFAT and NTFS
// take: '/' becomes '_', an empty, "." or ".." name gets a leading '_', then
// each of " * : < > ? \ | and each control character becomes '_', and so does
// each dot or space at its end.
std::string partesegura(std::string nombre);

class PLANEXPORTACION {
public:
    // The record of a folder of the save root, given its name there.
    using REGISTROS = std::function<REGISTROCARPETA(const std::string& nombre)>;

    // raiz is the save root, ending in '/'; `existentes` the names it holds,
    // in byte order, and `registros` reads their records, each at most once.
    PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz,
                    const std::vector<std::string>& existentes, const REGISTROS& registros);
    // The same over the save root at `raiz` as it stands now.
    PLANEXPORTACION(const CLista& lista, const CACHEAMSN& cache, std::string raiz);

    // The contact's folder, named after its user part U or its whole address A
    // (both made safe; a folder differing only in letter case is the same
    // one), the first that holds: the folder of U, or of A, or of A (k),
    // whose record names the contact (one an earlier version named before
    // names were made safe for every disk included); U when no other person
    // of the index has that user part and U holds no record; A when it holds
    // none; else A (2), A (3)… the first free of another's record.
    std::string carpeta(const CNodo& contacto) const;
    // That folder's name below the save root.
    const std::string& relativa(const CNodo& contacto) const;
    // The name its pictures are numbered after.
    const std::string& nombre(const CNodo& contacto) const;
    // Its folder is not in the save root yet.
    bool nueva(const CNodo& contacto) const;
    // The address its folder's record names: the first contact of the index
    // that the plan puts there (crafted addresses may make two whole
    // addresses one folder).
    const std::string& dueno(const CNodo& contacto) const;
    // The contact's pictures in order: <folder>/<name>_<n>.png.
    std::vector<PASOCOPIA> pasos(const CNodo& contacto) const;

private:
    struct DESTINO {
        std::string carpeta;
        std::string nombre;
        // Where the contact's numbering starts: 0, unless it shares its folder
        // (one person under two letter cases, or crafted addresses), where the
        // numbers then run on.
        int primero;
        std::string dueno;
        bool nueva;
    };
    std::unordered_map<const CNodo*, DESTINO> destinos;
    const CACHEAMSN& cache;
    std::string raiz;
};
