#include "ventana/decisiones/PAGINADOR.h"

void PAGINADOR::arriba()
{
    if (vacio())
        return;
    if (fila > 0) {
        --fila;
    } else if (inicio > paso) {
        inicio -= paso;
        fila = paso;
    } else if (inicio > 0) {
        inicio = 0;
        fila = paso;
    } else {
        inicio = ultimo - paso < 0 ? 0 : ultimo - paso;
        fila = ultimo - inicio;
    }
}

void PAGINADOR::abajo()
{
    if (vacio())
        return;
    if (fila < filas - 2 && inicio + fila < ultimo) {
        ++fila;
    } else if (inicio < ultimo - paso) {
        inicio += paso;
        fila = 0;
    } else {
        inicio = 0;
        fila = 0;
    }
}

void PAGINADOR::derecha()
{
    if (vacio())
        return;
    fila = 0;
    if (inicio + paso < ultimo)
        inicio += paso;
    else
        fila = ultimo - inicio;
}

void PAGINADOR::izquierda()
{
    if (vacio())
        return;
    if (inicio >= paso)
        inicio -= paso;
    fila = 0;
}

PAGINADOR::JUGADA PAGINADOR::pulsa(const TECLAS& teclas)
{
    static constexpr struct {
        bool TECLAS::*tecla;
        void (PAGINADOR::*mueve)();
    } flechas[] = {{&TECLAS::arriba, &PAGINADOR::arriba},
                   {&TECLAS::abajo, &PAGINADOR::abajo},
                   {&TECLAS::derecha, &PAGINADOR::derecha},
                   {&TECLAS::izquierda, &PAGINADOR::izquierda}};
    JUGADA jugada;
    if (teclas.cierre) {
        jugada.cierra = true;
        return jugada;
    }
    for (const auto& flecha : flechas) {
        if (teclas.*flecha.tecla) {
            (this->*flecha.mueve)();
            redibujar = true;
        }
    }
    if (teclas.retorno) {
        jugada.elige = true;
    } else if (redibujar) {
        jugada.redibuja = true;
        redibujar = false;
    }
    return jugada;
}
