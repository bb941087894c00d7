#include "amsn/perfil/PERFILAMSN.h"

#include <cerrno>

#include "amsn/perfil/PERFILES.h"
#include "amsn/perfil/buscaamsn.h"
#include "util/textos.h"

PERFILAMSN::PERFILAMSN(const std::optional<std::string>& carpetaperfil, AVISOS& avisos)
    : carpeta(carpetaamsn(carpetaperfil, avisos))
{
    if (!hay())
        return;
    rutaamsn = carpeta + "/";
    DIRECTORIOS listado;
    if (listado.fijaruta(rutaamsn.c_str()))
        listado.listar();
    else
        avisos.aviso({SUCESO::QUE::rutalarga, listado.larga});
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
        if (cuentas.size() == maxcuentas) {
            avisos.aviso({SUCESO::QUE::demasiadascuentas, entrada, 0, 0, static_cast<long>(maxcuentas)});
        } else if (entrada.size() > largofila) {
            avisos.aviso({SUCESO::QUE::cuentalarga, entrada});
        } else {
            const std::string* login = perfiles.login(entrada);
            const std::string cuenta = rutaamsn + entrada + "/";
            cuentas.push_back({entrada, cuenta, login ? *login : muestradir(entrada), cuenta + "displaypic/cache/"});
        }
    }
}

DIRECTORIOS PERFILAMSN::abrecuenta(int k) const
{
    std::string cache = cuentas[static_cast<size_t>(k)].cache;
    cache.pop_back();
    DIRECTORIOS listado;
    if (listado.fijaruta(cache.c_str()))
        listado.listarconbarra();
    return listado;
}

SUCESO PERFILAMSN::rechazo(int k) const
{
    return {SUCESO::QUE::sinimagenes, cuentas[static_cast<size_t>(k)].direccion};
}

bool PERFILAMSN::ilegible(const DIRECTORIOS& cache)
{
    return cache.nentradas < 0 && cache.error != 0 && cache.error != ENOENT && cache.error != ENOTDIR;
}

SUCESO PERFILAMSN::rechazo(int k, const DIRECTORIOS& cache) const
{
    if (!ilegible(cache))
        return rechazo(k);
    std::string ruta = cache.ruta;
    if (ruta.ends_with('/'))
        ruta.pop_back();
    return {SUCESO::QUE::carpetailegible, ruta, cache.error};
}
