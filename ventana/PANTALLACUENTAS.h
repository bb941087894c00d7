// The window's way into a profile: the aMSN folder found, or said not to be
// there, and the account picker's screen.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <optional>
#include <string>

#include "amsn/perfil/PERFILAMSN.h"
#include "amsn/indice/TRATARAMSN.h"
#include "ventana/COLOR.h"

// The chosen account's address, shown at the top of the menu.
extern char cuentamsn[255];
// The folder named on the command line as holding the profile; none for ~/.amsn.
extern std::optional<std::string> carpetaperfil;

class PANTALLACUENTAS {
public:
    PANTALLACUENTAS(SDL_Surface* screen, COLOR* color, TTF_Font* fuente);

    // Finds ~/.amsn/ (or the aMSN folder in carpetaperfil) and its accounts and
    // lets the user choose one; returns the processor of that account, whose
    // picture cache dir then lists, or ends the program.
    TRATARAMSN* abre();
    // The picker over the profile's accounts: returns the accepted row, or
    // ends the program on "SALIR".
    int ejecuta(PERFILAMSN& perfil);

private:
    [[noreturn]] void sinamsn();
    void dibuja(const SELECTORCUENTAS& selector, SDL_Surface* respaldo);
    void muestrarechazo(const SELECTORCUENTAS& selector, int fila, SDL_Surface* respaldo);

    SDL_Surface* screen;
    COLOR* color;
    TTF_Font* fuente;
};
