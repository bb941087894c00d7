// How an export ended: everything a front end shows of it.
#pragma once

#include <string>

#include "amsn/album/ALBUM.h"
#include "amsn/copias/PROPIAS.h"

struct DESENLACE {
    // The pictures it tried to copy (the owner's included) and those that
    // failed; a metadata file that could not be read is a picture tried and lost.
    int intentadas = 0;
    int fallidas = 0;
    // The contacts' pictures apart: tried, and copied or already there.
    int intentadascontactos = 0;
    int copiadascontactos = 0;
    // The contacts of the index it exported.
    int contactos = 0;
    // The account's own pictures found in each source, and those copied or
    // already there.
    int propias[PROPIAS::nfuentes] = {};
    int propiascopiadas = 0;
    // The pictures the percentage is counted over: those the cache counted,
    // and the owner's; more than those tried when some had no metadata.
    int contadas = 0;
    // The percentage of the pictures copied; at most 99 when anything failed.
    int resultado = 0;
    // The save root, ending in '/'.
    std::string raiz;
    // Its album page: where it was written, empty when it was not.
    ALBUM::PAGINA paginaalbum = ALBUM::PAGINA::vacia;
    std::string album;
    // Its copies were written out to the disk.
    bool asegurada = true;
    // Every contact folder it put a picture in holds its record.
    bool registrada = true;
    // It ended well: every picture copied or already there, every folder
    // recorded, its page written if it has one, its copies on the disk.
    bool completa = true;

    int propiastotal() const
    {
        return propias[PROPIAS::avatares] + propias[PROPIAS::emoticonos] + propias[PROPIAS::recibidos];
    }
};
