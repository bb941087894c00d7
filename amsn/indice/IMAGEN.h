// Where one cached picture is known from: its metadata file.
#pragma once

#include <dirent.h>

#include <ctime>
#include <string>

struct IMAGEN {
    std::string carpeta; // contact folder inside the cache; empty for the cache itself
    std::string nombre;  // the metadata file's name
    time_t recibida = 0; // when aMSN received it, as the metadata file says; 0 when it does not
    // Dirent types of the metadata file and of the picture beside it, as their
    // folder's listing gave them: a regular file is opened without a look first.
    unsigned char tipo = DT_UNKNOWN;
    unsigned char tipoimagen = DT_UNKNOWN;

    bool operator==(const IMAGEN&) const = default;
};
