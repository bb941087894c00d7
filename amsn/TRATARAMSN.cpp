#include "amsn/TRATARAMSN.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "amsn/SELECTORCUENTAS.h"
#include "amsn/buscaamsn.h"
#include "app/config.h"
#include "graphics/dibujo.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

char cuentamsn[255] = "";
std::optional<std::string> carpetaperfil;

namespace {

// Said in the window too: started from the desktop menu there is no terminal.
[[noreturn]] void sinamsn(SDL_Surface* screen, COLOR* color, TTF_Font* fuente)
{
    const char mensaje[] = "No se encontro el direcotrio de amsn";
    fprintf(stderr, "%s", mensaje);
    *color = "AMARILLO";
    pegatexto(screen, fuente, mensaje, color->color, resolX / 2 - 3 * static_cast<int>(strlen(mensaje)), resolY / 2);
    SDL_Flip(screen);
    delay(3);
    exit(1);
}

} // namespace

TRATARAMSN::TRATARAMSN(SDL_Surface* screen, COLOR* color, TTF_Font* fuente)
{
    std::string rutaamsn;
    if (carpetaperfil) {
        rutaamsn = buscaamsn(*carpetaperfil);
        if (rutaamsn.empty())
            sinamsn(screen, color, fuente);
        printf("Perfil de aMSN: %s\n", rutaamsn.c_str());
        fflush(stdout);
        rutaamsn += "/";
    } else {
        dir.HOME();
        if (dir.nentradas < 3 || !SELECTORCUENTAS::hayamsn(dir))
            sinamsn(screen, color, fuente);
        rutaamsn = dir.ruta;
        rutaamsn += "/.amsn/";
    }
    if (dir.fijaruta(rutaamsn.c_str()))
        dir.listarconbarra();

    SELECTORCUENTAS selector;
    selector.descubre(dir);
    const int elegida = selector.ejecuta(rutaamsn, screen, color, fuente);
    copiatexto(cuentamsn, selector.direcciones[static_cast<size_t>(elegida)].c_str());
    cuenta();
}

void TRATARAMSN::cuenta()
{
    cache.recorre(dir.ruta, dir.entradas, dir.tipos);
    nficheros = cache.nficheros;
    nimagenes = cache.nimagenes;
    printf("Encontrados %d archivos de los que son imagenes %d\n", nficheros, nimagenes);
    fflush(stdout);
}

void TRATARAMSN::avanzacontacto()
{
    // A null contact after the step means the end was passed; the position is reset together with
    // the pointer so that the two agree. In an empty list primero is null too.
    lista.devsiguiente(&contactoac, 0);
    if (!contactoac) {
        contactoac = lista.primero;
        lista.posicion = 0;
    }
}

std::string TRATARAMSN::muestradir(const char* carpeta)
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

CCadena TRATARAMSN::nombrecont(std::nullptr_t, int)
{
    return CCadena(contactoac ? contactoac->contacto.c_str() : nullptr);
}

// Without a current contact the buffer is left as it was, so the caller must have set it
// beforehand. The returned string is the whole address in either mode; modo 1 shortens just the
// buffer.
CCadena TRATARAMSN::nombrecont(char* destino, size_t capacidad, int modo)
{
    if (modo == 0) {
        if (contactoac)
            copiatexto(destino, capacidad, contactoac->contacto.c_str());
        else
            fprintf(stderr, "contacto actual es nulo :-s\n");
    } else if (modo == 1 && contactoac) {
        copiatexto(destino, capacidad, contactoac->contacto.c_str());
        if (char* arroba = strchr(destino, '@'))
            *arroba = '\0';
    }
    return nombrecont(nullptr, modo);
}
