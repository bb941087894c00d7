// What the account picker decides: which row is highlighted, and what Return
// and a close request do.
#pragma once

#include <functional>

#include "ventana/decisiones/TECLAS.h"

class SELECTORCUENTAS {
public:
    // Over `ncuentas` accounts, the first highlighted.
    explicit SELECTORCUENTAS(int ncuentas) : cuentas(ncuentas) {}

    int elegida = 0; // rows 0..ncuentas()-1 are accounts, ncuentas() is "SALIR"
    bool redibujar = true;
    bool aceptada = false;

    // What one event does with the keys held, in this order: a close request
    // quits; else Return's outcome, then a move up and one down, each
    // announced, then a redraw.
    struct JUGADA {
        enum class DESENLACE { nada, salir, acepta, rechaza };
        DESENLACE desenlace = DESENLACE::nada;
        int fila = 0; // the row highlighted when the event was taken, Return's
        VERTICAL vertical;
    };

    int ncuentas() const { return cuentas; }
    bool ensalir() const { return elegida == ncuentas(); }
    void arriba();
    void abajo();

    // A close request quits; else Return tries the highlighted account with
    // `intenta` (or quits on "SALIR"), and after a refusal nothing moves: the
    // picker begins again. The picker takes no event once one is accepted.
    JUGADA pulsa(const TECLAS& teclas, const std::function<bool(int)>& intenta);

private:
    int cuentas;
};
