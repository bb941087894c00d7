// The model's reports, each line on standard error as it comes: what a front
// end says of the way in, before anything of its own is shown.
#pragma once

#include <cstdio>

#include "catalogo/CATALOGO.h"
#include "util/AVISOS.h"

class ERRORESTANDAR final : public AVISOS {
public:
    void aviso(const SUCESO& suceso) override
    {
        fputs(CATALOGO::linea(suceso).c_str(), stderr);
        fflush(stderr);
    }
};
