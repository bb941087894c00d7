#include "ventana/COLOR.h"

#include <cstring>

namespace {

struct ENTRADAPALETA {
    const char* nombre;
    Uint8 r, g, b;
};

constexpr ENTRADAPALETA paleta[] = {
    {"NEGRO", 0, 0, 0},         {"VIOLETA", 200, 47, 215},  {"ROJO", 255, 0, 0},
    {"AZULCLARO", 0, 240, 255}, {"DORADO", 255, 204, 0},    {"AZUL", 0, 0, 255},
    {"VERDELIMA", 154, 255, 0}, {"VERDE", 0, 255, 0},       {"ROSA", 255, 0, 255},
    {"VERDEANA", 52, 173, 69},  {"VERDEOSCURO", 0, 130, 0}, {"MORADO", 148, 10, 148},
    {"BLANCO", 255, 255, 255},  {"AMARILLO", 255, 255, 0},
};

} // namespace

COLOR COLOR::operator=(const char* nombre)
{
    if (!nombre) {
        color.r = 200;
        color.g = 47;
        color.b = 215;
        return *this;
    }
    for (const ENTRADAPALETA& entrada : paleta) {
        if (strcmp(entrada.nombre, nombre) == 0) {
            color.r = entrada.r;
            color.g = entrada.g;
            color.b = entrada.b;
            break;
        }
    }
    return *this;
}
