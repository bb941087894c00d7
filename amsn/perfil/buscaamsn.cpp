/*
 * Locates aMSN folders below a given folder or in the home. buscaamsn tries the folder itself and
 * then the fixed places of a home; only when that gives nothing does buscaperfiles walk the
 * LUGARES patterns, with `expande` going down one folder level per component. escarpetaamsn judges
 * a folder by its contents, using `escuenta`, the same test that later picks the accounts.
 * carpetaamsn chooses between a given profile folder and ~/.amsn.
 */
#include "amsn/perfil/buscaamsn.h"

#include <algorithm>
#include <strings.h>
#include <vector>

#include "amsn/perfil/PERFILES.h"
#include "util/textos.h"
#include "util/DIRECTORIOS.h"

namespace {

// Where a home kept it: Linux, Windows, macOS, and aMSN's own fallback.
constexpr const char* encasa[] = {".amsn", "amsn", "Library/Application Support/amsn", "amsn_config"};

// True when the home listing holds an entry named exactly ".amsn".
bool hayamsn(const DIRECTORIOS& listado)
{
    for (const std::string& entrada : listado.entradas)
        if (entrada == ".amsn")
            return true;
    return false;
}

bool escarpetaamsn(const std::string& carpeta)
{
    const std::string ruta = carpeta + "/";
    // An accepted profiles file settles it, even with no logins in it; the entries are listed only
    // without one.
    if (PERFILES::lee(ruta + "profiles").aceptado)
        return true;
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    if (listacarpeta(ruta.c_str(), nombres, tipos) < 0)
        return false;
    // `escuenta` can say yes from the name alone, so apuntaacarpeta is needed too: a plain file
    // named x_hotmail_com does not make this an aMSN folder.
    for (const std::string& nombre : nombres)
        if (escuenta(ruta, nombre) && apuntaacarpeta(ruta + nombre))
            return true;
    return false;
}

// Every folder below `base` that the components from `i` on lead to: "*" any
// folder (the user's, from `usuario` on), a fixed name in any letter case.
void expande(const std::string& base, const std::vector<std::string>& lugar, size_t i, size_t usuario,
             LUGARES::HALLADO hallado, std::vector<LUGARES::HALLADO>& hallados)
{
    // Every component has been matched, but the path alone proves nothing: the folder is kept only
    // if its contents are aMSN's.
    if (i == lugar.size()) {
        if (escarpetaamsn(base)) {
            hallado.carpeta = base;
            hallados.push_back(std::move(hallado));
        }
        return;
    }
    std::vector<std::string> nombres;
    std::vector<unsigned char> tipos;
    if (listacarpeta(base.c_str(), nombres, tipos) < 0)
        return;
    for (const std::string& nombre : nombres) {
        const bool cualquiera = lugar[i] == "*";
        // A fixed name can match several entries where case matters, such as "amsn" and "AMSN";
        // each is followed.
        if (espuntoopuntos(nombre) || (!cualquiera && strcasecmp(nombre.c_str(), lugar[i].c_str()) != 0))
            continue;
        const std::string ruta = base + "/" + nombre;
        if (!apuntaacarpeta(ruta))
            continue;
        // Copied for each entry, so that the user's name found on one branch does not reach its
        // siblings.
        LUGARES::HALLADO suyo = hallado;
        if (cualquiera && i == usuario)
            suyo.usuario = nombre;
        expande(ruta, lugar, i + 1, usuario, std::move(suyo), hallados);
    }
}

} // namespace

std::string lugaresbuscados()
{
    std::string lugares = ".";
    for (const char* lugar : encasa)
        lugares += std::string(", ") + lugar;
    return lugares + ", " + LUGARES::descritos();
}

std::vector<LUGARES::HALLADO> buscaperfiles(const std::string& carpeta)
{
    // One hit here ends the search: the LUGARES places are not looked at, and no user is given.
    if (std::string hallada = buscaamsn(carpeta); !hallada.empty())
        return {{std::move(hallada), ""}};
    std::vector<LUGARES::HALLADO> hallados;
    for (size_t abajo = 0; abajo <= 1; ++abajo)
        for (std::vector<std::string> lugar : LUGARES::todos()) {
            const auto estrella = std::find(lugar.begin(), lugar.end(), "*");
            // For a place {"a", "*", "b"} the user's component is 1, or 2 once a "*" is put in
            // front for the second pass. Without a "*" it is size() + 1, an index `expande` never
            // reaches in either pass. `estrella` has to be used before the insertion, which
            // invalidates it.
            const bool conusuario = estrella != lugar.end();
            // The folder one down is nobody's: the user is the place's own "*".
            const size_t usuario = conusuario ? static_cast<size_t>(estrella - lugar.begin()) + abajo : lugar.size() + 1;
            if (abajo)
                lugar.insert(lugar.begin(), "*");
            expande(carpeta, lugar, 0, usuario, {"", conusuario ? "" : "root"}, hallados);
        }
    // std::unique drops equal neighbours only, so the sort has to come first; it also makes the
    // result independent of the order of the listings.
    std::sort(hallados.begin(), hallados.end(),
              [](const LUGARES::HALLADO& a, const LUGARES::HALLADO& b) { return a.carpeta < b.carpeta; });
    hallados.erase(std::unique(hallados.begin(), hallados.end()), hallados.end());
    return hallados;
}

bool escuenta(const std::string& rutaamsn, const std::string& nombre)
{
    if (espuntoopuntos(nombre))
        return false;
    // The name is enough, without looking at the disk: such an account is offered even with no
    // cache, and can be refused later for having no pictures.
    if (contiene(nombre.c_str(), "_hotmail_"))
        return true;
    return apuntaacarpeta(rutaamsn + nombre + "/displaypic/cache");
}

std::string buscaamsn(const std::string& carpeta)
{
    if (!apuntaacarpeta(carpeta))
        return "";
    if (escarpetaamsn(carpeta))
        return carpeta;
    // The order of `encasa` decides: the first place that is a folder wins, and its contents are
    // not examined.
    for (const char* lugar : encasa) {
        const std::string candidata = carpeta + "/" + lugar;
        if (apuntaacarpeta(candidata))
            return candidata;
    }
    return "";
}

std::string carpetaamsn(const std::optional<std::string>& carpetaperfil, AVISOS& avisos)
{
    // A given folder has no fallback: if nothing is found in it the result is empty, even when the
    // home has a .amsn.
    if (carpetaperfil)
        return buscaamsn(*carpetaperfil);
    DIRECTORIOS casa;
    casa.HOME();
    if (!casa.larga.empty())
        avisos.aviso({SUCESO::QUE::rutalarga, casa.larga});
    if (casa.nentradas < 3 || !hayamsn(casa))
        return "";
    return std::string(casa.ruta) + "/.amsn";
}
