// Reading a cached picture's metadata file: the first line is when aMSN received
// the picture, the second the contact's address.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// Longest address kept; a real e-mail address is never longer.
inline constexpr size_t largodireccion = 254;

// Earliest time taken as a real one (2000-01-01): aMSN did not exist before, so
// a smaller number is something else.
inline constexpr time_t primerarecibida = 946684800;

// A metadata file is a few dozen bytes; past this (the bound of the pictures
// themselves) it is not read.
inline constexpr long long mayormetadatos = 64 * 1024 * 1024;

struct METADATOS {
    std::string direccion;
    // Unix time the picture was received; 0 when the first line is not one.
    time_t recibida = 0;
};

// aMSN 0.97 and later write the Unix time as the first line, earlier versions a
// date in the user's locale; only the former is a time here: digits alone whose
// value lies from primerarecibida to `ahora` plus a day (a clock slightly off is
// no reason to lose it, a file from the future is). The second line is the
// address, up to its line feed or NUL byte, cut at largodireccion bytes; nothing
// after it is looked at. aMSN on Windows ended its lines with CR LF, so one
// carriage return just before what ends either line is not part of it. The file
// is read a small block at a time, as a stream would, since the loader opens
// tens of thousands of them. `fallo` becomes true when a read fails (a folder
// named like a metadata file opens but cannot be read).
METADATOS leemetadatos(int descriptor, time_t ahora, bool& fallo);
