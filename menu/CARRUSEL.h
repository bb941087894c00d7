// What the contact carousel holds: three slots, left to right, each with the
// address of its contact (none for a slot still empty or for an empty index).
#pragma once

#include <optional>
#include <string>

class CARRUSEL {
public:
    enum HUECO { izquierdo, central, derecho };
    struct PUNTO {
        int x, y;
    };

    std::optional<std::string> etiquetas[3];

    // A new contact comes in at the right; the others move one slot to the left.
    void entra(std::optional<std::string> etiqueta);

    static PUNTO posicionimagen(HUECO hueco, int ancho, int alto);
    static PUNTO posicionetiqueta(HUECO hueco, int ancho, int alto);
    // The slide's offsets: 0, 2, 4, … below a third of the width.
    static int nmarcos(int ancho) { return (ancho / 3 + 1) / 2; }
};
