// The account owner's own pictures, which aMSN kept beside the contacts' cache:
// the display pictures they chose (displaypic/*.png), the emoticons they made
// (smileys/*.png) and those they received (smileys/cache/*.png).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "amsn/copias/PLANEXPORTACION.h"

class PROPIAS {
public:
    enum FUENTE { avatares, emoticonos, recibidos, nfuentes };

    struct IMAGENPROPIA {
        FUENTE fuente;
        std::string origen; // the file's path
        std::string nombre; // its name, which the copy keeps
        time_t recibida = 0; // a display picture's import time by its .dat; 0 when that does not say
    };

    // In the order they are copied: the display pictures, the emoticons, the
    // ones received, each source's in byte order of names.
    std::vector<IMAGENPROPIA> imagenes;
    // What was found and not taken, each told and a picture tried and not
    // copied, in the order found.
    std::vector<SUCESO> rechazos;

    // Every regular file whose name ends in ".png" directly in each source of
    // the account folder `cuenta` (ending in '/'). Anything else so named (a
    // link, a device, a pipe, a socket, a folder), a display picture whose
    // .dat is such, and a source that is there but cannot be listed, is not
    // taken, and is one of `rechazos`; a source that is not there is none.
    static PROPIAS busca(const std::string& cuenta);

    // Where a source's copies go: <raiz><address made safe> (mis imágenes)/<subfolder>.
    static std::string carpeta(const std::string& raiz, const std::string& direccion, FUENTE fuente);
    // The copy of one picture: it keeps its name, and its numbering, when the
    // name is taken, is <stem>_<m>.png.
    static PASOCOPIA paso(const IMAGENPROPIA& imagen, const std::string& carpeta);
    static std::string raizde(const std::string& nombre);

    int cuantas(FUENTE fuente) const;
};
