#include "ventana/dibujo.h"

#include <SDL_image.h>

#include "config.h"

SDL_Rect pega(SDL_Surface* origen, SDL_Surface* destino, int x, int y)
{
    SDL_Rect lugar = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    if (!origen || !destino)
        return lugar;
    // SDL leaves the clipped rectangle it drew on in lugar.
    SDL_UpperBlit(origen, nullptr, destino, &lugar);
    return lugar;
}

SDL_Rect pegatexto(SDL_Surface* destino, TTF_Font* fuente, const char* texto, SDL_Color color, int x, int y)
{
    if (!texto || !*texto)
        return {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_Surface* rotulo = TTF_RenderUTF8_Blended(fuente, texto, color);
    const SDL_Rect lugar = pega(rotulo, destino, x, y);
    SDL_FreeSurface(rotulo);
    return lugar;
}

int enlugarde(TTF_Font* fuente, const char* original, const char* traducido, int x)
{
    int anchooriginal = 0, anchotraducido = 0, alto = 0;
    if (original == traducido || TTF_SizeUTF8(fuente, original, &anchooriginal, &alto) != 0 ||
        TTF_SizeUTF8(fuente, traducido, &anchotraducido, &alto) != 0)
        return x;
    return x + (anchooriginal - anchotraducido) / 2;
}

SDL_Surface* creasuperficiepantalla()
{
    const SDL_PixelFormat* formato = SDL_GetVideoInfo()->vfmt;
    return SDL_CreateRGBSurface(SDL_HWSURFACE, resolX, resolY, formato->BitsPerPixel, formato->Rmask,
                                formato->Gmask, formato->Bmask, formato->Amask);
}

SDL_Surface* copiapantalla(SDL_Surface* pantalla)
{
    SDL_Surface* copia = creasuperficiepantalla();
    if (copia && pantalla) {
        SDL_Rect todo = {0, 0, static_cast<Uint16>(resolX), static_cast<Uint16>(resolY)};
        SDL_UpperBlit(pantalla, nullptr, copia, &todo);
    }
    return copia;
}

SDL_Surface* decodifica(const unsigned char* datos, size_t largo)
{
    return IMG_Load_RW(SDL_RWFromMem(const_cast<unsigned char*>(datos), static_cast<int>(largo)), 1);
}

namespace {

constexpr SDLKey teclasleidas[REGISTROTECLAS::nteclas] = {SDLK_RETURN, SDLK_UP, SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT};

int cualtecla(SDLKey tecla)
{
    int k = 0;
    while (k < REGISTROTECLAS::nteclas && teclasleidas[k] != tecla)
        ++k;
    return k;
}

REGISTROTECLAS::EVENTO traduce(const SDL_Event& evento)
{
    using EVENTO = REGISTROTECLAS::EVENTO;
    switch (evento.type) {
    case SDL_KEYDOWN:
        return {EVENTO::pulsa, cualtecla(evento.key.keysym.sym)};
    case SDL_KEYUP:
        return {EVENTO::suelta, cualtecla(evento.key.keysym.sym)};
    case SDL_QUIT:
        return {EVENTO::cierre};
    default:
        return {};
    }
}

bool sueltaencola(SDLKey tecla)
{
    SDL_Event cola[128]; // all that SDL 1.2's queue holds
    const int n = SDL_PeepEvents(cola, 128, SDL_PEEKEVENT, SDL_KEYUPMASK);
    for (int i = 0; i < n; ++i)
        if (cola[i].key.keysym.sym == tecla)
            return true;
    return false;
}

} // namespace

TECLAS leeteclas(REGISTROTECLAS& registro, const SDL_Event& evento, const Uint8* estado)
{
    std::array<bool, REGISTROTECLAS::nteclas> perdidas{};
    for (int k = 0; k < REGISTROTECLAS::nteclas; ++k)
        perdidas[static_cast<size_t>(k)] =
            registro.retenida(k) && !estado[teclasleidas[k]] && !sueltaencola(teclasleidas[k]);
    return registro.toma(traduce(evento), perdidas);
}
