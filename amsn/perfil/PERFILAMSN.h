// The first step of every export, from the window or a terminal: a profile's
// aMSN folder and the accounts in it, as plain values. An account's cache is
// then listed (`abrecuenta`), its index loaded (TRATARAMSN) and exported
// (`exporta`).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/AVISOS.h"
#include "util/DIRECTORIOS.h"

// One account of the profile.
struct CUENTA {
    std::string nombre;    // its folder's name in the aMSN folder
    std::string carpeta;   // that folder, ending in '/'
    std::string direccion; // the address shown for it
    std::string cache;     // its picture cache, ending in '/'
    // The user whose profile holds it, when several profiles are offered at
    // once; empty when its profile is the only one.
    std::string usuario{};
    // Its pictures and metadata files a backup archive held and could not
    // unpack: each a picture its export counts as lost.
    int perdidas = 0;
    // The private folder of the archive it was unpacked from, ending in '/':
    // its files go when the program ends, so its pictures are given to their
    // copies rather than copied. Empty for a profile read where it lies.
    std::string cedida{};

    // As the picker and the terminal show it: the address, and the user when
    // there is one (`ana@x.com (ana)`).
    std::string mostrada() const { return usuario.empty() ? direccion : direccion + " (" + usuario + ")"; }
};

class PERFILAMSN {
public:
    static constexpr size_t maxcuentas = 100;
    static constexpr size_t largofila = 254;

    // Finds the aMSN folder in `carpetaperfil` (or ~/.amsn without one) and,
    // up to maxcuentas, every folder of it that holds a picture cache or whose
    // name says hotmail, in listing order, each with its address: the login
    // aMSN's profiles file gives for it, else what the name tells. A profiles
    // file that is there but cannot be read, and the folders left out, are
    // told to `avisos`.
    PERFILAMSN(const std::optional<std::string>& carpetaperfil, AVISOS& avisos);
    // The same of an aMSN folder already found (without a final '/'), its
    // accounts shown with `usuario` when it is not empty.
    PERFILAMSN(std::string carpetaamsn, const std::string& usuario, AVISOS& avisos);

    std::string carpeta;  // without a final '/'; empty when there is none
    std::string rutaamsn; // with it
    std::vector<CUENTA> cuentas;

    bool hay() const { return !carpeta.empty(); }
    int ncuentas() const { return static_cast<int>(cuentas.size()); }

    // The listing of account k's cache, its path ending in '/'.
    DIRECTORIOS abrecuenta(int k) const { return abrecache(cuentas[static_cast<size_t>(k)]); }
    // The listing of an account's cache, its path ending in '/'.
    static DIRECTORIOS abrecache(const CUENTA& cuenta);
    // A cache listing an export can start from: it lists some entry.
    static bool usable(const DIRECTORIOS& cache) { return cache.nentradas >= 3; }
    // Why account k was refused: it has no pictures.
    SUCESO rechazo(int k) const { return rechazo(cuentas[static_cast<size_t>(k)]); }
    static SUCESO rechazo(const CUENTA& cuenta);
    // A cache that is there but cannot be listed, or whose account folder
    // cannot be entered: its pictures cannot even be counted.
    static bool ilegible(const DIRECTORIOS& cache);
    // Why account k, whose cache listing is `cache`, was refused: its
    // folder's reason when it is unreadable.
    SUCESO rechazo(int k, const DIRECTORIOS& cache) const { return rechazo(cuentas[static_cast<size_t>(k)], cache); }
    static SUCESO rechazo(const CUENTA& cuenta, const DIRECTORIOS& cache);
};
