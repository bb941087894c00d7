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
