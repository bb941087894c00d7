#include "amsn/perfil/PERFILAMSN.h"

#include "amsn/perfil/buscaamsn.h"

PERFILAMSN::PERFILAMSN(const std::optional<std::string>& carpetaperfil, DIRECTORIOS& listado)
    : carpeta(carpetaamsn(carpetaperfil))
{
    if (!hay())
        return;
    rutaamsn = carpeta + "/";
    if (listado.fijaruta(rutaamsn.c_str()))
        listado.listarconbarra();
    selector.descubre(listado);
}
