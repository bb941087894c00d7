// Any address book: no crash; every name it gives is valid UTF-8, at most 100
// characters, with no control character, no white space at either end or
// twice in a row, and no formatting code left in it.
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

void compruebanombre(const std::string& nombre)
{
    exige(utf8reparado(nombre) == nombre, "a name that is not UTF-8");
    exige(LIBRETA::limpia(nombre) == nombre, "a name that cleaning still changes");
    size_t caracteres = 0;
    for (size_t i = 0; i < nombre.size(); i += largocaracter(nombre, i)) {
        exige(static_cast<unsigned char>(nombre[i]) >= 0x20, "a control character");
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
    std::string error;
    const LIBRETA libreta = LIBRETA::analiza(bytes, error);
    // The input's first contact address, if it has one, is looked up.
    const size_t nombre = bytes.find("name=\"");
    if (nombre != std::string::npos) {
        const size_t fin = bytes.find('"', nombre + 6);
        compruebanombre(libreta.nombre(bytes.substr(nombre + 6, fin == std::string::npos ? 0 : fin - nombre - 6)));
    }
    return 0;
}
