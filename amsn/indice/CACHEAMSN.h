// How an aMSN picture cache is laid out: which entries are metadata files, where
// each picture lies and which folder names a contact. aMSN before 0.98 kept every
// picture flat in the cache; later versions keep each contact's pictures in a
// folder named after the contact's address, and a profile used with both holds
// both side by side.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "amsn/indice/IMAGEN.h"
#include "util/AVISOS.h"

class CACHEAMSN {
public:
    // Entries of the cache listing ("." and ".." included) and of every contact
    // folder (without theirs); of them, those whose names contain ".png".
    int nficheros = 0;
    int nimagenes = 0;
    // Contact folders that could not be listed: their pictures cannot even be
    // counted, so each is one picture lost.
    int ilegibles = 0;

    // Walks the cache folder `ruta` (ending in '/') whose listing is given,
    // listing every contact folder. One that cannot be listed is told to
    // `avisos` and left out.
    void recorre(const std::string& ruta, const std::vector<std::string>& nombres,
                 const std::vector<unsigned char>& tipos, AVISOS& avisos);
    // Every metadata file in the order of the walk: the cache listing in byte
    // order, each contact folder's own listing at its place in it. The listing
    // given is the one recorre walked.
    void metadatos(const std::vector<std::string>& nombres, const std::vector<unsigned char>& tipos,
                   const std::function<void(IMAGEN)>& visita) const;
    // The contact folders' listings are not needed once the index is built.
    void olvida();

    // The cache folder walked, ending in '/': every path below starts with it.
    const std::string& ruta() const { return carpeta; }
    std::string rutametadatos(const IMAGEN& imagen) const;
    // The picture beside a metadata file: the whole path with its last three
    // characters replaced by "png".
    std::string rutaimagen(const IMAGEN& imagen) const;

    // The contact a metadata file belongs to: the address it holds or, inside a
    // contact folder, the folder's name when that address is empty.
    static std::string contacto(const IMAGEN& imagen, std::string direccion);
    static bool esmetadatos(const std::string& nombre);

    // The dirent type of the picture beside the metadata file `nombre` in the
    // listing given (in byte order); DT_UNKNOWN when the listing has no such entry.
    static unsigned char tipoimagen(const std::string& nombre, const std::vector<std::string>& nombres,
                                    const std::vector<unsigned char>& tipos);

private:
    struct METADATO {
        std::string nombre;
        unsigned char tipo, tipoimagen; // of it and of its picture
    };
    struct CARPETACONTACTO {
        size_t posicion;                 // in the cache listing
        std::vector<METADATO> metadatos; // its metadata files, in byte order
    };
    std::string carpeta;
    std::vector<CARPETACONTACTO> contactos; // in the order of the cache listing
    void recorrecontacto(size_t posicion, const std::string& nombre, AVISOS& avisos);
};
