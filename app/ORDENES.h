// The command line: `retratero [CARPETA]`, -h/--help and --version. Plain code,
// decided before anything else starts.
#pragma once

#include <string>

struct ORDENES {
    enum class ACCION { abre, ayuda, version, error };
    ACCION accion = ACCION::abre;
    bool concarpeta = false;
    std::string carpeta; // where the profile is, as given
    std::string error;   // one line, for wrong use

    static ORDENES interpreta(int argc, const char* const* argv);
    // What --help prints, and the line that follows an error.
    static const char* ayuda();
    static const char* uso();
};
