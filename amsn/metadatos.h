// Reading a cached picture's metadata file: the second line is the address.
#pragma once

#include <cstdio>
#include <string>

// Longest address kept; a real e-mail address is never longer.
inline constexpr size_t largodireccion = 254;

// Skips the first line and returns the second, up to its line feed or NUL byte
// (a carriage return before it stays), cut at largodireccion bytes. Reads one
// byte at a time and never past the end of the second line.
std::string leedireccion(FILE* archivo);
// The same reading from a descriptor, for the loader's thousands of files: a block
// at a time, so it may read past the second line. `fallo` becomes true when a
// read fails (a folder named like a metadata file opens but cannot be read).
std::string leedireccion(int descriptor, bool& fallo);
