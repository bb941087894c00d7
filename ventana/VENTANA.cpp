#include "ventana/VENTANA.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "catalogo/idioma.h"
#include "config.h"
#include "assets/gfx.h"
#include "amsn/CAMINO.h"
#include "ventana/PANTALLAPROGRESO.h"
#include "ventana/dibujo.h"
#include "ventana/PANTALLACUENTAS.h"
#include "util/textos.h"

namespace {

// The two critical messages, their msgids byte for byte as users have always seen them.
const char errorfuente[] = N_("****ERRROR CR"
                              "\xc3\x83\xc2\x84\xc3\x82\xc2\x82\xc3\x83\xc2\x82\xc3\x82\xc2\x83"
                              "\xc3\x84\xc2\x82\xc3\x82\xc2\x82\xc3\x83\xc2\x82\xc3\x82\xc2\x8d"
                              "TICO!!!!****\n%s");
const char errorpantalla[] = N_("****ERROR CR"
                                "\xc3\x83\xc2\xaf\xc3\x85\xc2\xbc\xc3\x85\xc2\x93"
                                "TICO!!!****\nNo se pudo iniciar screen");

[[noreturn]] void fallofuente()
{
    printf(_(errorfuente), SDL_GetError());
    exit(1);
}

[[noreturn]] void fallotux()
{
    fprintf(stderr, _("Fallo al carfar el siguint: %s"), SDL_GetError());
    SDL_Quit();
    exit(1);
}

} // namespace

VENTANA::VENTANA(AJUSTES ajustes, const std::optional<std::string>& carpetaperfil, const PAUSAS& pausas)
    : ajustes(std::move(ajustes)), pausas(pausas), pantallacompleta(fullscreen), ancho(resolX), alto(resolY)
{
    color = "NEGRO";
    if (SDL_Init(SDL_INIT_EVERYTHING) != 0) {
        fprintf(stderr, _("Fallo al iniciar SDL%s"), SDL_GetError());
        exit(1);
    }
    // SDL 1.2's timer subsystem runs a thread that wakes every millisecond, over 1 %
    // of a core while the menu waits; nothing here uses SDL timers.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    if (TTF_Init() != 0)
        fallofuente();
    fuente = TTF_OpenFont("comic.ttf", 12);
    fuentegrande = TTF_OpenFont("comic.ttf", 24);
    fuentemedia = TTF_OpenFont("comic.ttf", 16);
    // The menu draws with all three sizes: any one missing is as fatal as the first.
    if (!fuente || !fuentegrande || !fuentemedia)
        fallofuente();

    const Uint32 banderas = SDL_HWSURFACE | SDL_ANYFORMAT | SDL_DOUBLEBUF | (fullscreen == 1 ? SDL_FULLSCREEN : 0);
    screen = SDL_SetVideoMode(resolX, resolY, 32, banderas);
    if (!screen) {
        printf("%s", _(errorpantalla));
        SDL_Quit();
        exit(1);
    }
    SDL_WM_SetCaption("RETRATERO", nullptr);

    tux = decodifica(gfxtux, gfxtux_len);
    if (!tux)
        fallotux();
    video = SDL_GetVideoInfo();
    lienzo = creasuperficiepantalla();
    pega(tux, lienzo, 0, 0);
    if (!lienzo)
        fallotux();

    SDL_Surface* decodificado = decodifica(gfxfondo, gfxfondo_len);
    fondo = creasuperficiepantalla();
    pega(decodificado, fondo, 0, 0);
    SDL_FreeSurface(decodificado);
    borrarconfondo();

    trata = PANTALLACUENTAS(screen, &color, fuente, pausas).abre(carpetaperfil, trazas);
    printf("Cargando fondo....");
    for (int i = 0; i < 3; ++i)
        siguientecontacto();
    nombres = trata->lista.nombres(&trazas);
}

void VENTANA::texto(TTF_Font* fuenteusada, const char* mensaje, int x, int y, const char* nombrecolor,
                     int refresco)
{
    if (!fuente) {
        printf("Error en PrintfSDL, no se ha cargado la fuente!");
        exit(1);
    }
    if (!mensaje) {
        printf("Error en PrintfSDL, no se especifico ningun array de caracteres");
        exit(1);
    }
    if (!screen) {
        printf("Error en PrintfSDL, screen no esta indicializado!!");
        exit(1);
    }
    if (nombrecolor)
        color = nombrecolor;
    if (!*mensaje)
        return;
    SDL_FreeSurface(ultimotexto);
    ultimotexto = TTF_RenderUTF8_Blended(fuenteusada, mensaje, color.color);
    pega(ultimotexto, screen, x, y);
    if (refresco == 1) {
        SDL_Flip(screen);
        printf("Refresco\n");
    }
}

void VENTANA::printfSDL(const char* mensaje, int x, int y, const char* nombrecolor, int refresco)
{
    texto(fuente, mensaje, x, y, nombrecolor, refresco);
}

void VENTANA::borrarconfondo()
{
    pega(fondo, screen, 0, 0);
    SDL_Flip(screen);
}

void VENTANA::salir()
{
    SDL_Quit();
    exit(1);
}

int VENTANA::exportatodos()
{
    SDL_WM_SetCaption(_("RETRATERO: ->Redistribullendo imágenes<-"), nullptr);
    PANTALLAPROGRESO progreso(screen, &color, fuente, ancho);
    exportada = CAMINO::exporta(*trata, ajustes, progreso).desenlace;
    return exportada.resultado;
}

int VENTANA::exportauno(const char* direccion)
{
    char titulo[255] = "";
    copiatexto(titulo, compone(_("RETRATERO: ->copiando %s<-"), direccion).c_str());
    SDL_WM_SetCaption(titulo, nullptr);
    PANTALLAPROGRESO progreso(screen, &color, fuente, ancho);
    exportada = CAMINO::exporta(*trata, ajustes, progreso, UNCONTACTO{actual.contactoac, direccion}).desenlace;
    return exportada.resultado;
}
