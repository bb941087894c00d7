/*
 * Finds the compiled catalogs, opens them for gettext, and formats translated texts into strings.
 * abrecatalogo asks carpetacatalogos for the folder, and has to run before the first lookup that
 * should be translated.
 */
#include "catalogo/idioma.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char dominio[] = "retratero";

} // namespace

std::string compone(const char* formato, ...)
{
    va_list argumentos;
    va_start(argumentos, formato);
    // Measuring uses up an argument list, so the first pass works on a copy and the second writes
    // from the original.
    va_list copia;
    va_copy(copia, argumentos);
    const int largo = vsnprintf(nullptr, 0, formato, copia);
    va_end(copia);
    std::string texto;
    if (largo > 0) {
        // vsnprintf also writes a terminating zero: "hola" is sized 5 and cut back to 4.
        texto.resize(static_cast<size_t>(largo) + 1);
        vsnprintf(texto.data(), texto.size(), formato, argumentos);
        texto.resize(static_cast<size_t>(largo));
    }
    va_end(argumentos);
    return texto;
}

std::string carpetacatalogos()
{
    std::error_code error;
    const fs::path programa = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path carpeta = programa.parent_path();
        for (const fs::path& candidata : {carpeta / "locale", carpeta / RETRATERO_CATALOGOS_RELATIVOS})
            if (fs::is_directory(candidata, error))
                return candidata.lexically_normal().string();
    }
    // Reached when the program's link can't be read or neither folder exists.
    return RETRATERO_CATALOGOS_INSTALADOS;
}

void abrecatalogo()
{
    setlocale(LC_MESSAGES, "");
    bindtextdomain(dominio, carpetacatalogos().c_str());
    // The window's font and the terminal take UTF-8 whatever LC_CTYPE says.
    bind_textdomain_codeset(dominio, "UTF-8");
    textdomain(dominio);
}
