// A picture's own width and height, as its PNG or GIF header gives them, so
// that a page lays out before its pictures load.
#pragma once

#include <cstddef>
#include <string_view>

struct MEDIDAS {
    // The header bytes a picture's size is read from.
    static constexpr size_t cabecera = 24;

    int ancho = 0; // 0 when the header does not say
    int alto = 0;

    static MEDIDAS de(std::string_view bytes);
    bool conocidas() const { return ancho > 0 && alto > 0; }
    bool operator==(const MEDIDAS&) const = default;
};
