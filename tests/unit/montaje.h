// The program as start-up leaves it, built on a fixture home, for the tests of
// the screens that come after start-up.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "amsn/TRATARAMSN.h"
#include "apoyo.h"
#include "graphics/IMAGENES.h"
#include "util/CCadena.h"

namespace montaje {

// One cached picture of `direccion`; without its .png when `conpng` is false.
inline apoyo::IMAGENCACHE imagen(const std::string& direccion, const std::string& contenido = "\x89PNG\r\n\x1a\n",
                                 bool conpng = true)
{
    apoyo::IMAGENCACHE fila;
    fila.direccion = direccion;
    fila.contenido = contenido;
    fila.conpng = conpng;
    return fila;
}

// A picture file with no metadata entry beside it.
inline apoyo::IMAGENCACHE huerfana()
{
    apoyo::IMAGENCACHE fila;
    fila.condat = false;
    return fila;
}

// The controller that `main` builds, on the home that HOME names (one account,
// which the picker accepts on its first event). It lives until the process ends,
// as the program's does.
inline IMAGENES* arranca()
{
    apoyo::arrancasdl();
    apoyo::pulsa({SDLK_RETURN});
    apoyo::encola(1);
    static IMAGENES* graficos = nullptr;
    graficos = new IMAGENES(nullptr);
    apoyo::suelta();
    return graficos;
}

// The current contact's address, or "(ninguno)".
inline std::string actual(const TRATARAMSN& trata)
{
    return trata.contactoac ? trata.contactoac->contacto : "(ninguno)";
}

// Makes `direccion` current the way the list browser does.
inline void elige(TRATARAMSN& trata, const char* direccion)
{
    trata.lista.buscar(CCadena(direccion), 1, &trata.contactoac);
}

} // namespace montaje
