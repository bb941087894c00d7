// The first step of every export, from the window or a terminal: a profile's
// aMSN folder and the accounts in it. Then an account's cache is listed
// (`abrecuenta`), its index loaded (TRATARAMSN, `cargarlista`) and exported.
#pragma once

#include <optional>
#include <string>

#include "amsn/perfil/SELECTORCUENTAS.h"
#include "util/DIRECTORIOS.h"

class PERFILAMSN {
public:
    // Finds the aMSN folder in `carpetaperfil` (or ~/.amsn without one), lists
    // it into `listado` and finds its accounts.
    PERFILAMSN(const std::optional<std::string>& carpetaperfil, DIRECTORIOS& listado);

    std::string carpeta;  // without a final '/'; empty when there is none
    std::string rutaamsn; // with it
    SELECTORCUENTAS selector;

    bool hay() const { return !carpeta.empty(); }
    // Lists the cache of account row k into `cache`; true when it is usable.
    bool abrecuenta(int k, DIRECTORIOS& cache) const { return selector.intenta(k, rutaamsn, cache); }
};
