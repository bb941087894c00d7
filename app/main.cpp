#include "app/controladores.h"
#include "graphics/IMAGENES.h"
#include "graphics/dibujo.h"
#include "util/DIRECTORIOS.h"

namespace {

const bool preparado = (preparadirectorio(), true);

} // namespace

IMAGENES* graficos = nullptr;

int main()
{
    (void)preparado;
    eligecontroladores();
    graficos = new IMAGENES(nullptr);
    graficos->color = "ROJO";
    graficos->printfSDL("Prueba", 30, 30, nullptr, 1);
    graficos->printfSDL("Purbas", 80, 20, "AZUL", 1);
    pega(graficos->fondo, graficos->screen, 0, 0);
    graficos->dibujacarrusel(0);
    SDL_Flip(graficos->screen);
    graficos->mainmenu(0);
}
