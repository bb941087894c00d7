// How long the window's screens hold still, in seconds. The program's own are
// these; the tests take `ninguna` so that nothing they drive waits.
#pragma once

struct PAUSAS {
    float concluida = 4; // the completion screen after a copy
    float mensaje = 3;   // a message: an account refused, no aMSN folder
    // After each pass of the menu's and the picker's loops.
    float sondeo = 0.1f;
    // The contact list: after a pass with no event, a redraw or the choice,
    // and before its first event.
    float lista = 0.05f;
    float entralista = 0.01f;

    static constexpr PAUSAS ninguna() { return {0, 0, 0, 0, 0}; }
    bool operator==(const PAUSAS&) const = default;
};
