// The names of the program's temporary files and private folders; a file is
// written through one with TEMPORAL.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "util/DESCRIPTOR.h"

// .retratero-<pid>-<k>.tmp: how every temporary file of this program is named.
inline constexpr std::string_view principiotemporal = ".retratero-", finaltemporal = ".tmp";
std::string nombretemporal(pid_t dueno, int k);

// This process's number, asked of the system once (and again after a fork).
pid_t pidpropio();
// Makes a private folder of this program's in the open folder `raiz` (named as
// its temporary files are), told to the handlers before it exists so that a
// signal removes it with everything in it, and opens it; its name into
// `nombre`. Invalid, with errno, when it cannot be. `olvidaprivada` once it is
// put in place or removed.
DESCRIPTOR creaprivada(int raiz, std::string& nombre);

