// One contact of the index: its address and its cached pictures.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "amsn/indice/IMAGEN.h"

class CNodo {
public:
    std::string contacto;
    CNodo* sig = nullptr;
    // The pictures' metadata files, in the order the cache walk found them.
    std::vector<IMAGEN> imagenes;
    int nimagenes = 0;

    CNodo(const std::string& direccion, IMAGEN imagen) : contacto(direccion), nimagenes(1)
    {
        imagenes.push_back(std::move(imagen));
    }
};
