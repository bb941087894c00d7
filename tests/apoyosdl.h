// Test support for the window: SDL under the dummy driver with keys held and
// events queued, the program as start-up leaves it, and the display's pixels.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amsn/exporta.h"
#include "apoyo.h"
#include "ventana/TRAZASVENTANA.h"
#include "ventana/COLOR.h"
#include "ventana/decisiones/PAUSAS.h"

class VENTANA;
class TRATARAMSN;

namespace apoyo {

// SDL video under the dummy driver, brought up before the code under test so
// that held keys and queued events survive its own SDL_Init.
void arrancasdl();
// Presses the keys in this order (each press queued, as SDL queues it) and
// holds them: they stay held through the program's own SDL_SetVideoMode until
// suelta, which lets go of them with no release queued, as when SDL drops it.
void suelta();
void pulsa(const std::vector<SDLKey>& teclas);
// Taps the keys in this order: each press queued with its release after it.
void toca(const std::vector<SDLKey>& teclas);
// Events of no key, each one more pass of a screen with the held keys.
void encola(int eventos = 1);

// The program as start-up leaves it, on the home folder that HOME names, or
// the profile in `carpetaperfil` (it must hold one usable account, which the
// picker accepts at once), its exports into HOME's save root or that of
// `ajustes`; its screens do not pause.
VENTANA* arrancaprograma(const std::optional<AJUSTES>& ajustes = std::nullopt,
                         const std::optional<std::string>& carpetaperfil = std::nullopt);

// A display and a font, as the window hands them to its way in, and the
// chosen account's index once `abre` has run the account picker. Frees the
// index at the end, which the program never does, so that leak checking
// stays meaningful.
class SESION {
public:
    SESION();
    ~SESION();
    SESION(const SESION&) = delete;
    SESION& operator=(const SESION&) = delete;

    // Presses the keys, queues the events and runs the constructor, picker
    // included, over ~/.amsn or the profiles `carpetaperfil` holds.
    TRATARAMSN& abre(const std::vector<SDLKey>& teclas = {SDLK_RETURN}, int eventos = 0,
                     const std::optional<std::string>& carpetaperfil = std::nullopt);

    SDL_Surface* screen = nullptr;
    TTF_Font* fuente = nullptr;
    COLOR color;
    PAUSAS pausas = PAUSAS::ninguna();
    TRAZASVENTANA trazas;
    std::unique_ptr<TRATARAMSN> trata;
};

// The colour of the display's pixel at (x, y).
SDL_Color pixel(SDL_Surface* superficie, int x, int y);
// Two surfaces of one size holding the same pixels.
bool mismospixeles(SDL_Surface* a, SDL_Surface* b);

} // namespace apoyo
