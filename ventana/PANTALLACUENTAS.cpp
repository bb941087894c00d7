#include "ventana/PANTALLACUENTAS.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "catalogo/ERRORESTANDAR.h"
#include "catalogo/idioma.h"
#include "config.h"
#include "ventana/PANTALLAPROGRESO.h"
#include "ventana/dibujo.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

PANTALLACUENTAS::PANTALLACUENTAS(SDL_Surface* screen, COLOR* color, TTF_Font* fuente, const PAUSAS& pausas)
    : screen(screen), color(color), fuente(fuente), pausas(pausas)
{
}

// Said in the window too: started from the desktop menu there is no terminal.
void PANTALLACUENTAS::sinamsn()
{
    const char original[] = N_("No se encontro el direcotrio de amsn");
    const char* mensaje = _(original);
    fprintf(stderr, "%s", mensaje);
    *color = "AMARILLO";
    pegatexto(screen, fuente, mensaje, color->color,
              enlugarde(fuente, original, mensaje, resolX / 2 - 3 * static_cast<int>(strlen(original))), resolY / 2);
    SDL_Flip(screen);
    delay(pausas.mensaje);
    exit(1);
}

std::unique_ptr<TRATARAMSN> PANTALLACUENTAS::abre(const std::optional<std::string>& carpetaperfil, TRAZAS& trazas)
{
    // The road's lines, the picker's refusals and the loader's, as they come.
    ERRORESTANDAR avisos;
    // An archive's reading is shown over the screen, which is given back once it is read.
    SDL_Surface* antes = nullptr;
    std::optional<PANTALLAPROGRESO> lectura;
    const CAMINO camino(carpetaperfil, avisos, [&](long long leidos, long long total) {
        if (!lectura) {
            antes = copiapantalla(screen);
            lectura.emplace(screen, color, fuente, resolX);
        }
        muestralectura(*lectura, carpetaperfil.value_or(""), leidos, total);
    });
    if (antes) {
        lectura.reset();
        pega(antes, screen, 0, 0);
        SDL_Flip(screen);
        SDL_FreeSurface(antes);
    }
    // Its profiles are read from there until the program ends.
    static std::shared_ptr<const COPIAPERFIL> abierta;
    abierta = camino.copia;
    if (!camino.hay())
        sinamsn();
    if (carpetaperfil) {
        for (size_t i = 0; i < camino.perfiles.size(); ++i)
            printf(_("Perfil de aMSN: %s\n"), camino.muestra(i).c_str());
        fflush(stdout);
    }
    std::shared_ptr<const DIRECTORIOS> listado;
    const int elegida = ejecuta(camino, listado, avisos);
    return camino.carga(elegida, *listado, avisos, &trazas);
}

void PANTALLACUENTAS::dibuja(const std::vector<CUENTA>& cuentas, const SELECTORCUENTAS& selector, SDL_Surface* respaldo)
{
    pega(respaldo, screen, 0, 0);
    *color = "ROJO";
    const char titulo[] = N_("SELECCIONA UNA CUENTA DE HOTMAIL");
    pegatexto(screen, fuente, _(titulo), color->color, enlugarde(fuente, titulo, _(titulo), resolX / 2 - 102), 2);
    for (int k = 0; k < selector.ncuentas(); ++k) {
        const size_t fila = static_cast<size_t>(k);
        *color = k == selector.elegida ? "VERDE" : "BLANCO";
        const CUENTA& cuenta = cuentas[fila];
        const int x = resolX / 2 - 3 * static_cast<int>(cuenta.nombre.size());
        pegatexto(screen, fuente, cuenta.mostrada().c_str(), color->color, x, 20 + 10 * k);
    }
    *color = selector.ensalir() ? "VERDE" : "ROSA";
    const char salir[] = N_("SALIR");
    pegatexto(screen, fuente, _(salir), color->color, enlugarde(fuente, salir, _(salir), resolX / 2 - 15),
              20 + 10 * selector.ncuentas());
    printf("%d\n", selector.elegida);
    fflush(stdout);
    SDL_Flip(screen);
}

void PANTALLACUENTAS::muestralectura(PANTALLAPROGRESO& lectura, const std::string& archivo, long long leidos,
                                     long long total)
{
    const auto ahora = std::chrono::steady_clock::now();
    if (leidos < total && ahora - ultimalectura < std::chrono::milliseconds(100))
        return;
    ultimalectura = ahora;
    // The bytes read, as an export's frame shows its pictures.
    lectura.marco(total > 0 ? static_cast<int>(leidos * 100 / total) : 100, archivo);
    lectura.restaura();
}

void PANTALLACUENTAS::muestrarechazo(SDL_Surface* respaldo)
{
    pega(respaldo, screen, 0, 0);
    *color = "AMARILLO";
    const char mensaje[] = N_("El contacto seleccionado no tiene imágenes almacenadas");
    pegatexto(screen, fuente, _(mensaje), color->color, enlugarde(fuente, mensaje, _(mensaje), resolX / 2 - 165), 10);
    SDL_Flip(screen);
    delay(pausas.mensaje);
}

int PANTALLACUENTAS::ejecuta(const CAMINO& camino, std::shared_ptr<const DIRECTORIOS>& listado, AVISOS& avisos)
{
    SELECTORCUENTAS selector(camino.ncuentas());
    using DESENLACE = SELECTORCUENTAS::JUGADA::DESENLACE;
    const Uint8* teclas = SDL_GetKeyState(nullptr);
    SDL_Surface* respaldo = copiapantalla(screen);
    const auto intentafila = [&](int k) {
        listado = camino.lista(k);
        return camino.juzga(k, *listado, avisos) == RECORRIDO::PASO::exportada;
    };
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
                muestrarechazo(respaldo);
                registro.olvida();
            }
            if (jugada.vertical.arriba)
                printf("UP");
            if (jugada.vertical.abajo)
                printf("DOWN");
            if (jugada.vertical.redibuja)
                dibuja(camino.cuentas, selector, respaldo);
        }
        delay(pausas.sondeo);
    }
    SDL_FreeSurface(respaldo);
    return selector.elegida;
}
