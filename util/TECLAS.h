// The keys a screen looks at, as held when it takes an event, and whether that
// event is a close request. The screens decide from this, never from SDL's
// event or key array, so their decisions can be tried without a window.
#pragma once

struct TECLAS {
    bool retorno = false;
    bool arriba = false;
    bool abajo = false;
    bool derecha = false;
    bool izquierda = false;
    bool cierre = false; // the window's close button: the program ends as "Salir" ends it

    bool operator==(const TECLAS&) const = default;
};

// What Up and Down did at one event on a screen of rows (the main menu, the
// account picker), announced in this order.
struct VERTICAL {
    bool arriba = false;
    bool abajo = false;
    bool redibuja = false;
};

// Up moves and has a redraw due; Down moves and is drawn at once; a due redraw
// is made once.
template <class PANTALLA>
VERTICAL muevevertical(PANTALLA& pantalla, const TECLAS& teclas)
{
    if (teclas.arriba) {
        pantalla.arriba();
        pantalla.redibujar = true;
    }
    if (teclas.abajo)
        pantalla.abajo();
    const VERTICAL vertical{teclas.arriba, teclas.abajo, pantalla.redibujar || teclas.abajo};
    pantalla.redibujar = false;
    return vertical;
}
