// Any folder name: the address has the name's length, and only the last
// "_hotmail_" and the underscores after it change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "amsn/perfil/PERFILES.h"
#include "tests/fuzz/exige.h"

namespace {

void exige(bool condicion, const char* que)
{
    ::exige(condicion, "muestradir", que);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    std::vector<char> carpeta(datos, datos + largo);
    carpeta.push_back('\0');
    const std::string nombre = carpeta.data(); // up to the first NUL, as a folder name is
    const std::string direccion = muestradir(carpeta.data());

    exige(direccion.size() == nombre.size(), "length changed");

    const char marca[] = "_hotmail_";
    const size_t largomarca = sizeof marca - 1;
    size_t ultima = std::string::npos;
    for (size_t k = 0; k + largomarca <= nombre.size(); ++k)
        if (memcmp(nombre.data() + k, marca, largomarca) == 0)
            ultima = k;
    if (ultima == std::string::npos) {
        exige(direccion == nombre, "changed a name without _hotmail_");
        return 0;
    }
    for (size_t k = 0; k < nombre.size(); ++k) {
        char esperado = nombre[k];
        if (k == ultima)
            esperado = '@';
        else if (k >= ultima + largomarca - 1 && nombre[k] == '_')
            esperado = '.';
        exige(direccion[k] == esperado, "wrong character");
    }
    return 0;
}
