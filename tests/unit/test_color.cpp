/*
 * Checks the colour a COLOR starts with and what assigning a name to it does. A known name
 * replaces red, green and blue, a null one gives a fixed colour, and any other leaves the colour
 * as it was. The value the assignment returns is checked along with the object.
 */
#include <gtest/gtest.h>

#include "ventana/COLOR.h"

namespace {

void esperacolor(const SDL_Color& c, int r, int g, int b, const char* nombre)
{
    EXPECT_EQ(c.r, r) << nombre;
    EXPECT_EQ(c.g, g) << nombre;
    EXPECT_EQ(c.b, b) << nombre;
}

} // namespace

TEST(Color, StartsRed)
{
    const COLOR color;
    esperacolor(color.color, 255, 0, 0, "new");
}

TEST(Color, EveryPaletteName)
{
    struct CASO {
        const char* nombre;
        int r, g, b;
    };
    const CASO paleta[] = {
        {"NEGRO", 0, 0, 0},         {"VIOLETA", 200, 47, 215},  {"ROJO", 255, 0, 0},
        {"AZULCLARO", 0, 240, 255}, {"DORADO", 255, 204, 0},    {"AZUL", 0, 0, 255},
        {"VERDELIMA", 154, 255, 0}, {"VERDE", 0, 255, 0},       {"ROSA", 255, 0, 255},
        {"VERDEANA", 52, 173, 69},  {"VERDEOSCURO", 0, 130, 0}, {"MORADO", 148, 10, 148},
        {"BLANCO", 255, 255, 255},  {"AMARILLO", 255, 255, 0},
    };
    COLOR color;
    for (const CASO& caso : paleta) {
        // A mark that no assignment should disturb; it is set again for each name, so a failure
        // points at the name that caused it.
        color.color.unused = 77;
        const COLOR devuelto = (color = caso.nombre);
        esperacolor(color.color, caso.r, caso.g, caso.b, caso.nombre);
        esperacolor(devuelto.color, caso.r, caso.g, caso.b, caso.nombre);
        EXPECT_EQ(color.color.unused, 77) << "the fourth byte is never touched";
    }
}

TEST(Color, NullNameGivesVioleta)
{
    COLOR color;
    color = "NEGRO";
    // The cast makes this an assignment of a name that is null.
    color = static_cast<const char*>(nullptr);
    esperacolor(color.color, 200, 47, 215, "null");
}

TEST(Color, UnknownOrLowerCaseNamesChangeNothing)
{
    for (const char* nombre : {"amarillo", "Rojo", "GRIS", "", "AZUL "}) {
        COLOR color;
        // Starts from yellow, not the initial red, so that "Rojo" taken as ROJO, or a reset, would
        // show.
        color = "AMARILLO";
        const COLOR devuelto = (color = nombre);
        esperacolor(color.color, 255, 255, 0, nombre);
        esperacolor(devuelto.color, 255, 255, 0, nombre);
    }
}
