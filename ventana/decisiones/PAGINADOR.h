// What the contact list browser decides: which name starts the page and which
// row holds the cursor. The last row of a page is the first of the next.
#pragma once

#include "ventana/decisiones/TECLAS.h"

class PAGINADOR {
public:
    int filas;      // rows a page shows
    int paso;       // page step, filas - 1
    int ultimo;     // index of the last name; -1 when there is none
    int inicio = 0; // name on the page's first row
    int fila = 0;   // cursor row on the page
    bool redibujar = true;

    // What one event does with the keys held.
    struct JUGADA {
        bool cierra = false;   // the program ends, as "Salir" ends it
        bool elige = false;    // the name under the cursor is chosen
        bool redibuja = false; // the page is drawn
    };

    PAGINADOR(int altopantalla, int ultimo) : filas((altopantalla - 10) / 10), paso(filas - 1), ultimo(ultimo) {}

    bool vacio() const { return ultimo < 0; }
    int elegido() const { return inicio + fila; }

    void arriba();
    void abajo();
    void derecha();
    void izquierda();
    // A close request ends the browser and nothing moves; else the arrows move
    // the cursor, each on what the one before left, then Return chooses, or a
    // move (or the opening) has the page drawn.
    JUGADA pulsa(const TECLAS& teclas);
};
