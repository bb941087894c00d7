// The least work an index of the cache needs: list the folder and read the first
// two lines of every metadata file. The benchmark measures RETRATERO against it.
#pragma once

#include <cstddef>

struct RESUMENPISO {
    size_t entradas = 0;  // names in the listing, "." and ".." included
    size_t metadatos = 0; // .dat files read
    size_t bytes = 0;     // bytes of the addresses read, so nothing is optimised away
};

// carpeta ends in "/"; listed with scandir and alphasort, as the program lists it.
RESUMENPISO pisoindice(const char* carpeta);
