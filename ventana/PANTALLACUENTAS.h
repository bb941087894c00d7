// The window's way into a profile: the aMSN folder found, or said not to be
// there, and the account picker's screen.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "amsn/CAMINO.h"
#include "amsn/indice/TRATARAMSN.h"
#include "amsn/perfil/PERFILAMSN.h"
#include "ventana/COLOR.h"
#include "ventana/decisiones/PAUSAS.h"
#include "ventana/decisiones/SELECTORCUENTAS.h"

class PANTALLAPROGRESO;

class PANTALLACUENTAS {
public:
    PANTALLACUENTAS(SDL_Surface* screen, COLOR* color, TTF_Font* fuente, const PAUSAS& pausas);

    // Finds the aMSN folder in `carpetaperfil` (else ~/.amsn/) and its
    // accounts and lets the user choose one; returns the index of that
    // account, loaded (its traces to `trazas`), or ends the program.
    std::unique_ptr<TRATARAMSN> abre(const std::optional<std::string>& carpetaperfil, TRAZAS& trazas);
    // The picker over the road's accounts: returns the accepted row, whose
    // cache `listado` then lists, or ends the program on "SALIR". The road
    // judges each row tried and tells `avisos` why it refused one.
    int ejecuta(const CAMINO& camino, std::shared_ptr<const DIRECTORIOS>& listado, AVISOS& avisos);

private:
    [[noreturn]] void sinamsn();
    // A backup archive's reading: `lectura`'s frame of its bytes read and its
    // name, at most every tenth of a second and once at its end.
    void muestralectura(PANTALLAPROGRESO& lectura, const std::string& archivo, long long leidos, long long total);
    std::chrono::steady_clock::time_point ultimalectura{};
    void dibuja(const std::vector<CUENTA>& cuentas, const SELECTORCUENTAS& selector, SDL_Surface* respaldo);
    // The refusal shown, whatever the road refused the account for.
    void muestrarechazo(SDL_Surface* respaldo);

    SDL_Surface* screen;
    COLOR* color;
    TTF_Font* fuente;
    PAUSAS pausas;
};
