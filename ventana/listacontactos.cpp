#include <cstdio>

#include "catalogo/idioma.h"
#include "config.h"
#include "ventana/VENTANA.h"
#include "ventana/dibujo.h"
#include "ventana/decisiones/PAGINADOR.h"
#include "util/textos.h"

void VENTANA::dibujapagina(int inicio, int fila, int ultimo)
{
    borrarconfondo();
    const int paso = PAGINADOR(resolY, ultimo).paso;
    for (int i = 0; i <= paso && inicio + i <= ultimo && nombres[static_cast<size_t>(inicio + i)]; ++i) {
        char numero[12];
        numerocar(inicio + i, numero);
        printfSDL(numero, 1, 10 * i, i == fila ? "VERDE" : "AMARILLO", 0);
        printfSDL(nombres[static_cast<size_t>(inicio + i)], 16, 10 * i, i == fila ? "ROJO" : "AZUL", 0);
    }
    SDL_Flip(screen);
}

void VENTANA::listacontactos(char (&nombre)[255])
{
    borrarconfondo();
    teclas = SDL_GetKeyState(nullptr);
    delay(pausas.entralista);
    PAGINADOR pagina(resolY, nombres[0] ? trata->lista.ultimo : -1);
    REGISTROTECLAS registro;
    SDL_Event evento;
    for (;;) {
        if (!SDL_PollEvent(&evento)) {
            delay(pausas.lista);
            continue;
        }
        const PAGINADOR::JUGADA jugada = pagina.pulsa(leeteclas(registro, evento, teclas));
        if (jugada.cierra)
            salir();
        if (jugada.elige)
            break;
        if (jugada.redibuja) {
            dibujapagina(pagina.inicio, pagina.fila, pagina.ultimo);
            SDL_Flip(screen);
            delay(pausas.lista);
        }
    }
    // An empty index offers no name: back to the menu with nothing chosen.
    if (pagina.vacio())
        return;
    copiatexto(nombre, nombres[static_cast<size_t>(pagina.elegido())]);
    printf("Devuelvo: %s\n", nombre);
    fflush(stdout);
    delay(pausas.lista);
    actual.elige(trata->lista, CCadena(nombre));
    if (actual.contactoac) {
        printf("Contactoac: %s\n", actual.contactoac->contacto.c_str());
        fflush(stdout);
    } else {
        fprintf(stderr, "%s \n", _("Error o no hay contactos :-("));
    }
}
