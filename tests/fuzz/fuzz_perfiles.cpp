// Any profiles file: no crash; logins only after the exact header, each a single
// word of the text, in the text's order; every login finds its own folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "amsn/perfil/PERFILES.h"
#include "tests/fuzz/exige.h"

namespace {

void exige(bool condicion, const char* que)
{
    ::exige(condicion, "perfiles", que);
}

// True when the header fills the first line: after it may come nothing, "\n", "\r\n", or a lone
// "\r" that ends the text. "amsn_profiles_version 12" fails, since "2" is left over.
bool cabeceraexacta(std::string_view texto)
{
    const std::string_view cabecera = "amsn_profiles_version 1";
    if (texto.substr(0, cabecera.size()) != cabecera)
        return false;
    texto.remove_prefix(cabecera.size());
    return texto.empty() || texto[0] == '\n' || texto.substr(0, 2) == "\r\n" || texto == "\r";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    const PERFILES perfiles = PERFILES::interpreta(texto);
    if (!cabeceraexacta(texto)) {
        exige(perfiles.logins.empty(), "logins without the header");
        return 0;
    }
    // The header takes the first line, so n line feeds leave room for at most n logins; with none,
    // the list must be empty and the loop below never starts from npos.
    const size_t lineas = static_cast<size_t>(std::count(texto.begin(), texto.end(), '\n'));
    exige(perfiles.logins.size() <= lineas, "more logins than lines");
    size_t desde = texto.find('\n');
    for (const std::string& login : perfiles.logins) {
        exige(!login.empty(), "empty login");
        exige(login.find_first_of(" \t\n") == std::string::npos, "login of more than one word");
        // Searching on from the end of the previous match proves the order, and a repeated login
        // needs a second occurrence.
        const size_t donde = texto.find(login, desde);
        exige(donde != std::string_view::npos, "login not in the text after the header");
        desde = donde + login.size();
        const std::string* hallado = perfiles.login(PERFILES::carpetade(login));
        // Folders are compared, not logins, so finding another login that shares the folder also
        // passes.
        exige(hallado && PERFILES::carpetade(*hallado) == PERFILES::carpetade(login), "login misses its folder");
    }
    return 0;
}
