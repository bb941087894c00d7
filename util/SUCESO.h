// Something a step of the model tells its front end, as data: what happened,
// the file it concerns, the system's error number and the figures it needs.
// The front end's catalog turns it into words.
#pragma once

#include <string>

struct SUCESO {
    enum class QUE : unsigned char {
        // The profile and its accounts.
        perfilesilegible,  // archivo: the profiles file; error: why (noesregular included)
        demasiadascuentas, // archivo: the account folder left out; cifra: how many are taken
        cuentalarga,       // archivo: the account folder whose name is too long
        sinimagenes,       // archivo: the refused account's address
        rutalarga,         // archivo: a path too long to be used
        casalarga,         // archivo: a home folder too long to be kept
        sincwd,            // the working folder could not be told: the root is used
        // Reading the cache and the owner's pictures.
        carpetailegible, // archivo: the folder; error
        falloabrir,      // archivo: a metadata file that could not be read
        sinorigen,       // archivo: a picture that could not be opened
        noesnormal,      // archivo: not a regular file
        demasiado,       // archivo: larger than any picture aMSN kept
        sindatos,        // archivo: a pipe that gave nothing; cifra: for how many seconds
        errorlectura,    // a picture's read failed
        // Writing the copies.
        sindestino,     // archivo: what could not be made; error
        errorescritura, // a copy's write failed
        noseescribe,    // archivo: the file not written; error
        noseborra,      // archivo: a temporary name left behind; error
        noescarpeta,    // archivo: a contact folder that is not a folder of its own
        esperando,      // archivo: the save root another export holds
        nobloquea,      // archivo: the save root; error
        noasegura,      // archivo: the save root whose copies are not on the disk
        sinnombres,     // archivo: the address book; error, or xml and cifra (the line)
        albumfallido,   // archivo: the album page; error
        // Reading a backup of a profile: archivo is the backup, entrada one of its entries.
        copiaenlace,   // entrada: a symbolic or a hard link
        copiaespecial, // entrada: a device, a pipe or a socket
        copiafuera,    // entrada: an absolute path, or one through "..": it would leave its profile
        copiagrande,   // entrada: larger than any picture aMSN kept; cifra: its size, or what was read of it
        copialarga,    // entrada: a path too long or too deep to be unpacked
        copiaentrada,  // entrada: an entry that could not be read; detalle: the library's reason
        copiailegible, // a backup damaged or cut short; detalle: the library's reason, or error
    };

    QUE que;
    std::string archivo{};
    int error = 0;   // errno, or noesregular; 0 when there is none
    int xml = 0;     // expat's error code, for an address book that is not XML
    long cifra = 0;
    std::string entrada{}; // a path inside the backup `archivo`, as it names it
    std::string detalle{}; // the reason a library gives in its own words, when there is no errno

    bool operator==(const SUCESO&) const = default;
};
