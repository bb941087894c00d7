// The current drawing colour, chosen by Spanish name.
#pragma once

#include <SDL.h>

class COLOR {
public:
    SDL_Color color = {255, 0, 0, 0};

    // A null name gives VIOLETA; a name outside the palette changes nothing.
    COLOR operator=(const char* nombre);
};
