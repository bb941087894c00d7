// Reading a cached picture's metadata file: the second line is the address.
#pragma once

#include <cstddef>
#include <string>

// Longest address kept; a real e-mail address is never longer.
inline constexpr size_t largodireccion = 254;

// Skips the first line and returns the second, up to its line feed or NUL byte
// (a carriage return before it stays), cut at largodireccion bytes; nothing after
// the second line is looked at. The file is read a small block at a time, as a
// stream would, since the loader opens tens of thousands of them. `fallo` becomes
// true when a read fails (a folder named like a metadata file opens but cannot be
// read).
std::string leedireccion(int descriptor, bool& fallo);
