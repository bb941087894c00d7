// The keys a screen reads, held as the events that screen has taken tell: from
// the event that presses a key up to, not including, the one that lets it go.
// SDL's key array runs ahead of the queue (it already shows presses still
// waiting there), so it is never what a screen acts on.
#pragma once

#include <array>
#include <cstddef>

#include "ventana/decisiones/TECLAS.h"

class REGISTROTECLAS {
public:
    enum TECLA { retorno, arriba, abajo, derecha, izquierda, nteclas };

    // An event as the record sees it; `tecla` is nteclas for a key no screen reads.
    struct EVENTO {
        enum TIPO { pulsa, suelta, cierre, otro };
        TIPO tipo = otro;
        int tecla = nteclas;
    };

    // Takes one event and tells what the screen acts on for it. `perdidas` are the
    // keys known to be up whose release will never be taken (SDL dropped it from
    // a full queue): let go before the event counts.
    TECLAS toma(const EVENTO& evento, const std::array<bool, nteclas>& perdidas = {});
    bool retenida(int tecla) const { return retenidas[static_cast<std::size_t>(tecla)]; }
    // A screen begins, or comes back to its keys: nothing held until pressed again.
    void olvida() { retenidas = {}; }

private:
    std::array<bool, nteclas> retenidas{};
};
