// Small SDL drawing steps shared by every screen.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "util/TECLAS.h"

// Blits origen whole onto destino with its top-left corner at (x, y); a missing
// surface draws nothing. Returns the area drawn on, clipped (empty for none).
SDL_Rect pega(SDL_Surface* origen, SDL_Surface* destino, int x, int y);
// Renders texto in the colour and blits it; an empty or unrenderable text draws
// nothing. Returns the area drawn on, as pega does.
SDL_Rect pegatexto(SDL_Surface* destino, TTF_Font* fuente, const char* texto, SDL_Color color, int x, int y);
// A screen-sized surface in the display's pixel format, or null.
SDL_Surface* creasuperficiepantalla();
// A new copy of the whole surface, in the display's pixel format, or null.
SDL_Surface* copiapantalla(SDL_Surface* pantalla);
// Decodes one of the pictures compiled into the program.
SDL_Surface* decodifica(const unsigned char* datos, size_t largo);
// What a screen decides from at the event it has taken: the keys of interest
// held in SDL's key-state array, the key the event presses as if held, and
// whether the event is a close request.
TECLAS leeteclas(const SDL_Event& evento, const Uint8* estado);
