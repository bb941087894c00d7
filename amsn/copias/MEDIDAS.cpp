#include "amsn/copias/MEDIDAS.h"

#include <cstdint>

namespace {

uint32_t grande(std::string_view b, size_t i)
{
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k)
        v = v << 8 | static_cast<unsigned char>(b[i + k]);
    return v;
}

uint32_t pequeno(std::string_view b, size_t i)
{
    return static_cast<unsigned char>(b[i]) | static_cast<uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8;
}

} // namespace

MEDIDAS MEDIDAS::de(std::string_view bytes)
{
    MEDIDAS medidas;
    uint32_t ancho = 0, alto = 0;
    if (bytes.size() >= 24 && bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.substr(12, 4) == "IHDR") {
        ancho = grande(bytes, 16);
        alto = grande(bytes, 20);
    } else if (bytes.size() >= 10 && (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))) {
        ancho = pequeno(bytes, 6);
        alto = pequeno(bytes, 8);
    }
    // PNG allows up to 2^31 - 1; nothing larger is a picture's size.
    if (ancho > 0 && alto > 0 && ancho <= 0x7fffffff && alto <= 0x7fffffff) {
        medidas.ancho = static_cast<int>(ancho);
        medidas.alto = static_cast<int>(alto);
    }
    return medidas;
}
