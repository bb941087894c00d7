/*
 * Drives the program's SDL screens without a real display. Keys are fed both through SDL's table
 * of key states and through its event queue: pulsa holds them until suelta, with a filter that
 * undoes releases meanwhile, while toca and encola only queue events. SESION keeps the screen, the
 * font and the opened account together, and the last functions read back what was drawn.
 */
#include "apoyosdl.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "config.h"
#include "util/DIRECTORIOS.h"
#include "ventana/VENTANA.h"
#include "ventana/PANTALLACUENTAS.h"

namespace apoyo {

void arrancasdl()
{
    // SDL_Init reads these variables, so they must be set before it.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(SDL_GetError());
}

namespace {

std::vector<SDLKey> retenidas;

// SDL_SetVideoMode releases every key (the program calls it after the test has
// held them): keep them held and drop the release events.
int retiene(const SDL_Event* evento)
{
    if (evento->type != SDL_KEYUP)
        return 1;
    for (SDLKey tecla : retenidas)
        if (evento->key.keysym.sym == tecla) {
            // SDL has already marked the key as released when it calls the filter, so its state is
            // put back; returning 0 drops the event.
            SDL_GetKeyState(nullptr)[tecla] = 1;
            return 0;
        }
    return 1;
}

void encolatecla(Uint8 tipo, SDLKey tecla)
{
    SDL_Event evento = {};
    evento.type = tipo;
    evento.key.state = tipo == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    evento.key.keysym.sym = tecla;
    // Pushing an event neither changes the table of key states nor passes through the filter, so
    // pulsa has to write the table itself.
    SDL_PushEvent(&evento);
}

} // namespace

void suelta()
{
    // The list is emptied first, so that the filter stops holding these keys.
    retenidas.clear();
    int n = 0;
    Uint8* teclas = SDL_GetKeyState(&n);
    for (int i = 0; i < n; ++i)
        teclas[i] = 0;
}

void pulsa(const std::vector<SDLKey>& teclas)
{
    // Setting a filter empties SDL's queue.
    if (SDL_GetEventFilter() != retiene)
        SDL_SetEventFilter(retiene);
    // Only the keys of the latest call stay held: A and then B leaves just B.
    suelta();
    retenidas = teclas;
    Uint8* estado = SDL_GetKeyState(nullptr);
    for (SDLKey tecla : teclas) {
        estado[tecla] = 1;
        encolatecla(SDL_KEYDOWN, tecla);
    }
}

void toca(const std::vector<SDLKey>& teclas)
{
    for (SDLKey tecla : teclas) {
        encolatecla(SDL_KEYDOWN, tecla);
        encolatecla(SDL_KEYUP, tecla);
    }
}

void encola(int eventos)
{
    for (int i = 0; i < eventos; ++i) {
        SDL_Event evento = {};
        evento.type = SDL_USEREVENT;
        SDL_PushEvent(&evento);
    }
}

VENTANA* arrancaprograma(const std::optional<AJUSTES>& ajustes, const std::optional<std::string>& carpetaperfil)
{
    arrancasdl();
    pulsa({SDLK_RETURN});
    // Held for the rest of the process, as the program holds it.
    static VENTANA* ventana = nullptr;
    // The parameter hides the function of the same name, hence apoyo::. Return stays held while
    // the constructor runs.
    ventana = new VENTANA(ajustes.value_or(apoyo::ajustes()), carpetaperfil, PAUSAS::ninguna());
    suelta();
    return ventana;
}

SESION::SESION()
{
    arrancasdl();
    screen = SDL_SetVideoMode(600, 480, 32, 0);
    TTF_Init();
    // The name is relative to the working directory. fuente is null when the font cannot be
    // opened, which the destructor allows for.
    fuente = TTF_OpenFont("comic.ttf", 12);
}

SESION::~SESION()
{
    // The account and the font go before the libraries are shut down. SDL_Quit frees the screen
    // itself.
    trata.reset();
    if (fuente)
        TTF_CloseFont(fuente);
    TTF_Quit();
    SDL_Quit();
}

TRATARAMSN& SESION::abre(const std::vector<SDLKey>& teclas, int eventos,
                         const std::optional<std::string>& carpetaperfil)
{
    // The keys go first: pulsa may install the filter, which would empty the queue of events
    // already added.
    pulsa(teclas);
    encola(eventos);
    trata = PANTALLACUENTAS(screen, &color, fuente, pausas).abre(carpetaperfil, trazas);
    return *trata;
}

SDL_Color pixel(SDL_Surface* superficie, int x, int y)
{
    SDL_LockSurface(superficie);
    // Rows are pitch bytes apart, which can be more than their pixels take. With 4-byte pixels,
    // (2, 1) is at pitch + 8.
    const Uint8* fila = static_cast<const Uint8*>(superficie->pixels) + y * superficie->pitch;
    Uint32 valor = 0;
    memcpy(&valor, fila + x * superficie->format->BytesPerPixel, superficie->format->BytesPerPixel);
    SDL_UnlockSurface(superficie);
    SDL_Color color = {0, 0, 0, 0};
    SDL_GetRGB(valor, superficie->format, &color.r, &color.g, &color.b);
    return color;
}

bool mismospixeles(SDL_Surface* a, SDL_Surface* b)
{
    SDL_LockSurface(a);
    SDL_LockSurface(b);
    bool iguales = a->w == b->w && a->h == b->h;
    // Only the pixels of each row are compared, not its padding. The pixel size of a serves for
    // both, so the surfaces must share a format.
    for (int y = 0; iguales && y < a->h; ++y)
        iguales = memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                         static_cast<size_t>(a->w) * a->format->BytesPerPixel) == 0;
    SDL_UnlockSurface(b);
    SDL_UnlockSurface(a);
    return iguales;
}

} // namespace apoyo
