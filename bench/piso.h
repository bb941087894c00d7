// The least work an index of the cache needs: list the folder and read the first
// two lines of every metadata file. The benchmark measures RETRATERO against it.
#pragma once

#include <cstddef>

struct RESUMENPISO {
    size_t entradas = 0;  // names in the listings, "." and ".." included
    size_t carpetas = 0;  // contact folders listed
    size_t metadatos = 0; // .dat files read
    size_t bytes = 0;     // bytes of the addresses read, so nothing is optimised away
};

// carpeta ends in "/"; listed with scandir and alphasort, as the program lists it.
// A flat cache: every .dat file is in carpeta itself.
RESUMENPISO pisoindice(const char* carpeta);

// The same for a cache with a folder per contact (aMSN 0.98 and later), flat
// pairs beside them allowed: each real folder of the listing (not a link) is
// listed in turn the same way and its .dat files read, as the program walks it.
RESUMENPISO pisoindicecontactos(const char* carpeta);
