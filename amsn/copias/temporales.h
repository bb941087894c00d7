// A file written through a temporary one beside it, put in place only once
// complete, so that nothing half written is ever left under a picture's name.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "util/DESCRIPTOR.h"

// .retratero-<pid>-<k>.tmp: how every temporary file of this program is named.
inline constexpr std::string_view principiotemporal = ".retratero-", finaltemporal = ".tmp";
std::string nombretemporal(pid_t dueno, int k);

// Creates a temporary file in the open folder `carpeta` (a name no picture
// has, and no other running copy of the program picks), told to the
// interrupting signals' handlers before it exists; its descriptor (open for
// reading and writing) and its name in `temporal`, or -1.
int abretemporal(int carpeta, std::string& temporal);
// Creates `nombre` in the open folder `carpeta`, a private folder of this
// export's (see creaprivada), where it is written under its final name: told
// to the handlers as a temporary file is. Its descriptor (open for reading and
// writing), or -1.
int abrenuevo(int carpeta, const std::string& nombre);
// Makes a private folder of this program's in the open folder `raiz` (named as
// its temporary files are), told to the handlers before it exists so that a
// signal removes it with everything in it, and opens it; its name into
// `nombre`. Invalid, with errno, when it cannot be. `olvidaprivada` once it is
// put in place or removed.
DESCRIPTOR creaprivada(int raiz, std::string& nombre);
// Removes a private folder left by a run cut short, or one given up: the files
// in it, then the folder. False, with errno, when it cannot be removed.
bool borraprivada(int raiz, const std::string& nombre);

// Writes all of datos; false, with errno, when the file does not take them.
bool escribetodo(int fd, const char* datos, size_t largo);
