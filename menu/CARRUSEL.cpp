/*
 * Shifts the addresses of the three slots and computes where pictures and labels go.
 */
#include "menu/CARRUSEL.h"

#include <utility>

void CARRUSEL::entra(std::optional<std::string> etiqueta)
{
    // Left to right, so each address moves on before its slot is overwritten.
    etiquetas[izquierdo] = std::move(etiquetas[central]);
    etiquetas[central] = std::move(etiquetas[derecho]);
    etiquetas[derecho] = std::move(etiqueta);
}

CARRUSEL::PUNTO CARRUSEL::posicionimagen(HUECO hueco, int ancho, int alto)
{
    // For 600 by 480, x is 100, 300 or 500 and y is 185.
    return {(2 * hueco + 1) * (ancho / 6), alto / 2 - 55};
}

CARRUSEL::PUNTO CARRUSEL::posicionetiqueta(HUECO hueco, int ancho, int alto)
{
    const PUNTO imagen = posicionimagen(hueco, ancho, alto);
    return {imagen.x - 10, alto / 2 + 55};
}
