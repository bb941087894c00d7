// Where one cached picture is known from: its metadata file.
#pragma once

#include <string>

struct IMAGEN {
    std::string carpeta; // contact folder inside the cache; empty for the cache itself
    std::string nombre;  // the metadata file's name

    bool operator==(const IMAGEN&) const = default;
};
