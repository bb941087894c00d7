// How one account's road from the profile ended: which step it stopped at,
// and the export's outcome when it got that far.
#pragma once

#include "amsn/DESENLACE.h"

struct RECORRIDO {
    enum class PASO {
        exportada, // its cache listed something: its index loaded and exported
        rechazada, // nothing to export: no cache, or an empty one
        ilegible,  // a cache there that could not be read
    };
    PASO paso = PASO::exportada;
    // The export's outcome; for an unreadable cache, one picture tried and
    // lost, since its pictures cannot even be counted; for a refused one,
    // nothing tried and nothing lost.
    DESENLACE desenlace;
};
