// Any bytes as a metadata file: the address must be exactly what the file's
// second line holds (cut at its limit).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "amsn/metadatos.h"
#include "tests/fuzz/exige.h"

namespace {

void exige(bool condicion, const char* que)
{
    ::exige(condicion, "leedireccion", que);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const int descriptor = memfd_create("dat", 0);
    if (descriptor < 0)
        return 0;
    if (write(descriptor, datos, largo) != static_cast<ssize_t>(largo)) {
        close(descriptor);
        return 0;
    }
    lseek(descriptor, 0, SEEK_SET);
    bool fallo = false;
    const std::string direccion = leedireccion(descriptor, fallo);
    close(descriptor);

    exige(!fallo, "a read of a plain file reported as failed");
    exige(direccion.size() <= largodireccion, "address longer than the limit");
    exige(direccion.find('\n') == std::string::npos, "line feed in the address");
    exige(direccion.find('\0') == std::string::npos, "NUL in the address");

    // The same reading, done plainly over the bytes.
    std::string esperada;
    size_t i = 0;
    while (i < largo && datos[i] != '\n')
        ++i;
    if (i < largo) {
        const size_t inicio = i + 1;
        size_t j = inicio;
        while (j < largo && datos[j] != '\n' && datos[j] != '\0')
            ++j;
        esperada.assign(reinterpret_cast<const char*>(datos) + inicio, std::min(j - inicio, largodireccion));
    }
    exige(direccion == esperada, "address differs from the second line");
    return 0;
}
