// The job, in one call: an account's index exported into the save root.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amsn/AVISOSEXPORTACION.h"
#include "amsn/DESENLACE.h"
#include "amsn/album/PALABRASALBUM.h"
#include "amsn/indice/TRATARAMSN.h"

// What the front end's settings give an export.
struct AJUSTES {
    std::string home;     // the user's home folder
    std::string dirsaves; // the save root's folder in it, between '/'s
    const PALABRASALBUM& palabras; // the album's words, in the reader's language

    // The save root, ending in '/'.
    std::string raiz() const { return home + dirsaves; }
};

// What the caller keeps of an export, each of whatever kind.
using RESTOS = std::vector<std::shared_ptr<const void>>;

// One contact alone: the one with address `direccion`, looked for from `desde` on.
struct UNCONTACTO {
    const CNodo* desde = nullptr;
    std::string direccion;
};

// Copies the pictures of every contact of the index, then the account's own
// pictures, and writes its album page ("Modo Normal"); or, with `uno`, the
// pictures of that contact alone. It holds the save root while it writes
// there, and has its copies written out to the disk before it ends. It tells
// `avisos` as it goes, every line about what went wrong included, and returns
// how it ended. Given `restos`, what it built and no longer needs (the plan,
// the copies' list) is left there instead of freed: a program about to end
// leaves it to the system.
DESENLACE exporta(const TRATARAMSN& indice, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos,
                  const std::optional<UNCONTACTO>& uno = std::nullopt, RESTOS* restos = nullptr);
