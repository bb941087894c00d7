// Counting the pictures of one export.
#pragma once

#include "amsn/copias/exportacion.h"

// The tally of one export: what the menu is told, and whether to warn.
class RECUENTO {
public:
    explicit RECUENTO(int total) : total(total) {}
    int total;
    int procesadas = 0;
    int copiadas = 0;
    bool fallo = false;

    // Counts the next picture and gives the percentage its progress frame shows.
    int siguiente() { return porcentaje(++procesadas, total); }
    void anota(COPIA resultado);
    // A picture counted as copied was lost after all.
    void pierde();
    // Pictures lost before any copy was tried: each counts as tried and failed.
    void fallan(int imagenes);
    // The save root could not be made: every picture counts as failed.
    RECUENTO& sinraiz(int imagenes);
    // The percentage of pictures actually copied; at most 99 after any failure.
    int resultado() const;
};
