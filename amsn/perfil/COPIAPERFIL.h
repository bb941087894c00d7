// A backup copy of a profile: an archive (a tar, compressed or not, a zip, a
// 7z…) read once from start to end, the entries that lie in a profile at one
// of LUGARES' places unpacked into a private folder of the user's cache, where
// the profiles are then looked for as in any folder. What an archive holds is
// outside input: only regular files and folders are unpacked, none outside its
// profile, none larger than a picture may be; everything else is skipped
// without writing anything.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "amsn/perfil/ORIGENCACHE.h"
#include "util/AVISOS.h"
#include "util/DESCRIPTOR.h"

class COPIAPERFIL {
public:
    enum class CLASE : unsigned char {
        copia, // an archive: read, whole or up to where it is damaged
        carpeta, // a folder, to be read as one
        ilegible, // it could not be opened or read to tell: `error`
        desconocida, // neither: a file that is no archive (nor a regular file at all)
    };

    // No file larger is unpacked: the limit the profile's own files are read with.
    static constexpr long long mayor = ORIGENCACHE::mayor;
    // Nor one whose path is longer, or deeper, than any aMSN wrote.
    static constexpr size_t largomaximo = 1024, partesmaximas = 32;

    // How much of the archive has been read, and its size: called as it is
    // read, never going back, the last time with both equal once it is read
    // to its end. It must not throw.
    using AVANCE = std::function<void(long long leidos, long long total)>;

    // Tells what `archivo` is; an archive is read at once: its private folder
    // made, after every other one there whose run has ended is removed, and
    // its profiles' entries unpacked. Each entry refused is told to `avisos`,
    // and so are damage to the archive and a disk that fills up (once, and
    // nothing more is written).
    COPIAPERFIL(const std::string& archivo, AVISOS& avisos, const AVANCE& avance = {});
    // Removes the private folder, with everything in it.
    ~COPIAPERFIL();
    COPIAPERFIL(const COPIAPERFIL&) = delete;
    COPIAPERFIL& operator=(const COPIAPERFIL&) = delete;

    CLASE clase() const { return tipo; }
    bool escopia() const { return tipo == CLASE::copia; }
    // Why it is ilegible: the system's error.
    int error() const { return fallo; }
    // The private folder the profiles were unpacked into, without a final
    // '/'; empty when it is no archive, or the folder could not be made.
    const std::string& carpeta() const { return ruta; }
    // The profiles' pictures (.png) and metadata files (.dat) that the archive
    // holds but were not unpacked: refused, not written, or cut by damage.
    int perdidas() const { return static_cast<int>(perdidos.size()); }
    // Each of them, by its path in the archive.
    const std::vector<std::string>& cualesperdidas() const { return perdidos; }
    // Read to its end, nothing in it damaged (what was refused or not
    // written is in `perdidas`).
    bool entera() const { return completa; }

    // Where the private folders are: $XDG_CACHE_HOME/retratero when that is an
    // absolute path, else ~/.cache/retratero; empty when there is no home.
    static std::string cache();

private:
    CLASE tipo = CLASE::ilegible;
    int fallo = 0;
    std::vector<std::string> perdidos;
    bool completa = false;
    std::string ruta;
    std::string nombre; // of the private folder, in `base`
    DESCRIPTOR base; // the cache folder
    DESCRIPTOR privada; // the private folder, locked while this lives

    bool creaprivada(AVISOS& avisos);
};
