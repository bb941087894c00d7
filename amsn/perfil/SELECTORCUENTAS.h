// What the account picker decides: which folders of ~/.amsn/ are offered, which
// row is highlighted and whether a chosen account's cache is usable.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "util/DIRECTORIOS.h"
#include "ventana/decisiones/TECLAS.h"

class SELECTORCUENTAS {
public:
    static constexpr size_t maxcuentas = 100;
    static constexpr size_t largofila = 254;

    std::vector<std::string> cuentas;     // account folder names, in listing order
    std::vector<std::string> direcciones; // the address shown for each
    int elegida = 0;                  // rows 0..ncuentas()-1 are accounts, ncuentas() is "SALIR"
    bool redibujar = true;
    bool aceptada = false;

    // What one event does with the keys held, in this order: a close request
    // quits; else Return's outcome, then a move up and one down, each
    // announced, then a redraw.
    struct JUGADA {
        enum class DESENLACE { nada, salir, acepta, rechaza };
        DESENLACE desenlace = DESENLACE::nada;
        int fila = 0; // the row highlighted when the event was taken, Return's
        VERTICAL vertical;
    };

    // True when the home listing holds an entry named exactly ".amsn".
    static bool hayamsn(const DIRECTORIOS& listado);
    // Whether the entry `nombre` of an aMSN folder (ending in '/') is an account:
    // it holds a picture cache, or its name says hotmail.
    static bool escuenta(const std::string& rutaamsn, const std::string& nombre);
    // Records, from a listing of ~/.amsn/ and up to maxcuentas, every folder that
    // holds a picture cache or whose name says hotmail, with its address: the
    // login aMSN's profiles file gives for it, else what the name tells.
    void descubre(const DIRECTORIOS& listado);

    int ncuentas() const { return static_cast<int>(cuentas.size()); }
    bool ensalir() const { return elegida == ncuentas(); }
    void arriba();
    void abajo();

    // Lists the cache of account row k into listado; true when it is usable.
    bool intenta(int k, const std::string& rutaamsn, DIRECTORIOS& listado) const;
    // A close request quits; else Return tries the highlighted account with
    // `intenta` (or quits on "SALIR"), and after a refusal nothing moves: the
    // picker begins again. The picker takes no event once one is accepted.
    JUGADA pulsa(const TECLAS& teclas, const std::function<bool(int)>& intenta);
    // Puts listado back on the aMSN folder after a refusal.
    void rechaza(const std::string& rutaamsn, DIRECTORIOS& listado) const;
    // The line on standard error that says why row `fila` was refused.
    void avisarechazo(int fila) const;
};
