// The contact index of one account: its picture cache walked and every
// metadata file read, in alphabetical order of addresses.
#pragma once

#include <string>

#include "amsn/indice/CACHEAMSN.h"
#include "amsn/indice/CLista.h"
#include "amsn/perfil/PERFILAMSN.h"
#include "util/AVISOS.h"
#include "util/DIRECTORIOS.h"
#include "util/TRAZAS.h"

class TRATARAMSN {
public:
    const CUENTA cuenta;
    int nficheros = 0; // entries of the cache and of its contact folders
    int nimagenes = 0; // of them, those whose names contain ".png"
    CLista lista;
    // Metadata files the loader could not open or read, and contact folders of
    // the cache that could not be listed, and what of the account an archive
    // could not unpack: each a picture that an export of every contact counts
    // as lost.
    int ilegibles = 0;
    CACHEAMSN cache;
    // The window's traces, of its loading and its exports; none without it.
    TRAZAS* const trazas;

    // Loads the index of `cuenta`, whose cache `listado` lists: walks the
    // cache, then reads every metadata file (`cargarlista`). What cannot be
    // read is told to `avisos`.
    TRATARAMSN(CUENTA cuenta, const DIRECTORIOS& listado, AVISOS& avisos, TRAZAS* trazas = nullptr);
    TRATARAMSN(const TRATARAMSN&) = delete;
    TRATARAMSN& operator=(const TRATARAMSN&) = delete;

private:
    void recorre(const DIRECTORIOS& listado, AVISOS& avisos);
    void cargarlista(const DIRECTORIOS& listado, AVISOS& avisos);
};
