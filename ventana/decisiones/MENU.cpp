#include "ventana/decisiones/MENU.h"

const char* MENU::texto(int entrada, bool seleccionada)
{
    static const char* const marcadas[nentradas] = {"> Modo Normal", "> Sigueinte Contacto ",
                                                    "> Copiar solo avatares de: ", "> Lista de contactos", "> Salir"};
    static const char* const llanas[nentradas] = {"Modo Normal", "Sigueinte Contacto", "Copiar solo avatares de: ",
                                                  "Lista de contactos", "Salir"};
    return seleccionada ? marcadas[entrada] : llanas[entrada];
}

MENU::JUGADA MENU::pulsa(const TECLAS& teclas)
{
    JUGADA jugada;
    if (teclas.cierre) {
        jugada.accion = salir;
        return jugada;
    }
    if (teclas.retorno) {
        jugada.accion = seleccion;
        redibujar = true;
    }
    jugada.vertical = muevevertical(*this, teclas);
    return jugada;
}
