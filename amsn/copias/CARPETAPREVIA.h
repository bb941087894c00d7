// What a contact's folder in the save tree held before this export reached it:
// the files that may already hold one of its pictures, from an earlier export,
// another account's, or the user.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "amsn/copias/REGISTROCARPETA.h"

class CARPETAPREVIA {
public:
    struct ARCHIVO {
        std::string nombre;
        off_t tamano;
    };

    std::string carpeta; // the folder's path, without a final '/'
    std::string nombre;  // its pictures are <nombre>_<k>.png
    // Regular files only (not links, not temporary files, not the folder's
    // record), in the order a picture's holder is chosen: <nombre>_<k>.png by
    // k, then the rest in byte order.
    std::vector<ARCHIVO> archivos;
    // False when the folder is not there yet: the first copy written into it
    // makes it, and the folder above it.
    bool hecha = true;
    // Whose folder it says it is.
    REGISTROCARPETA registro;

    // A folder this export has just made: nothing in it.
    CARPETAPREVIA(std::string carpeta, std::string nombre);
    // Reads the folder as it is now (one that is not there holds nothing),
    // removing first the temporary files that copies cut short left there.
    // Only while the save root's lock is held.
    static CARPETAPREVIA lee(std::string carpeta, std::string nombre);

    // The numbering of a folder's copies, written and read here alone:
    // number k of `nombre` is <nombre>_<k>.png.
    static std::string numerado(const std::string& nombre, int k);
    // k when entrada is <nombre>_<k>.png (k in decimal, no leading zeros, at
    // most INT_MAX), else -1.
    int numero(const std::string& entrada) const;
    // Where a copy planned as `archivo` stands in the numbering: its k, or 0
    // for a name of its own, <nombre>.png (the owner's pictures), whose next
    // is 1.
    int numeroplaneado(const std::string& archivo) const;
    // One more than the highest k of any entry <nombre>_<k>.png the folder holds
    // now; -1 when there is no number left.
    int siguientenumero() const;
};

// The process that made a temporary file of this program's (-1 for any other name).
pid_t duenotemporal(const std::string& entrada);
// Any name of the temporary files' form, well made or not.
bool estemporal(const std::string& entrada);
// A temporary file of this program's, well made. An export holds the save
// root's lock while it writes there, so before it writes into a folder, every
// one there was left by a run cut short, whatever process its name holds.
bool abandonado(const std::string& entrada);
// Removes from carpeta every temporary file left by a run cut short.
void borraabandonados(const std::string& carpeta);
