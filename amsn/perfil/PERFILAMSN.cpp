/*
 * Finds the accounts of one aMSN folder, then lists an account's cache and gives the reason for
 * refusing it. The constructors search once and leave plain strings in `cuentas`; the static
 * functions need only a CUENTA. A listing from abrecache goes to `usable` and, when refused, on to
 * `rechazo`, which reads the error the listing carries.
 */
#include "amsn/perfil/PERFILAMSN.h"

#include <cerrno>
#include <utility>

#include "amsn/perfil/PERFILES.h"
#include "amsn/perfil/buscaamsn.h"
#include "util/textos.h"

PERFILAMSN::PERFILAMSN(const std::optional<std::string>& carpetaperfil, AVISOS& avisos)
    : PERFILAMSN(carpetaamsn(carpetaperfil, avisos), "", avisos)
{
}

PERFILAMSN::PERFILAMSN(std::string carpetaamsn, const std::string& usuario, AVISOS& avisos)
    : carpeta(std::move(carpetaamsn))
{
    if (!hay())
        return;
    rutaamsn = carpeta + "/";
    DIRECTORIOS listado;
    if (listado.fijaruta(rutaamsn.c_str()))
        listado.listar();
    else
        avisos.aviso({SUCESO::QUE::rutalarga, listado.larga});
    // Leaves `cuentas` empty while hay() stays true: the folder was found, but its entries are not
    // known.
    if (listado.nentradas < 0)
        return;
    const std::string rutaperfiles = rutaamsn + "profiles";
    const PERFILES perfiles = PERFILES::lee(rutaperfiles);
    // The folders' names give the addresses then, as with no such file.
    if (perfiles.error != 0 && perfiles.error != ENOENT)
        avisos.aviso({SUCESO::QUE::perfilesilegible, rutaperfiles, perfiles.error});
    for (const std::string& entrada : listado.entradas) {
        if (!escuenta(rutaamsn, entrada))
            continue;
        // The limit counts accounts kept, so one left out for its long name takes no place. Once
        // full, the loop goes on, to report each further account.
        if (cuentas.size() == maxcuentas) {
            avisos.aviso({SUCESO::QUE::demasiadascuentas, entrada, 0, 0, static_cast<long>(maxcuentas)});
        } else if (entrada.size() > largofila) {
            avisos.aviso({SUCESO::QUE::cuentalarga, entrada});
        } else {
            const std::string* login = perfiles.login(entrada);
            const std::string cuenta = rutaamsn + entrada + "/";
            cuentas.push_back(
                {entrada, cuenta, login ? *login : muestradir(entrada), cuenta + "displaypic/cache/", usuario});
        }
    }
}

DIRECTORIOS PERFILAMSN::abrecache(const CUENTA& cuenta)
{
    std::string cache = cuenta.cache;
    // Takes off the closing '/' that `cache` ends in; it must not be empty, as pop_back on an
    // empty string is undefined.
    cache.pop_back();
    DIRECTORIOS listado;
    if (listado.fijaruta(cache.c_str()))
        listado.listarconbarra();
    return listado;
}

SUCESO PERFILAMSN::rechazo(const CUENTA& cuenta)
{
    return {SUCESO::QUE::sinimagenes, cuenta.mostrada()};
}

bool PERFILAMSN::ilegible(const DIRECTORIOS& cache)
{
    // ENOENT and ENOTDIR mean that no cache folder exists: that account simply has no pictures,
    // and gets the plain refusal.
    return cache.nentradas < 0 && cache.error != 0 && cache.error != ENOENT && cache.error != ENOTDIR;
}

SUCESO PERFILAMSN::rechazo(const CUENTA& cuenta, const DIRECTORIOS& cache)
{
    if (!ilegible(cache))
        return rechazo(cuenta);
    std::string ruta = cache.ruta;
    if (ruta.ends_with('/'))
        ruta.pop_back();
    return {SUCESO::QUE::carpetailegible, ruta, cache.error};
}
