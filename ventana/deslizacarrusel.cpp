#include <cstdio>

#include "catalogo/idioma.h"
#include "config.h"
#include "assets/gfx.h"
#include "ventana/VENTANA.h"
#include "ventana/dibujo.h"
#include "ventana/decisiones/CARRUSEL.h"
#include "util/textos.h"

void VENTANA::siguientecontacto()
{
    color = "AMARILLO";
    actual.avanzacontacto(trata->lista);
    // Its trace, as the label's copy has always been traced.
    fputs("Operador igual Ccadena\nStrcp\nReturn \n", stdout);
    etiqueta = actual.nombrecont(nullptr, 0);
    nombreactual = etiqueta.texto;

    SDL_FreeSurface(imgizq);
    imgizq = imgcen;
    imgcen = imgder;
    SDL_FreeSurface(nomizq);
    nomizq = nomcen;
    nomcen = nomder;

    imgder = decodifica(gfxtux, gfxtux_len);
    if (!imgder) {
        printf(_("Fallo al carfar el siguint:\n %s"), SDL_GetError());
        salir();
    }
    // An empty index, or a contact filed under an empty address, has no label.
    nomder = nullptr;
    if (*nombreactual) {
        nomder = TTF_RenderUTF8_Blended(fuente, nombreactual, color.color);
        if (!nomder) {
            printf(_("Fallo al carfar el nombre: %s\n"), SDL_GetError());
            salir();
        }
    }
}

void VENTANA::dibujacarrusel(int desplazamiento)
{
    using H = CARRUSEL::HUECO;
    const H orden[3] = {CARRUSEL::derecho, CARRUSEL::izquierdo, CARRUSEL::central};
    SDL_Surface* const imagenes[3] = {imgizq, imgcen, imgder};
    SDL_Surface* const etiquetas[3] = {nomizq, nomcen, nomder};
    for (H hueco : orden) {
        const CARRUSEL::PUNTO lugar = CARRUSEL::posicionimagen(hueco, resolX, resolY);
        pega(imagenes[hueco], screen, lugar.x - desplazamiento, lugar.y);
    }
    for (H hueco : orden) {
        const CARRUSEL::PUNTO lugar = CARRUSEL::posicionetiqueta(hueco, resolX, resolY);
        pega(etiquetas[hueco], screen, lugar.x - desplazamiento, lugar.y);
    }
}

void VENTANA::deslizacarrusel(char (&nombre)[255])
{
    for (int marco = 0; marco < CARRUSEL::nmarcos(resolX); ++marco) {
        pega(fondo, screen, 0, 0);
        dibujacarrusel(2 * marco);
        SDL_Flip(screen);
    }
    siguientecontacto();
    borrarconfondo();
    SDL_WM_SetCaption(_("RETRATERO  -> Menú Principal <-"), nullptr);
    copiatexto(nombre, actual.nombrecont(nullptr, 0).texto);
}
