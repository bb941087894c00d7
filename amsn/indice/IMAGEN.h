// Where one cached picture is known from: its metadata file.
#pragma once

#include <ctime>
#include <string>

struct IMAGEN {
    std::string carpeta; // contact folder inside the cache; empty for the cache itself
    std::string nombre;  // the metadata file's name
    time_t recibida = 0; // when aMSN received it, as the metadata file says; 0 when it does not

    bool operator==(const IMAGEN&) const = default;
};
