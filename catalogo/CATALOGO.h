// What the model reports, in words: each front end renders what it is told
// through here, in the language the reader's locale asks for.
#pragma once

#include <string>

#include "amsn/album/PALABRASALBUM.h"
#include "util/SUCESO.h"

class CATALOGO {
public:
    // Its whole line, ending in '\n' (all but the working folder's, which never had one).
    static std::string linea(const SUCESO& suceso);
    // Why it happened, as the line ends: the system's reason, the parser's, or
    // a library's own words.
    static std::string razon(const SUCESO& suceso);
    // The system's reason for `error` (errno, or noesregular), from any thread.
    static std::string motivo(int error);
    // The album's words.
    static const PALABRASALBUM& album();
};
