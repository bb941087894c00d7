#include "graphics/PANTALLAPROGRESO.h"

#include <algorithm>

#include "amsn/MARCOPROGRESO.h"
#include "app/config.h"
#include "graphics/dibujo.h"

PANTALLAPROGRESO::PANTALLAPROGRESO(SDL_Surface* screen, COLOR* color, TTF_Font* fuente, int ancho)
    : screen(screen), color(color), fuente(fuente), ancho(ancho), copia(copiapantalla(screen))
{
    *color = "ROJO";
    const char titulo[36] = "COPIANDO ARCHIVOS, POR FAVOR ESPERE";
    pegatexto(copia, fuente, titulo, color->color, ancho / 2 - 3 * 35, 35);
}

PANTALLAPROGRESO::~PANTALLAPROGRESO()
{
    SDL_FreeSurface(copia);
}

void PANTALLAPROGRESO::marco(int porcentaje, const std::string& archivo)
{
    const MARCOPROGRESO medidas = MARCOPROGRESO::calcula(porcentaje, ancho, archivo.size());
    SDL_Rect barra = {10, 50, static_cast<Uint16>(medidas.anchobarra), 10};
    // SDL leaves the clipped rectangle it filled in barra.
    if (SDL_FillRect(screen, &barra, SDL_MapRGB(screen->format, 255, 0, 0)) == 0)
        anota(barra);
    *color = "AZUL";
    anota(pegatexto(screen, fuente, archivo.c_str(), color->color, medidas.xnombre, 55));
    *color = "BLANCO";
    const std::string texto = std::to_string(porcentaje) + "%";
    anota(pegatexto(screen, fuente, texto.c_str(), color->color, medidas.xporcentaje, 45));
    SDL_Flip(screen);
}

void PANTALLAPROGRESO::anota(const SDL_Rect& area)
{
    if (area.w == 0 || area.h == 0)
        return;
    if (sucio.w == 0 || sucio.h == 0) {
        sucio = area;
        return;
    }
    const int x0 = std::min(sucio.x, area.x), y0 = std::min(sucio.y, area.y);
    const int x1 = std::max(sucio.x + sucio.w, area.x + area.w), y1 = std::max(sucio.y + sucio.h, area.y + area.h);
    sucio = {static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0),
             static_cast<Uint16>(y1 - y0)};
}

void PANTALLAPROGRESO::restaura()
{
    if (!copia)
        return;
    // The whole screen is 1.1 MB to copy for every picture, most of a frame's cost;
    // after the first restore only the frame's own area differs from the copy. A
    // real double buffer holds the older frame after a flip: it always gets it all.
    if (entera || (screen->flags & SDL_DOUBLEBUF)) {
        SDL_Rect todo = {0, 0, static_cast<Uint16>(resolX), static_cast<Uint16>(resolY)};
        SDL_UpperBlit(copia, nullptr, screen, &todo);
        entera = false;
    } else if (sucio.w != 0 && sucio.h != 0) {
        SDL_Rect origen = sucio, destino = sucio;
        SDL_UpperBlit(copia, &origen, screen, &destino);
    }
    sucio = {0, 0, 0, 0};
}
