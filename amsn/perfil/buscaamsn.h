// Where the aMSN folder of a profile copy is: an old disk, a backup, a profile
// brought from Windows (<user folder>\amsn) or macOS.
#pragma once

#include <optional>
#include <string>

#include "util/AVISOS.h"

// Whether the entry `nombre` of an aMSN folder (ending in '/') is an account:
// it holds a picture cache, or its name says hotmail.
bool escuenta(const std::string& rutaamsn, const std::string& nombre);

// The folder that holds the account folders: `carpeta` itself when it holds an
// aMSN profiles file or an account, else the first folder among .amsn, amsn,
// "Library/Application Support/amsn" and amsn_config inside it; empty when none
// is. Links are followed.
std::string buscaamsn(const std::string& carpeta);

// The aMSN folder to read, without a final '/': the one buscaamsn finds in
// `carpetaperfil` when there is one, else ~/.amsn; empty when there is none
// (a home folder too long to be used is told to `avisos`).
std::string carpetaamsn(const std::optional<std::string>& carpetaperfil, AVISOS& avisos);
