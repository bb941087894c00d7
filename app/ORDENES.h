// The command line: `retratero [CARPETA]`, `retratero --exportar [--cuenta
// DIRECCION]... [CARPETA]`, -h/--help and --version. Plain code, decided before
// anything else starts.
#pragma once

#include <string>
#include <vector>

struct ORDENES {
    enum class ACCION { abre, exporta, ayuda, version, error };
    ACCION accion = ACCION::abre;
    bool concarpeta = false;
    std::string carpeta;              // where the profile is, as given
    std::vector<std::string> cuentas; // the addresses named with --cuenta, each once, as given
    std::string error;                // one line, for wrong use

    static ORDENES interpreta(int argc, const char* const* argv);
    // What --help prints, and the lines that follow an error.
    static const char* ayuda();
    static const char* uso();
};
