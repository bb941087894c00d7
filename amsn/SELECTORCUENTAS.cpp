/*
 * Finds the account folders in a listing of the aMSN folder and lets the user pick one with the
 * keyboard. descubre fills cuentas and direcciones, which share row numbers, and must run before
 * ejecuta; the row after the last account stands for leaving. ejecuta passes each event to pulsa,
 * which decides the outcome without drawing, and then draws, prints or exits accordingly. Both
 * share dir: intenta points it at an account's cache, and rechaza points it back at the aMSN
 * folder.
 */
#include "amsn/SELECTORCUENTAS.h"

#include <cstdio>
#include <cstdlib>

#include "amsn/PERFILES.h"
#include "amsn/TRATARAMSN.h"
#include "app/config.h"
#include "graphics/dibujo.h"
#include "util/textos.h"

bool SELECTORCUENTAS::hayamsn(const DIRECTORIOS& listado)
{
    for (const std::string& entrada : listado.entradas)
        if (entrada == ".amsn")
            return true;
    return false;
}

bool SELECTORCUENTAS::escuenta(const std::string& rutaamsn, const std::string& nombre)
{
    if (espuntoopuntos(nombre))
        return false;
    // The name is enough here, so such an account is offered even without a cache; intenta finds
    // that out when it is picked.
    if (contiene(nombre.c_str(), "_hotmail_"))
        return true;
    return apuntaacarpeta(rutaamsn + nombre + "/displaypic/cache");
}

void SELECTORCUENTAS::descubre(const DIRECTORIOS& listado)
{
    cuentas.clear();
    direcciones.clear();
    elegida = 0;
    if (listado.nentradas < 0)
        return;
    const std::string rutaamsn = listado.ruta;
    const PERFILES perfiles = PERFILES::lee(rutaamsn + "profiles");
    for (const std::string& entrada : listado.entradas) {
        if (!escuenta(rutaamsn, entrada))
            continue;
        if (cuentas.size() == maxcuentas) {
            fprintf(stderr, "Hay mas de %zu cuentas, se ignora: %s\n", maxcuentas, entrada.c_str());
        } else if (entrada.size() > largofila) {
            fprintf(stderr, "Nombre de cuenta demasiado largo, se ignora: %s\n", entrada.c_str());
        } else {
            cuentas.push_back(entrada);
            // Without a login in the profiles, the address shown is worked out from the folder's
            // name.
            const std::string* login = perfiles.login(entrada);
            direcciones.push_back(login ? *login : TRATARAMSN::muestradir(entrada.c_str()));
        }
    }
}

void SELECTORCUENTAS::arriba()
{
    // With 3 accounts the rows run from 0 to 3: up from 0 lands on 3, the row for leaving, and
    // abajo goes from 3 back to 0.
    elegida = elegida == 0 ? ncuentas() : elegida - 1;
}

void SELECTORCUENTAS::abajo()
{
    elegida = elegida == ncuentas() ? 0 : elegida + 1;
}

bool SELECTORCUENTAS::intenta(int k, const std::string& rutaamsn) const
{
    const std::string cache = rutaamsn + cuentas[static_cast<size_t>(k)] + "/displaypic/cache";
    if (dir.fijaruta(cache.c_str()))
        dir.listarconbarra();
    // A listing of just "." and ".." counts 2, so an empty cache is refused.
    return dir.nentradas >= 3;
}

void SELECTORCUENTAS::rechaza(const std::string& rutaamsn) const
{
    if (dir.fijaruta(rutaamsn.c_str()))
        dir.listarconbarra();
}

void SELECTORCUENTAS::dibuja(SDL_Surface* screen, SDL_Surface* respaldo, COLOR* color, TTF_Font* fuente) const
{
    pega(respaldo, screen, 0, 0);
    *color = "ROJO";
    pegatexto(screen, fuente, "SELECCIONA UNA CUENTA DE HOTMAIL", color->color, resolX / 2 - 102, 2);
    for (int k = 0; k < ncuentas(); ++k) {
        const size_t fila = static_cast<size_t>(k);
        *color = k == elegida ? "VERDE" : "BLANCO";
        // Three pixels to the left for each character of the folder's name: 20 characters start 60
        // pixels before the middle.
        const int x = resolX / 2 - 3 * static_cast<int>(cuentas[fila].size());
        pegatexto(screen, fuente, direcciones[fila].c_str(), color->color, x, 20 + 10 * k);
    }
    *color = ensalir() ? "VERDE" : "ROSA";
    pegatexto(screen, fuente, "SALIR", color->color, resolX / 2 - 15, 20 + 10 * ncuentas());
    printf("%d\n", elegida);
    fflush(stdout);
    SDL_Flip(screen);
}

SELECTORCUENTAS::JUGADA SELECTORCUENTAS::pulsa(const TECLAS& teclas, const std::function<bool(int)>& intenta)
{
    using DESENLACE = JUGADA::DESENLACE;
    JUGADA jugada;
    // Noted before muevevertical can move elegida, so that a refusal names the row that was tried.
    jugada.fila = elegida;
    if (teclas.cierre) {
        jugada.desenlace = DESENLACE::salir;
        return jugada;
    }
    // ejecuta still empties the event queue after an acceptance; stopping here keeps those keys
    // from moving elegida off the accepted row.
    if (aceptada)
        return jugada;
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
        // The refusal message is about to cover the list, which must be drawn again after it.
        redibujar = true;
    }
    jugada.vertical = muevevertical(*this, teclas);
    return jugada;
}

void SELECTORCUENTAS::muestrarechazo(int fila, SDL_Surface* screen, SDL_Surface* respaldo, COLOR* color,
                                     TTF_Font* fuente) const
{
    pega(respaldo, screen, 0, 0);
    *color = "AMARILLO";
    fprintf(stderr, "Error!! El contacto %s no tiene imágenes guardadas o caché\n",
            direcciones[static_cast<size_t>(fila)].c_str());
    pegatexto(screen, fuente, "El contacto seleccionado no tiene imágenes almacenadas", color->color,
              resolX / 2 - 165, 10);
    SDL_Flip(screen);
    delay(3);
}

int SELECTORCUENTAS::ejecuta(const std::string& rutaamsn, SDL_Surface* screen, COLOR* color, TTF_Font* fuente)
{
    using DESENLACE = JUGADA::DESENLACE;
    // SDL owns this array and keeps it up to date as events are pumped, so it is fetched once and
    // never freed.
    const Uint8* teclas = SDL_GetKeyState(nullptr);
    SDL_Surface* respaldo = copiapantalla(screen);
    elegida = 0;
    redibujar = true;
    aceptada = false;
    const auto intentafila = [&](int k) { return intenta(k, rutaamsn); };
    SDL_Event evento;
    while (!aceptada) {
        while (SDL_PollEvent(&evento)) {
            const JUGADA jugada = pulsa(leeteclas(evento, teclas), intentafila);
            // Leaving ends the whole program, so a return from ejecuta means an account was
            // accepted.
            if (jugada.desenlace == DESENLACE::salir) {
                SDL_Quit();
                exit(1);
            }
            if (jugada.desenlace == DESENLACE::rechaza) {
                muestrarechazo(jugada.fila, screen, respaldo, color, fuente);
                rechaza(rutaamsn);
            }
            if (jugada.vertical.arriba)
                printf("UP");
            if (jugada.vertical.abajo)
                printf("DOWN");
            if (jugada.vertical.redibuja)
                dibuja(screen, respaldo, color, fuente);
        }
        delaya(1000);
    }
    SDL_FreeSurface(respaldo);
    return elegida;
}
