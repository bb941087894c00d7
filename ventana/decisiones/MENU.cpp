#include "ventana/decisiones/MENU.h"

#include "catalogo/idioma.h"

const char* MENU::texto(int entrada, bool seleccionada)
{
    // TRANSLATORS: a selected entry of the main menu; the contact's name follows "Copiar solo avatares de: " at a
    // fixed place, which its text must not reach.
    static const char* const marcadas[nentradas] = {N_("> Modo Normal"), N_("> Sigueinte Contacto "),
                                                    N_("> Copiar solo avatares de: "), N_("> Lista de contactos"),
                                                    N_("> Salir")};
    // TRANSLATORS: an entry of the main menu, not selected.
    static const char* const llanas[nentradas] = {N_("Modo Normal"), N_("Sigueinte Contacto"),
                                                  N_("Copiar solo avatares de: "), N_("Lista de contactos"),
                                                  N_("Salir")};
    return _(seleccionada ? marcadas[entrada] : llanas[entrada]);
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
