// Any bytes as a metadata file: the time and the address must be exactly what
// the file's first two lines hold.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "amsn/indice/metadatos.h"
#include "tests/fuzz/exige.h"

namespace {

// Fixed rather than the clock, so that a kept input fails again when replayed.
constexpr time_t ahora = 1700000000;

void exige(bool condicion, const char* que)
{
    ::exige(condicion, "leemetadatos", que);
}

// The bytes from `inicio` up to the first of `fines` (or the end), without one
// carriage return before it; `fin` is left on what ended the line.
std::string linea(const uint8_t* datos, size_t largo, size_t inicio, const std::string& fines, size_t& fin)
{
    fin = inicio;
    while (fin < largo && fines.find(static_cast<char>(datos[fin])) == std::string::npos)
        ++fin;
    size_t ultimo = fin;
    if (ultimo > inicio && datos[ultimo - 1] == '\r')
        --ultimo;
    return std::string(reinterpret_cast<const char*>(datos) + inicio, ultimo - inicio);
}

// The line as a time, by the wide arithmetic the reader does without.
time_t tiempo(const std::string& linea)
{
    if (linea.empty() || linea.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    unsigned __int128 valor = 0;
    for (const char c : linea)
        valor = std::min<unsigned __int128>(valor * 10 + static_cast<unsigned>(c - '0'), UINT64_MAX);
    const bool dentro = valor >= static_cast<unsigned __int128>(primerarecibida) &&
                        valor <= static_cast<unsigned __int128>(ahora + 86400);
    return dentro ? static_cast<time_t>(valor) : 0;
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
    const METADATOS metadatos = leemetadatos(descriptor, ahora, fallo);
    close(descriptor);

    exige(!fallo, "a read of a plain file reported as failed");
    exige(metadatos.direccion.size() <= largodireccion, "address longer than the limit");
    exige(metadatos.direccion.find('\n') == std::string::npos, "line feed in the address");
    exige(metadatos.direccion.find('\0') == std::string::npos, "NUL in the address");

    // The same reading, done plainly over the bytes.
    size_t fin = 0;
    const std::string primera = linea(datos, largo, 0, std::string(1, '\n'), fin);
    exige(metadatos.recibida == tiempo(primera), "time differs from the first line");
    std::string esperada;
    if (fin < largo)
        esperada = linea(datos, largo, fin + 1, std::string("\n\0", 2), fin).substr(0, largodireccion);
    exige(metadatos.direccion == esperada, "address differs from the second line");
    return 0;
}
