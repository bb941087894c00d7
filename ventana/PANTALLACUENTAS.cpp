#include "ventana/PANTALLACUENTAS.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"
#include "ventana/dibujo.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

char cuentamsn[255] = "";
std::optional<std::string> carpetaperfil;

PANTALLACUENTAS::PANTALLACUENTAS(SDL_Surface* screen, COLOR* color, TTF_Font* fuente)
    : screen(screen), color(color), fuente(fuente)
{
}

// Said in the window too: started from the desktop menu there is no terminal.
void PANTALLACUENTAS::sinamsn()
{
    const char mensaje[] = "No se encontro el direcotrio de amsn";
    fprintf(stderr, "%s", mensaje);
    *color = "AMARILLO";
    pegatexto(screen, fuente, mensaje, color->color, resolX / 2 - 3 * static_cast<int>(strlen(mensaje)), resolY / 2);
    SDL_Flip(screen);
    delay(3);
    exit(1);
}

TRATARAMSN* PANTALLACUENTAS::abre()
{
    PERFILAMSN perfil(carpetaperfil, dir);
    if (!perfil.hay())
        sinamsn();
    if (carpetaperfil) {
        printf("Perfil de aMSN: %s\n", perfil.carpeta.c_str());
        fflush(stdout);
    }
    const int elegida = ejecuta(perfil);
    copiatexto(cuentamsn, perfil.selector.direcciones[static_cast<size_t>(elegida)].c_str());
    return new TRATARAMSN(dir);
}

void PANTALLACUENTAS::dibuja(const SELECTORCUENTAS& selector, SDL_Surface* respaldo)
{
    pega(respaldo, screen, 0, 0);
    *color = "ROJO";
    pegatexto(screen, fuente, "SELECCIONA UNA CUENTA DE HOTMAIL", color->color, resolX / 2 - 102, 2);
    for (int k = 0; k < selector.ncuentas(); ++k) {
        const size_t fila = static_cast<size_t>(k);
        *color = k == selector.elegida ? "VERDE" : "BLANCO";
        const int x = resolX / 2 - 3 * static_cast<int>(selector.cuentas[fila].size());
        pegatexto(screen, fuente, selector.direcciones[fila].c_str(), color->color, x, 20 + 10 * k);
    }
    *color = selector.ensalir() ? "VERDE" : "ROSA";
    pegatexto(screen, fuente, "SALIR", color->color, resolX / 2 - 15, 20 + 10 * selector.ncuentas());
    printf("%d\n", selector.elegida);
    fflush(stdout);
    SDL_Flip(screen);
}

void PANTALLACUENTAS::muestrarechazo(const SELECTORCUENTAS& selector, int fila, SDL_Surface* respaldo)
{
    pega(respaldo, screen, 0, 0);
    *color = "AMARILLO";
    selector.avisarechazo(fila);
    pegatexto(screen, fuente, "El contacto seleccionado no tiene imágenes almacenadas", color->color,
              resolX / 2 - 165, 10);
    SDL_Flip(screen);
    delay(3);
}

int PANTALLACUENTAS::ejecuta(PERFILAMSN& perfil)
{
    SELECTORCUENTAS& selector = perfil.selector;
    using DESENLACE = SELECTORCUENTAS::JUGADA::DESENLACE;
    const Uint8* teclas = SDL_GetKeyState(nullptr);
    SDL_Surface* respaldo = copiapantalla(screen);
    selector.elegida = 0;
    selector.redibujar = true;
    selector.aceptada = false;
    const auto intentafila = [&](int k) { return perfil.abrecuenta(k, dir); };
    REGISTROTECLAS registro;
    SDL_Event evento;
    while (!selector.aceptada) {
        // What follows the accepting press stays queued for the main menu.
        while (!selector.aceptada && SDL_PollEvent(&evento)) {
            const SELECTORCUENTAS::JUGADA jugada = selector.pulsa(leeteclas(registro, evento, teclas), intentafila);
            if (jugada.desenlace == DESENLACE::salir) {
                SDL_Quit();
                exit(1);
            }
            if (jugada.desenlace == DESENLACE::rechaza) {
                muestrarechazo(selector, jugada.fila, respaldo);
                selector.rechaza(perfil.rutaamsn, dir);
                registro.olvida();
            }
            if (jugada.vertical.arriba)
                printf("UP");
            if (jugada.vertical.abajo)
                printf("DOWN");
            if (jugada.vertical.redibuja)
                dibuja(selector, respaldo);
        }
        delaya(1000);
    }
    SDL_FreeSurface(respaldo);
    return selector.elegida;
}
