// aMSN's list of accounts, ~/.amsn/profiles: the exact address of each account
// folder, which the folder's own name cannot give (its dots became '_').
#pragma once

#include <string>
#include <string_view>
#include <vector>

class PERFILES {
public:
    // The logins in file order; none when the file is missing or is not an aMSN
    // profiles file.
    std::vector<std::string> logins;
    bool aceptado = false; // the text is an aMSN profiles file, logins or none
    // Why the file was not read, as leepequeno says it: 0 when it was, ENOENT
    // when it is not there.
    int error = 0;

    // A list of a few accounts is a few hundred bytes: a larger file is not aMSN's.
    static constexpr long long mayor = 1024 * 1024;

    // Only a regular file of at most `mayor` bytes, never through a link, never
    // waiting on a pipe or a device.
    static PERFILES lee(const std::string& ruta);
    static PERFILES interpreta(std::string_view texto);

    // The folder aMSN keeps a login's account in: every '@' and '.' becomes '_'.
    static std::string carpetade(std::string login);
    // The first login whose folder is `carpeta`; null when none is.
    const std::string* login(const std::string& carpeta) const;
};

// The address that an account folder's name stands for, without the profiles
// file: a `_hotmail_` name read as an address, any other as it is.
std::string muestradir(const std::string& carpeta);
