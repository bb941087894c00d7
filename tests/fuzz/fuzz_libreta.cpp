// Any address book: no crash; every name it gives is valid UTF-8, at most 100
// characters, with no control character, no character that shows nothing or
// turns the text's direction, no white space at either end or twice in a row,
// and no formatting code left in it. Read a few bytes at a time it gives the
// same names, and fails where the whole fails (expat may word the reason
// after another piece otherwise: ".0" after the root is an invalid token whole,
// junk after the document element when "." comes alone).
#include <cstddef>
#include <cstdint>
#include <string>

#include "amsn/album/LIBRETA.h"
#include "tests/fuzz/exige.h"
#include "util/textos.h"

namespace {

void exige(bool condicion, const char* que)
{
    ::exige(condicion, "libreta", que);
}

// The code point of the well-formed character at nombre[i], of largo bytes.
uint32_t punto(const std::string& nombre, size_t i, size_t largo)
{
    const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(nombre[i + k])); };
    if (largo == 1)
        return b(0);
    uint32_t valor = b(0) & (0x7F >> largo);
    for (size_t k = 1; k < largo; ++k)
        valor = valor << 6 | (b(k) & 0x3F);
    return valor;
}

bool invisible(uint32_t c)
{
    return c == 0xAD || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void compruebanombre(const std::string& nombre)
{
    exige(utf8reparado(nombre) == nombre, "a name that is not UTF-8");
    exige(LIBRETA::limpia(nombre) == nombre, "a name that cleaning still changes");
    size_t caracteres = 0;
    for (size_t i = 0, largo; i < nombre.size(); i += largo) {
        largo = largocaracter(nombre, i);
        exige(static_cast<unsigned char>(nombre[i]) >= 0x20, "a control character");
        exige(!invisible(punto(nombre, i, largo)), "a character that shows nothing or turns the text");
        ++caracteres;
    }
    exige(caracteres <= LIBRETA::largonombre, "a name over 100 characters");
    exige(nombre.empty() || (nombre.front() != ' ' && nombre.back() != ' '), "white space at an end");
    exige(nombre.find("  ") == std::string::npos, "white space twice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const std::string bytes(reinterpret_cast<const char*>(datos), largo);
    std::optional<SUCESO> error;
    const LIBRETA libreta = LIBRETA::analiza(bytes, error);
    std::optional<SUCESO> errorapedazos;
    const LIBRETA apedazos = LIBRETA::analiza(bytes, errorapedazos, 1 + largo % 7);
    exige(errorapedazos.has_value() == error.has_value(), "another outcome when read in pieces");
    // The input's first contact address, if it has one, is looked up.
    const size_t nombre = bytes.find("name=\"");
    if (nombre != std::string::npos) {
        const size_t fin = bytes.find('"', nombre + 6);
        const std::string direccion = bytes.substr(nombre + 6, fin == std::string::npos ? 0 : fin - nombre - 6);
        compruebanombre(libreta.nombre(direccion));
        exige(apedazos.nombre(direccion) == libreta.nombre(direccion), "another name when read in pieces");
    }
    return 0;
}
