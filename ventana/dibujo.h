// Small SDL drawing steps shared by every screen.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "ventana/decisiones/REGISTROTECLAS.h"

// Blits origen whole onto destino with its top-left corner at (x, y); a missing
// surface draws nothing. Returns the area drawn on, clipped (empty for none).
SDL_Rect pega(SDL_Surface* origen, SDL_Surface* destino, int x, int y);
// Renders texto in the colour and blits it; an empty or unrenderable text draws
// nothing. Returns the area drawn on, as pega does.
SDL_Rect pegatexto(SDL_Surface* destino, TTF_Font* fuente, const char* texto, SDL_Color color, int x, int y);
// The x at which `traducido` stands where `original` stood at x, their middles
// at one place: the screens keep their layout in every language, and the
// original itself stays exactly where it was.
int enlugarde(TTF_Font* fuente, const char* original, const char* traducido, int x);
// A screen-sized surface in the display's pixel format, or null.
SDL_Surface* creasuperficiepantalla();
// A new copy of the whole surface, in the display's pixel format, or null.
SDL_Surface* copiapantalla(SDL_Surface* pantalla);
// Decodes one of the pictures compiled into the program.
SDL_Surface* decodifica(const unsigned char* datos, size_t largo);
// Takes the event into the screen's record of its keys and tells what the screen
// decides from. A held key that SDL's array shows up, with no release of it
// waiting in the queue, lost its release to a full queue and is let go.
TECLAS leeteclas(REGISTROTECLAS& registro, const SDL_Event& evento, const Uint8* estado);
