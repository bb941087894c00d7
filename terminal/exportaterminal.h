// `retratero --exportar`: every account's pictures copied with no window, for a
// terminal, ssh or a script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "amsn/exporta.h"

// Exports every account the picker would offer of the aMSN folder found in
// `carpetaperfil` (else ~/.amsn), or those of `cuentas` alone, into the save
// root of `ajustes`; the exit status.
int exportaterminal(const std::vector<std::string>& cuentas, const std::optional<std::string>& carpetaperfil,
                    const AJUSTES& ajustes);
