// ".contacto": whose a contact folder of the save tree is. It holds the address
// exactly as indexed and one newline, so that another account, or a later run,
// never puts someone else's pictures there.
#pragma once

#include <string>

#include "amsn/copias/COLOCADOR.h"

class REGISTROCARPETA {
public:
    static constexpr const char* archivo = ".contacto";

    enum class ESTADO {
        falta,   // no entry of that name
        leido,   // a regular file, read whole: `contenido`
        ilegible // a folder, a link, a file that cannot be read or is too large
    };
    ESTADO estado = ESTADO::falta;
    std::string contenido;

    // The folder's record as it stands now.
    static REGISTROCARPETA lee(const std::string& carpeta);
    // Puts a record naming `direccion` into carpeta as a copy is put there: a
    // temporary file put in place by `colocador`, never replacing what is
    // there. Empty when done, else the system's reason.
    static std::string escribe(const std::string& carpeta, const std::string& direccion, COLOCADOR& colocador);

    bool hay() const { return estado != ESTADO::falta; }
    // Its whole content is `direccion` and one newline.
    bool nombra(const std::string& direccion) const;
    // It names someone, whoever that is: nothing is written over it.
    bool valido() const;
};
