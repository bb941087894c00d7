// Any bytes as a metadata file: the address must be exactly what the file's
// second line holds (cut at its limit), and reading must stop at that line's end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "amsn/metadatos.h"

namespace {

void exige(bool condicion, const char* que)
{
    if (!condicion) {
        fprintf(stderr, "leedireccion: %s\n", que);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    std::vector<char> memoria(datos, datos + largo);
    memoria.push_back('\0'); // fmemopen wants a buffer even for an empty file
    FILE* archivo = fmemopen(memoria.data(), largo, "r");
    if (!archivo)
        return 0;
    const std::string direccion = leedireccion(archivo);
    const long leidos = ftell(archivo);
    fclose(archivo);

    exige(direccion.size() <= largodireccion, "address longer than the limit");
    exige(direccion.find('\n') == std::string::npos, "line feed in the address");
    exige(direccion.find('\0') == std::string::npos, "NUL in the address");

    // The same reading, done plainly over the bytes.
    std::string esperada;
    size_t fin = largo;
    size_t i = 0;
    while (i < largo && datos[i] != '\n')
        ++i;
    if (i < largo) {
        const size_t inicio = i + 1;
        size_t j = inicio;
        while (j < largo && datos[j] != '\n' && datos[j] != '\0')
            ++j;
        esperada.assign(reinterpret_cast<const char*>(datos) + inicio, std::min(j - inicio, largodireccion));
        fin = j < largo ? j + 1 : largo;
    }
    exige(direccion == esperada, "address differs from the second line");
    exige(leidos == static_cast<long>(fin), "read past the end of the second line, or stopped short");
    return 0;
}
