// Where each cached picture goes and how it is copied there; no drawing here.
#pragma once

#include <string>

// Integer percentage of contador over total: the quotient is taken first, in
// extended precision, and truncated (53 of 100 gives 52).
int porcentaje(int contador, int total);

// A user part that stays one folder below the save root: '/' becomes '_', and an
// empty, "." or ".." part gets a leading '_'.
std::string partesegura(std::string usuario);

// The picture beside a metadata entry: the cache folder and the entry's name with
// the last three characters of the whole path replaced by "png".
std::string rutaorigen(const std::string& carpetacache, const std::string& entrada);

// <user part>_<k>.png
std::string nombrearchivo(const std::string& usuario, int k);

// Layout of one progress frame on a screen `ancho` pixels wide.
struct MARCOPROGRESO {
    int anchobarra;   // bar at (10, 50), 10 pixels high
    int xnombre;      // file name at y 55
    int xporcentaje;  // percentage text at y 45
    static MARCOPROGRESO calcula(int porcentaje, int ancho, size_t largonombre);
};

enum class COPIA { hecha, sinorigen, sindestino, errorlectura, errorescritura };

// Copies origen to destino through a temporary file in destino's folder that is
// renamed over destino only when complete, so a failed copy never harms an earlier
// one. Writes its own message on standard error for every failure.
COPIA copiaarchivo(const std::string& origen, const std::string& destino);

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
    // The percentage of pictures actually copied; at most 99 after any failure.
    int resultado() const;
};
