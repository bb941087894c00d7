// The progress display of an export: a saved copy of the screen with the title on
// it, and one frame per picture drawn over that copy, sent to the window at the
// pace a display shows them.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <string>

#include "amsn/AVISOSEXPORTACION.h"
#include "ventana/COLOR.h"

class PANTALLAPROGRESO final : public AVISOSEXPORTACION {
public:
    // At most one update of the window this often: more than a screen shows.
    static constexpr std::chrono::milliseconds pausa{16};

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

    // A picture's frame is drawn at once when the window has had no update for
    // `pausa`; else it waits, and is drawn when the copy still runs once that
    // much has passed, or as the last of the export. Frames past 100 % are
    // never drawn.
    // The wait for another export is said on the screen too, over what it
    // showed, which the export's start puts back.
    void espera(const SUCESO& suceso) override;
    void aviso(const SUCESO& suceso) override;
    void cifras(int, int) override {}
    void empieza() override;
    void imagen(int porcentaje, const std::string& archivo) override;
    void copiando() override;
    void hecha(const COPIAHECHA& copia) override;
    void sincontactos() override;
    void propias() override {}
    void termina() override;

private:
    void muestrapendiente();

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
    // The frame waiting to be shown, and when the window was last updated.
    bool pendiente = false;
    int porcentajependiente = 0;
    std::string archivopendiente;
    bool algunaimagen = false;
    std::chrono::steady_clock::time_point ultimomarco;
    bool conmarco = false;
    SDL_Surface* antesdeesperar = nullptr;
};
