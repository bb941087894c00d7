// What a step of the model tells its front end about what went wrong, as it
// happens: each a value, which the front end words and writes where it goes.
#pragma once

#include "util/SUCESO.h"

class AVISOS {
public:
    virtual void aviso(const SUCESO& suceso) = 0;
    // Another export holds the save root and this one waits for it; a front end
    // that shows the wait shows it until the export goes on.
    virtual void espera(const SUCESO& suceso) { aviso(suceso); }

protected:
    ~AVISOS() = default;
};
