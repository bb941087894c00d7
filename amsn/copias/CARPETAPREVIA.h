// What a contact's folder in the save tree held before this export reached it:
// the files that may already hold one of its pictures, from an earlier export,
// another account's, or the user.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "amsn/copias/REGISTROCARPETA.h"
#include "util/DESCRIPTOR.h"

class CARPETAPREVIA {
public:
    struct ARCHIVO {
        std::string nombre;
        off_t tamano;
    };

    std::string carpeta; // the folder's path, without a final '/'
    std::string nombre;  // its pictures are <nombre>_<k>.png
    // The folder, open: whatever is read or written in it goes through this,
    // never through its path, which could be made to lead elsewhere meanwhile.
    DESCRIPTOR fd;
    // Regular files only (not links, not temporary files, not the folder's
    // record), in the order a picture's holder is chosen: <nombre>_<k>.png by
    // k, then the rest in byte order.
    std::vector<ARCHIVO> archivos;
    // Whose folder it says it is.
    REGISTROCARPETA registro;
    // A new folder being filled under a private name before it is put in
    // place: its files go straight under their own names.
    bool privada = false;
    // Why the folder could not be listed (errno): what it holds is not known,
    // so nothing may be copied into it. 0 when it was.
    int ilegible = 0;

    // A folder this export has just made, open as `fd`: nothing in it.
    CARPETAPREVIA(DESCRIPTOR fd, std::string carpeta, std::string nombre);
    // Reads the open folder as it is now, removing first the temporary files
    // that copies cut short left there. Only while the save root's lock is held.
    static CARPETAPREVIA lee(DESCRIPTOR fd, std::string carpeta, std::string nombre);
    // The same of the folder at `carpeta`, opened not through a link; one that
    // cannot be opened holds nothing, and `fd` is not valid.
    static CARPETAPREVIA lee(std::string carpeta, std::string nombre);
    // The folder `relativa` ('/' between its parts) of the open save root
    // `raiz`, whose path is `carpeta`: each part made when it is not there and
    // opened not through a link, then read. When it cannot be, `fd` is not
    // valid and `error` says why: ELOOP or ENOTDIR for a part that is not a
    // folder of its own (a link to one included).
    static CARPETAPREVIA abre(int raiz, const std::string& relativa, std::string carpeta, std::string nombre,
                              int& error);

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
// Removes from the open folder `carpeta` every temporary file, and every
// private folder, left by a run cut short.
void borraabandonados(int carpeta);
