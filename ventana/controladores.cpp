#include "ventana/controladores.h"

#include <cstdio>
#include <cstdlib>

#include "catalogo/idioma.h"

namespace {

bool sinvalor(const char* variable)
{
    const char* valor = getenv(variable);
    return !valor || !*valor;
}

} // namespace

void eligecontroladores()
{
    if (sinvalor("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!sinvalor("SDL_VIDEODRIVER"))
        return;
    if (sinvalor("DISPLAY")) {
        fputs(_("RETRATERO necesita una pantalla gráfica (X11): la variable DISPLAY no está definida.\n"), stderr);
        exit(1);
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
}
