#include "graphics/PANTALLAPROGRESO.h"

#include "amsn/exportacion.h"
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
    SDL_FillRect(screen, &barra, SDL_MapRGB(screen->format, 255, 0, 0));
    *color = "AZUL";
    pegatexto(screen, fuente, archivo.c_str(), color->color, medidas.xnombre, 55);
    *color = "BLANCO";
    const std::string texto = std::to_string(porcentaje) + "%";
    pegatexto(screen, fuente, texto.c_str(), color->color, medidas.xporcentaje, 45);
    SDL_Flip(screen);
}

void PANTALLAPROGRESO::restaura()
{
    if (!copia)
        return;
    SDL_Rect todo = {0, 0, static_cast<Uint16>(resolX), static_cast<Uint16>(resolY)};
    SDL_UpperBlit(copia, nullptr, screen, &todo);
}
