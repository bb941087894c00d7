// A file written through a temporary one beside it, put in place only once
// complete, so that nothing half written is ever left under a picture's name.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// .retratero-<pid>-<k>.tmp: how every temporary file of this program is named.
inline constexpr std::string_view principiotemporal = ".retratero-", finaltemporal = ".tmp";
std::string nombretemporal(pid_t dueno, int k);

// Creates a temporary file in the open folder `carpeta` (a name no picture
// has, and no other running copy of the program picks), told to the
// interrupting signals' handlers before it exists; its descriptor (open for
// reading and writing) and its name in `temporal`, or -1.
int abretemporal(int carpeta, std::string& temporal);
// Writes all of datos; false, with errno, when the file does not take them.
bool escribetodo(int fd, const char* datos, size_t largo);
