// Where the contact carousel's three slots stand, left to right, and how far
// its slide goes.
#pragma once

class CARRUSEL {
public:
    enum HUECO { izquierdo, central, derecho };
    struct PUNTO {
        int x, y;
    };

    static PUNTO posicionimagen(HUECO hueco, int ancho, int alto);
    static PUNTO posicionetiqueta(HUECO hueco, int ancho, int alto);
    // The slide's offsets: 0, 2, 4, … below a third of the width.
    static int nmarcos(int ancho) { return (ancho / 3 + 1) / 2; }
};
