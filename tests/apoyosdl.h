// Test support for the window: SDL under the dummy driver with keys held and
// events queued, the program as start-up leaves it, and the display's pixels.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <initializer_list>
#include <memory>

#include "apoyo.h"
#include "graphics/COLOR.h"

class IMAGENES;
class TRATARAMSN;

namespace apoyo {

// SDL video under the dummy driver, brought up before the code under test so
// that held keys and queued events survive its own SDL_Init.
void arrancasdl();
// Held keys stay held through the program's own SDL_SetVideoMode.
void suelta();
void pulsa(std::initializer_list<SDLKey> teclas);
void encola(int eventos = 1);

// The program as start-up leaves it, on the home folder that HOME names (it must
// hold one usable account, which the picker accepts at once).
IMAGENES* arrancaprograma();

// A display and a font, as the graphics controller hands them to the cache
// processor, and the processor itself once `abre` has run its account picker.
// Frees the index at the end, which the program never does, so that leak
// checking stays meaningful.
class SESION {
public:
    SESION();
    ~SESION();
    SESION(const SESION&) = delete;
    SESION& operator=(const SESION&) = delete;

    // Holds the keys, queues the events and runs the constructor, picker included.
    TRATARAMSN& abre(std::initializer_list<SDLKey> teclas = {SDLK_RETURN}, int eventos = 1);

    SDL_Surface* screen = nullptr;
    TTF_Font* fuente = nullptr;
    COLOR color;
    std::unique_ptr<TRATARAMSN> trata;
};

// The colour of the display's pixel at (x, y).
SDL_Color pixel(SDL_Surface* superficie, int x, int y);

} // namespace apoyo
