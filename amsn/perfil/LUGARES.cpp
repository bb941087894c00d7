/*
 * Matches the text of a relative path, component by component, against one table of profile
 * places, without touching the disk. The printable list of places is built from that same table,
 * so a new row reaches both.
 */
#include "amsn/perfil/LUGARES.h"

#include <strings.h>

#include "util/textos.h"

namespace {

bool igual(std::string_view a, const std::string& b)
{
    // The view need not end in a null, so its length bounds the comparison; equal sizes rule out a
    // mere prefix.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

const std::vector<std::vector<std::string>>& LUGARES::todos()
{
    static const std::vector<std::vector<std::string>> lugares = {
        {"home", "*", ".amsn"},
        {"root", ".amsn"},
        {"Users", "*", "amsn"},
        {"Documents and Settings", "*", "amsn"},
        {"Users", "*", "Library", "Application Support", "amsn"},
    };
    return lugares;
}

std::string LUGARES::descritos()
{
    std::string texto;
    for (const std::vector<std::string>& lugar : todos()) {
        if (!texto.empty())
            texto.append(", ");
        for (size_t i = 0; i < lugar.size(); ++i)
            texto.append(i ? "/" : "").append(lugar[i]);
    }
    return texto;
}

std::optional<LUGARES::HALLADO> LUGARES::perfilde(std::string_view relativa)
{
    const std::vector<std::string_view> trozos = partesruta(relativa);
    // Places at the path's start win over those one folder down: disk/home/ana/.amsn/x fails at 0,
    // then at 1 gives disk/home/ana/.amsn and ana.
    for (size_t abajo = 0; abajo <= 1; ++abajo)
        for (const std::vector<std::string>& lugar : todos()) {
            if (trozos.size() < abajo + lugar.size())
                continue;
            HALLADO hallado;
            bool coincide = true;
            for (size_t i = 0; i < lugar.size() && coincide; ++i) {
                const std::string_view trozo = trozos[abajo + i];
                // The wildcard takes exactly one component, but never a dot entry, which names no
                // user.
                if (lugar[i] == "*")
                    hallado.usuario = trozo == "." || trozo == ".." ? (coincide = false, "") : std::string(trozo);
                else
                    coincide = igual(trozo, lugar[i]);
            }
            if (!coincide)
                continue;
            // Only a place without a wildcard leaves this empty.
            if (hallado.usuario.empty())
                hallado.usuario = "root";
            for (size_t i = 0; i < abajo + lugar.size(); ++i)
                hallado.carpeta.append(i ? "/" : "").append(trozos[i]);
            return hallado;
        }
    return std::nullopt;
}
