#include "util/DIRECTORIOS.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

constinit DIRECTORIOS dir;

std::string carpetapersonal()
{
    if (const char* home = getenv("HOME"))
        return home;
    if (const passwd* usuario = getpwuid(getuid()); usuario && usuario->pw_dir)
        return usuario->pw_dir;
    return "";
}

bool espuntoopuntos(const std::string& nombre)
{
    return nombre == "." || nombre == "..";
}

void DIRECTORIOS::copiahome(char* destino, size_t capacidad)
{
    const std::string home = carpetapersonal();
    if (!copiatexto(destino, capacidad, home.c_str())) {
        fprintf(stderr, "La carpeta personal es demasiado larga: %s\n", home.c_str());
        destino[0] = '\0';
    }
}

void DIRECTORIOS::HOME()
{
    if (fijaruta(carpetapersonal().c_str()) && ruta[0] != '\0')
        listar();
    else
        nentradas = -1;
}

bool DIRECTORIOS::fijaruta(const char* nueva)
{
    if (copiatexto(ruta, nueva))
        return true;
    fprintf(stderr, "Ruta demasiado larga, no se usa: %s\n", nueva);
    ruta[0] = '\0';
    nentradas = -1;
    entradas.clear();
    return false;
}

void DIRECTORIOS::listar()
{
    entradas.clear();
    dirent** lista = nullptr;
    nentradas = scandir(ruta, &lista, nullptr, alphasort);
    if (nentradas < 0) {
        nentradas = -1;
        return;
    }
    entradas.reserve(static_cast<size_t>(nentradas));
    for (int i = 0; i < nentradas; ++i) {
        entradas.emplace_back(lista[i]->d_name);
        free(lista[i]);
    }
    free(lista);
}

void DIRECTORIOS::listarconbarra()
{
    listar();
    if (!concatena(ruta, "/")) {
        fprintf(stderr, "Ruta demasiado larga, no se usa: %s\n", ruta);
        nentradas = -1;
        entradas.clear();
    }
}

void preparadirectorio()
{
    if (!getcwd(dir.ruta, sizeof dir.ruta)) {
        fprintf(stderr, "No se puedo obtener el directorio principal tomaremos \"/\"");
        copiatexto(dir.ruta, "/");
    }
    dir.listar();
    dir.HOME(dir.home);
}
