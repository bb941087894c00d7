// Where the aMSN folder of a profile copy is: an old disk, a backup, a profile
// brought from Windows (<user folder>\amsn) or macOS.
#pragma once

#include <string>

// The folder that holds the account folders: `carpeta` itself when it holds an
// aMSN profiles file or an account, else the first folder among .amsn, amsn,
// "Library/Application Support/amsn" and amsn_config inside it; empty when none
// is. Links are followed.
std::string buscaamsn(const std::string& carpeta);
