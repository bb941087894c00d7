// Fixture rows and the current contact, for the tests of the screens that come
// after start-up (apoyo::arrancaprograma builds the program itself).
#pragma once

#include <string>

#include "amsn/indice/TRATARAMSN.h"
#include "apoyosdl.h"
#include "ventana/VENTANA.h"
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

// The window's current contact's address, or "(ninguno)".
inline std::string actual(const VENTANA& g)
{
    return g.actual.contactoac ? g.actual.contactoac->contacto : "(ninguno)";
}

// Makes `direccion` current the way the list browser does.
inline void elige(VENTANA& g, const char* direccion)
{
    g.actual.elige(g.trata->lista, CCadena(direccion));
}

} // namespace montaje
