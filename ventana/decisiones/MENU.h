// What the main menu decides: the selected entry and how each entry reads.
#pragma once

#include <optional>

#include "ventana/decisiones/TECLAS.h"

class MENU {
public:
    static constexpr int nentradas = 5;
    enum { normal, siguiente, unsolo, lista, salir };

    int seleccion;
    bool redibujar = true;

    // What one event does with the keys held, in this order: the action of the
    // selected entry, then a move up and one down, each announced, then a redraw.
    // After an action no key is held, so nothing moves. A close request is
    // Salir's action alone.
    struct JUGADA {
        std::optional<int> accion;
        VERTICAL vertical;
    };

    explicit MENU(int inicial) : seleccion(inicial) {}
    JUGADA pulsa(const TECLAS& teclas);
    void arriba() { seleccion = seleccion == 0 ? nentradas - 1 : seleccion - 1; }
    void abajo() { seleccion = seleccion == nentradas - 1 ? 0 : seleccion + 1; }

    // The entry's text, with its "> " mark when it is selected.
    static const char* texto(int entrada, bool seleccionada);
    const char* texto(int entrada) const { return texto(entrada, entrada == seleccion); }
    // The current contact's name stands after entry 2, further right while it is selected.
    int xnombre() const { return seleccion == unsolo ? 165 : 153; }
};
