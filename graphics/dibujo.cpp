#include "graphics/dibujo.h"

#include <SDL_image.h>

#include "app/config.h"

SDL_Rect pega(SDL_Surface* origen, SDL_Surface* destino, int x, int y)
{
    // SDL reads only x and y of a destination rectangle, so the zero size does not limit the blit;
    // it makes the area empty when a surface is missing. Coordinates are narrowed to 16 bits.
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
    // A failed rendering gives a null rotulo: pega then returns an empty area, and freeing null
    // does nothing.
    const SDL_Rect lugar = pega(rotulo, destino, x, y);
    SDL_FreeSurface(rotulo);
    return lugar;
}

SDL_Surface* creasuperficiepantalla()
{
    // SDL's video must already be initialised, as the format is read through the pointer without a
    // test.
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
    // The final 1 has SDL_image close the memory stream, on failure too. The bytes themselves are
    // only read and stay with the caller; the cast is there because SDL_RWFromMem takes a
    // non-const pointer.
    return IMG_Load_RW(SDL_RWFromMem(const_cast<unsigned char*>(datos), static_cast<int>(largo)), 1);
}

TECLAS leeteclas(const SDL_Event& evento, const Uint8* estado)
{
    // SDL updates the array as it pumps: a key pressed and released between two
    // looks leaves it as it was, and only the press taken tells of the tap.
    const SDLKey pulsada = evento.type == SDL_KEYDOWN ? evento.key.keysym.sym : SDLK_UNKNOWN;
    const auto tiene = [&](SDLKey tecla) { return estado[tecla] != 0 || pulsada == tecla; };
    return {tiene(SDLK_RETURN), tiene(SDLK_UP), tiene(SDLK_DOWN), tiene(SDLK_RIGHT), tiene(SDLK_LEFT),
            evento.type == SDL_QUIT};
}
