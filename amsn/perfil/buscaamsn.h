// Where the aMSN folder of a profile copy is: an old disk, a backup, a profile
// brought from Windows (<user folder>\amsn) or macOS.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "amsn/perfil/LUGARES.h"

#include "util/AVISOS.h"

// Whether the entry `nombre` of an aMSN folder (ending in '/') is an account:
// it holds a picture cache, or its name says hotmail.
bool escuenta(const std::string& rutaamsn, const std::string& nombre);

// The folder that holds the account folders: `carpeta` itself when it holds an
// aMSN profiles file or an account, else the first folder among .amsn, amsn,
// "Library/Application Support/amsn" and amsn_config inside it; empty when none
// is. Links are followed.
std::string buscaamsn(const std::string& carpeta);

// The aMSN folders of `carpeta`: the one buscaamsn finds there, with no user;
// else every one at the places each system kept a profile in below it
// (LUGARES), its folder a full path, in byte order. Empty when there is none.
std::vector<LUGARES::HALLADO> buscaperfiles(const std::string& carpeta);
// Where buscaperfiles looks, below the folder it is given: the folder itself,
// the places of a home, then LUGARES (each place also one folder down).
std::string lugaresbuscados();

// The aMSN folder to read, without a final '/': the one buscaamsn finds in
// `carpetaperfil` when there is one, else ~/.amsn; empty when there is none
// (a home folder too long to be used is told to `avisos`).
std::string carpetaamsn(const std::optional<std::string>& carpetaperfil, AVISOS& avisos);
