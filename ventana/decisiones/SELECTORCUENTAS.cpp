#include "ventana/decisiones/SELECTORCUENTAS.h"

void SELECTORCUENTAS::arriba()
{
    elegida = elegida == 0 ? ncuentas() : elegida - 1;
}

void SELECTORCUENTAS::abajo()
{
    elegida = elegida == ncuentas() ? 0 : elegida + 1;
}

SELECTORCUENTAS::JUGADA SELECTORCUENTAS::pulsa(const TECLAS& teclas, const std::function<bool(int)>& intenta)
{
    using DESENLACE = JUGADA::DESENLACE;
    JUGADA jugada;
    jugada.fila = elegida;
    if (teclas.cierre) {
        jugada.desenlace = DESENLACE::salir;
        return jugada;
    }
    if (teclas.retorno) {
        if (ensalir()) {
            jugada.desenlace = DESENLACE::salir;
            return jugada;
        }
        if (intenta(elegida)) {
            aceptada = true;
            jugada.desenlace = DESENLACE::acepta;
            return jugada;
        }
        jugada.desenlace = DESENLACE::rechaza;
        redibujar = true;
    }
    jugada.vertical = muevevertical(*this, teclas);
    return jugada;
}
