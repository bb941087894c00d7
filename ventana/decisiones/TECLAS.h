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
// is made once. Return acts first, and after what it did (an action, a
// refusal's message) the screen goes on with no key held: nothing moves.
template <class PANTALLA>
VERTICAL muevevertical(PANTALLA& pantalla, const TECLAS& teclas)
{
    const bool arriba = teclas.arriba && !teclas.retorno, abajo = teclas.abajo && !teclas.retorno;
    if (arriba) {
        pantalla.arriba();
        pantalla.redibujar = true;
    }
    if (abajo)
        pantalla.abajo();
    const VERTICAL vertical{arriba, abajo, pantalla.redibujar || abajo};
    pantalla.redibujar = false;
    return vertical;
}
