// One contact of the index: its address and its cached pictures.
#pragma once

#include <string>
#include <vector>

class CNodo {
public:
    std::string contacto;
    CNodo* sig = nullptr;
    // 1-based positions of the pictures' metadata entries in the cache listing, in
    // the order they were found.
    std::vector<int> imagenes;
    int nimagenes = 0;

    CNodo(const std::string& direccion, int imagen) : contacto(direccion), imagenes{imagen}, nimagenes(1) {}
};
