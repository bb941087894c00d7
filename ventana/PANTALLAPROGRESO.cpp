#include "ventana/PANTALLAPROGRESO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "catalogo/CATALOGO.h"
#include "ventana/decisiones/MARCOPROGRESO.h"
#include "catalogo/idioma.h"
#include "config.h"
#include "ventana/dibujo.h"

PANTALLAPROGRESO::PANTALLAPROGRESO(SDL_Surface* screen, COLOR* color, TTF_Font* fuente, int ancho)
    : screen(screen), color(color), fuente(fuente), ancho(ancho), copia(copiapantalla(screen)),
      ultimaentera(std::chrono::steady_clock::now()), siempreentera(getenv("RETRATERO_REFRESCO_ENTERO") != nullptr)
{
    *color = "ROJO";
    const char titulo[36] = N_("COPIANDO ARCHIVOS, POR FAVOR ESPERE");
    pegatexto(copia, fuente, _(titulo), color->color, enlugarde(fuente, titulo, _(titulo), ancho / 2 - 3 * 35), 35);
}

PANTALLAPROGRESO::~PANTALLAPROGRESO()
{
    SDL_FreeSurface(antesdeesperar);
    SDL_FreeSurface(copia);
    for (SDL_Surface* rotulo : porcentajes)
        SDL_FreeSurface(rotulo);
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
    anota(pegaporcentaje(porcentaje, medidas.xporcentaje));
    muestra();
}

SDL_Rect PANTALLAPROGRESO::pegaporcentaje(int porcentaje, int x)
{
    const std::string texto = std::to_string(porcentaje) + "%";
    if (porcentaje < 0 || porcentaje > 100)
        return pegatexto(screen, fuente, texto.c_str(), color->color, x, 45);
    SDL_Surface*& rotulo = porcentajes[porcentaje];
    if (!rotulo)
        rotulo = TTF_RenderUTF8_Blended(fuente, texto.c_str(), color->color);
    return pega(rotulo, screen, x, 45);
}

void PANTALLAPROGRESO::muestra()
{
    // Sending the whole window to the X server for every picture is most of an
    // export's time; each frame changes only the bar and two texts.
    const auto ahora = std::chrono::steady_clock::now();
    if (siempreentera || (screen->flags & SDL_DOUBLEBUF) || ahora - ultimaentera >= std::chrono::milliseconds(500)) {
        SDL_Flip(screen);
        ultimaentera = ahora;
    } else {
        // One rectangle around both: they cover nearly the same rows, and two
        // would have the X server copy those twice.
        SDL_Rect area = sucio;
        if (area.w == 0 || area.h == 0)
            area = restaurado;
        else if (restaurado.w != 0 && restaurado.h != 0)
            area = abarca(area, restaurado);
        SDL_UpdateRects(screen, area.w != 0 && area.h != 0 ? 1 : 0, &area);
    }
    restaurado = {0, 0, 0, 0};
}

SDL_Rect PANTALLAPROGRESO::abarca(const SDL_Rect& a, const SDL_Rect& b)
{
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0),
            static_cast<Uint16>(y1 - y0)};
}

void PANTALLAPROGRESO::anota(const SDL_Rect& area)
{
    if (area.w == 0 || area.h == 0)
        return;
    sucio = sucio.w == 0 || sucio.h == 0 ? area : abarca(sucio, area);
}

void PANTALLAPROGRESO::copiaarea(const SDL_Rect& area)
{
    const SDL_PixelFormat& de = *copia->format;
    const SDL_PixelFormat& a = *screen->format;
    const bool mismoformato = de.BitsPerPixel == a.BitsPerPixel && de.Rmask == a.Rmask && de.Gmask == a.Gmask &&
                              de.Bmask == a.Bmask && de.Amask == a.Amask &&
                              !(copia->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY));
    // SDL's blit copies with non-temporal stores, which push the area out of the
    // cache just before the next frame draws on it; rows of the same format are
    // plain copies.
    if (!mismoformato || SDL_MUSTLOCK(copia) || SDL_LockSurface(screen) != 0) {
        SDL_Rect origen = area, destino = area;
        SDL_UpperBlit(copia, &origen, screen, &destino);
        return;
    }
    const size_t largo = static_cast<size_t>(area.w) * a.BytesPerPixel;
    for (int y = area.y; y < area.y + area.h; ++y)
        std::memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch + area.x * a.BytesPerPixel,
                    static_cast<const Uint8*>(copia->pixels) + y * copia->pitch + area.x * a.BytesPerPixel, largo);
    SDL_UnlockSurface(screen);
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
        restaurado = {0, 0, static_cast<Uint16>(resolX), static_cast<Uint16>(resolY)};
        entera = false;
    } else if (sucio.w != 0 && sucio.h != 0) {
        copiaarea(sucio);
        restaurado = sucio;
    }
    sucio = {0, 0, 0, 0};
}

void PANTALLAPROGRESO::espera(const SUCESO& suceso)
{
    aviso(suceso);
    const std::string linea = CATALOGO::linea(suceso);
    SDL_FreeSurface(antesdeesperar);
    antesdeesperar = copiapantalla(screen);
    *color = "AMARILLO";
    const std::string texto = linea.substr(0, linea.find('\n'));
    pegatexto(screen, fuente, texto.c_str(), color->color, 10, resolY / 2);
    SDL_Flip(screen);
}

void PANTALLAPROGRESO::aviso(const SUCESO& suceso)
{
    fputs(CATALOGO::linea(suceso).c_str(), stderr);
    fflush(stderr);
}

void PANTALLAPROGRESO::empieza()
{
    if (!antesdeesperar)
        return;
    pega(antesdeesperar, screen, 0, 0);
    SDL_Flip(screen);
    SDL_FreeSurface(antesdeesperar);
    antesdeesperar = nullptr;
}

void PANTALLAPROGRESO::imagen(int porcentaje, const std::string& archivo)
{
    algunaimagen = true;
    if (porcentaje > 100)
        return;
    pendiente = true;
    porcentajependiente = porcentaje;
    archivopendiente = archivo;
    copiando();
}

void PANTALLAPROGRESO::copiando()
{
    if (pendiente && (!conmarco || std::chrono::steady_clock::now() - ultimomarco >= pausa))
        muestrapendiente();
}

void PANTALLAPROGRESO::muestrapendiente()
{
    marco(porcentajependiente, archivopendiente);
    restaura();
    ultimomarco = std::chrono::steady_clock::now();
    conmarco = true;
    pendiente = false;
}

void PANTALLAPROGRESO::hecha(const COPIAHECHA& copia)
{
    for (const SUCESO& suceso : copia.avisos)
        aviso(suceso);
}

void PANTALLAPROGRESO::sincontactos()
{
    fprintf(stderr, "%s\n", _("Error o no hay contactos :-("));
}

void PANTALLAPROGRESO::termina()
{
    if (pendiente)
        muestrapendiente();
    else if (algunaimagen)
        restaura();
}
