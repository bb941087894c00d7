/*
 * Parses aMSN's login list and pairs logins with account folders. `lee` loads the text and
 * `interpreta` splits it into logins. `login` turns each login into a folder name and compares
 * those, because the way back is ambiguous: a '_' may have been '@', '.' or itself. muestradir
 * makes the guess that serves when no login matches.
 */
#include "amsn/perfil/PERFILES.h"

#include <cstring>

#include "util/DIRECTORIOS.h"

namespace {

// One line without its line end; a Windows profile ends its lines in "\r\n".
std::string_view sinfinal(std::string_view linea)
{
    if (!linea.empty() && linea.back() == '\r')
        linea.remove_suffix(1);
    return linea;
}

std::string_view primerapalabra(std::string_view linea)
{
    const size_t inicio = linea.find_first_not_of(" \t");
    if (inicio == std::string_view::npos)
        return {};
    linea.remove_prefix(inicio);
    return linea.substr(0, linea.find_first_of(" \t"));
}

} // namespace

PERFILES PERFILES::lee(const std::string& ruta)
{
    std::string texto;
    const int error = leepequeno(ruta, mayor, texto);
    PERFILES perfiles = error == 0 ? interpreta(texto) : PERFILES{};
    perfiles.error = error;
    return perfiles;
}

PERFILES PERFILES::interpreta(std::string_view texto)
{
    PERFILES perfiles;
    bool cabecera = true;
    while (!texto.empty()) {
        // After the last '\n' `fin` is npos: substr then takes the whole rest and the text is
        // emptied, so a last line without a line end still counts.
        const size_t fin = texto.find('\n');
        const std::string_view linea = sinfinal(texto.substr(0, fin));
        texto.remove_prefix(fin == std::string_view::npos ? texto.size() : fin + 1);
        if (cabecera) {
            // The first line must match exactly, or nothing is kept and `aceptado` stays false, as
            // it does for an empty text.
            if (linea != "amsn_profiles_version 1")
                return {};
            cabecera = false;
            perfiles.aceptado = true;
        } else if (const std::string_view login = primerapalabra(linea); !login.empty()) {
            perfiles.logins.emplace_back(login);
        }
    }
    return perfiles;
}

std::string PERFILES::carpetade(std::string login)
{
    for (char& c : login)
        if (c == '@' || c == '.')
            c = '_';
    return login;
}

const std::string* PERFILES::login(const std::string& carpeta) const
{
    for (const std::string& candidato : logins)
        if (carpetade(candidato) == carpeta)
            return &candidato;
    return nullptr;
}

std::string muestradir(const std::string& carpeta)
{
    std::string direccion = carpeta;
    const size_t inicio = direccion.rfind("_hotmail_");
    if (inicio == std::string::npos)
        return direccion;
    direccion[inicio] = '@';
    // The closing '_' and every later one separate domain labels.
    for (size_t i = inicio + strlen("_hotmail"); i < direccion.size(); ++i)
        if (direccion[i] == '_')
            direccion[i] = '.';
    return direccion;
}
