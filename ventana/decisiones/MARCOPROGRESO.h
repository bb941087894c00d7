// Where each drawn item of a progress frame goes.
#pragma once

#include <cstddef>

// Layout of one progress frame on a screen `ancho` pixels wide.
struct MARCOPROGRESO {
    int anchobarra;   // bar at (10, 50), 10 pixels high
    int xnombre;      // file name at y 55
    int xporcentaje;  // percentage text at y 45
    static MARCOPROGRESO calcula(int porcentaje, int ancho, size_t largonombre);
};
