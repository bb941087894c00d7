// What a step of the model tells its front end about what went wrong, as it
// happens: lines for standard error, which the front end writes where they go.
#pragma once

#include <string>

class AVISOS {
public:
    // One or more whole lines, each ending in '\n'.
    virtual void aviso(const std::string& linea) = 0;
    // Another export holds the save root and this one waits for it; a front end
    // that shows the wait shows it until the export goes on.
    virtual void espera(const std::string& linea) { aviso(linea); }

protected:
    ~AVISOS() = default;
};
