#include "amsn/perfil/PERFILAMSN.h"

#include <cerrno>
#include <cstdio>

#include "amsn/perfil/PERFILES.h"
#include "amsn/perfil/buscaamsn.h"
#include "util/textos.h"

PERFILAMSN::PERFILAMSN(const std::optional<std::string>& carpetaperfil) : carpeta(carpetaamsn(carpetaperfil))
{
    if (!hay())
        return;
    rutaamsn = carpeta + "/";
    DIRECTORIOS listado;
    if (listado.fijaruta(rutaamsn.c_str()))
        listado.listar();
    if (listado.nentradas < 0)
        return;
    const std::string rutaperfiles = rutaamsn + "profiles";
    const PERFILES perfiles = PERFILES::lee(rutaperfiles);
    // The folders' names give the addresses then, as with no such file.
    if (perfiles.error != 0 && perfiles.error != ENOENT)
        fprintf(stderr, "No se pudo leer %s: %s\n", rutaperfiles.c_str(), motivopequeno(perfiles.error).c_str());
    for (const std::string& entrada : listado.entradas) {
        if (!escuenta(rutaamsn, entrada))
            continue;
        if (cuentas.size() == maxcuentas) {
            fprintf(stderr, "Hay mas de %zu cuentas, se ignora: %s\n", maxcuentas, entrada.c_str());
        } else if (entrada.size() > largofila) {
            fprintf(stderr, "Nombre de cuenta demasiado largo, se ignora: %s\n", entrada.c_str());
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

std::string PERFILAMSN::rechazo(int k) const
{
    return "Error!! El contacto " + cuentas[static_cast<size_t>(k)].direccion +
           " no tiene imágenes guardadas o caché\n";
}

bool PERFILAMSN::ilegible(const DIRECTORIOS& cache)
{
    return cache.nentradas < 0 && cache.error != 0 && cache.error != ENOENT && cache.error != ENOTDIR;
}

std::string PERFILAMSN::rechazo(int k, const DIRECTORIOS& cache) const
{
    if (!ilegible(cache))
        return rechazo(k);
    std::string ruta = cache.ruta;
    if (ruta.ends_with('/'))
        ruta.pop_back();
    return "No se pudo leer la carpeta " + ruta + ": " + motivo(cache.error) + "\n";
}
