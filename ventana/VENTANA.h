// The graphics controller: window, fonts, background, the carousel and every
// screen after start-up.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <string>

#include "amsn/DESENLACE.h"
#include "amsn/exporta.h"
#include "amsn/indice/TRATARAMSN.h"
#include "util/CCadena.h"
#include "ventana/COLOR.h"
#include "ventana/TRAZASVENTANA.h"
#include "ventana/decisiones/CONTACTOACTUAL.h"
#include "ventana/decisiones/PAUSAS.h"

class MENU;

class VENTANA {
public:
    const AJUSTES ajustes;
    PAUSAS pausas; // how long its screens hold still
    TRAZASVENTANA trazas; // of its index and exports, which keep it
    std::unique_ptr<const TRATARAMSN> trata; // the chosen account's index, only read once loaded
    CONTACTOACTUAL actual;
    const char* nombreactual = nullptr;
    SDL_Surface* screen = nullptr;
    SDL_Surface* fondo = nullptr;
    short pantallacompleta;
    int ancho;
    int alto;
    TTF_Font* fuente = nullptr;      // 12 points
    TTF_Font* fuentegrande = nullptr; // 24 points
    TTF_Font* fuentemedia = nullptr;  // 16 points
    COLOR color;
    SDL_Surface* ultimotexto = nullptr;
    SDL_Surface* imgder = nullptr;
    SDL_Surface* imgizq = nullptr;
    SDL_Surface* imgcen = nullptr;
    SDL_Surface* nomder = nullptr;
    SDL_Surface* nomizq = nullptr;
    SDL_Surface* nomcen = nullptr;
    SDL_Surface* lienzo = nullptr;
    SDL_Surface* tux = nullptr;
    Uint8* teclas = nullptr;
    const SDL_VideoInfo* video = nullptr;
    TABLANOMBRES nombres; // the index's addresses, as the contact list shows them
    CCadena etiqueta; // text of the newest carousel label
    DESENLACE exportada; // how the last export ended

    // Opens the window; the account picker runs over the aMSN folder found in
    // `carpetaperfil` (else ~/.amsn) and the chosen account's index loads.
    // Its exports write into the save root of `ajustes`.
    VENTANA(AJUSTES ajustes, const std::optional<std::string>& carpetaperfil, const PAUSAS& pausas = {});
    VENTANA(const VENTANA&) = delete;
    VENTANA& operator=(const VENTANA&) = delete;

    // Draws mensaje at (x, y) in the 12-point font; a null colour keeps the current
    // one; refresco 1 also flips the display.
    void printfSDL(const char* mensaje, int x, int y, const char* nombrecolor, int refresco);
    void borrarconfondo();
    [[noreturn]] void salir();

    [[noreturn]] void mainmenu(int inicial);
    // One carousel advance: the next contact becomes current and enters at the right.
    void siguientecontacto();
    // The carousel at rest, every item moved desplazamiento pixels to the left.
    void dibujacarrusel(int desplazamiento);
    // Menu entry "Sigueinte Contacto": slide, advance, and the menu's name refreshed.
    void deslizacarrusel(char (&nombre)[255]);
    // Menu entry "Lista de contactos": the chosen name goes into nombre.
    void listacontactos(char (&nombre)[255]);
    // After an export, from how `exportada` ended: the completion message,
    // its album line once the page is written, and the note with its count
    // of failed copies when the export did not end well or left pictures of
    // the cache uncopied.
    void pantallafinal();
    // The exports with their progress frames: every contact ("Modo Normal"),
    // which writes the account's album, or the contact with that address from
    // the current one on; the percentage of the pictures copied.
    int exportatodos();
    int exportauno(const char* direccion);

private:
    void texto(TTF_Font* fuenteusada, const char* mensaje, int x, int y, const char* nombrecolor, int refresco);
    void redibujamenu(const MENU& menu, const char* nombre);
    // What Return on a menu entry does.
    void ejecuta(int entrada, char (&nombre)[255]);
    void dibujapagina(int inicio, int fila, int ultimo);
    void muestrafinal(int resultado, bool nota, const std::string& album);
};
