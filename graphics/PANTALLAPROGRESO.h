// The progress display of an export: a saved copy of the screen with the title on
// it, and one frame per picture drawn over that copy.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "graphics/COLOR.h"

class PANTALLAPROGRESO {
public:
    PANTALLAPROGRESO(SDL_Surface* screen, COLOR* color, TTF_Font* fuente, int ancho);
    ~PANTALLAPROGRESO();
    PANTALLAPROGRESO(const PANTALLAPROGRESO&) = delete;
    PANTALLAPROGRESO& operator=(const PANTALLAPROGRESO&) = delete;

    // Bar, file name and percentage, then a flip.
    void marco(int porcentaje, const std::string& archivo);
    // Puts the saved copy back over the whole screen, without a flip.
    void restaura();

private:
    SDL_Surface* screen;
    COLOR* color;
    TTF_Font* fuente;
    int ancho;
    SDL_Surface* copia;
};
