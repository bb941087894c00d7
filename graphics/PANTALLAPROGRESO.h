// The progress display of an export: a saved copy of the screen with the title on
// it, and one frame per picture drawn over that copy.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <string>

#include "graphics/COLOR.h"

class PANTALLAPROGRESO {
public:
    PANTALLAPROGRESO(SDL_Surface* screen, COLOR* color, TTF_Font* fuente, int ancho);
    ~PANTALLAPROGRESO();
    PANTALLAPROGRESO(const PANTALLAPROGRESO&) = delete;
    PANTALLAPROGRESO& operator=(const PANTALLAPROGRESO&) = delete;

    // Bar, file name and percentage, then one update of the display: of what
    // differs from what the window shows (the area the last restore put back and
    // the frame's own), and of the whole window at least every half second, which
    // also repairs a window uncovered meanwhile (the export reads no events).
    void marco(int porcentaje, const std::string& archivo);
    // Puts the saved copy back, without a flip, so that the screen holds the copy
    // again: the first time over the whole screen, then over what marco has drawn
    // since (nothing else draws on the screen during an export).
    void restaura();

private:
    void anota(const SDL_Rect& area);
    static SDL_Rect abarca(const SDL_Rect& a, const SDL_Rect& b);
    void copiaarea(const SDL_Rect& area);
    void muestra();
    SDL_Rect pegaporcentaje(int porcentaje, int x);

    SDL_Surface* screen;
    COLOR* color;
    TTF_Font* fuente;
    int ancho;
    SDL_Surface* copia;
    bool entera = true;            // the next restore covers the whole screen
    SDL_Rect sucio = {0, 0, 0, 0}; // what marco has drawn on since the last restore
    SDL_Rect restaurado = {0, 0, 0, 0}; // what the last restore put back
    std::chrono::steady_clock::time_point ultimaentera;
    // Set in the environment, every frame updates the whole window, as a
    // reference to compare the partial updates with.
    bool siempreentera;
    // The percentage texts, rendered once each: 101 of them for any export.
    SDL_Surface* porcentajes[101] = {};
};
