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
    // Puts the saved copy back, without a flip, so that the screen holds the copy
    // again: the first time over the whole screen, then over what marco has drawn
    // since (nothing else draws on the screen during an export).
    void restaura();

private:
    void anota(const SDL_Rect& area);

    SDL_Surface* screen;
    COLOR* color;
    TTF_Font* fuente;
    int ancho;
    SDL_Surface* copia;
    bool entera = true;            // the next restore covers the whole screen
    SDL_Rect sucio = {0, 0, 0, 0}; // what marco has drawn on since the last restore
};
