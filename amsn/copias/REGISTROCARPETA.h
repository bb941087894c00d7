// ".contacto": whose a contact folder of the save tree is. It holds the address
// exactly as indexed and one newline, so that another account, or a later run,
// never puts someone else's pictures there. Messenger addresses ignore letter
// case: so does the record.
#pragma once

#include <optional>
#include <string>

#include "amsn/copias/COLOCADOR.h"
#include "util/SUCESO.h"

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

    // The record of the open folder `carpeta` as it stands now.
    static REGISTROCARPETA lee(int carpeta);
    // The same of the folder `carpeta` of the open folder `raiz` (AT_FDCWD for
    // a path); one that is not a folder (a link included) holds none.
    static REGISTROCARPETA lee(int raiz, const std::string& carpeta);
    static REGISTROCARPETA lee(const std::string& carpeta);
    // Puts a record naming `direccion` into the open folder `carpeta` as a copy
    // is put there: a temporary file put in place by `colocador`, never
    // replacing what is there; in a private folder being filled (`privada`),
    // straight under its name. 0 when done, else the system's error. A
    // temporary name it could not remove once the record is in place is told
    // in `sobrante` (its name in the folder, and why).
    static int escribe(int carpeta, const std::string& direccion, COLOCADOR& colocador,
                       std::optional<SUCESO>& sobrante, bool privada = false);

    bool hay() const { return estado != ESTADO::falta; }
    // Its whole content is `direccion`, whatever the letter case, and one newline.
    bool nombra(const std::string& direccion) const;
    // It names someone, whoever that is: nothing is written over it.
    bool valido() const;
};
