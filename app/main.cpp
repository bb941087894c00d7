#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ORDENES.h"
#include "config.h"
#include "ventana/controladores.h"
#include "terminal/exportaterminal.h"
#include "ventana/VENTANA.h"
#include "ventana/dibujo.h"
#include "ventana/PANTALLACUENTAS.h"
#include "util/DIRECTORIOS.h"
#include "util/interrupcion.h"
#include "util/salida.h"

namespace {

const bool preparado = (preparadirectorio(), true);

// Relative to the folder the command was run in; the path is never cut.
std::string absoluta(const std::string& carpeta)
{
    if (!carpeta.empty() && carpeta[0] == '/')
        return carpeta;
    std::string actual(4096, '\0');
    while (!getcwd(actual.data(), actual.size())) {
        if (actual.size() > (1u << 20))
            return carpeta;
        actual.resize(actual.size() * 2);
    }
    actual.resize(actual.find('\0'));
    return carpeta.empty() ? carpeta : actual + "/" + carpeta;
}

// --help, --version, wrong use and the terminal's export are done before the
// window starts.
void atiende(const ORDENES& ordenes)
{
    switch (ordenes.accion) {
    case ORDENES::ACCION::ayuda:
        fputs(ORDENES::ayuda(), stdout);
        exit(cierrasalida() ? 0 : 1);
    case ORDENES::ACCION::version:
        printf("RETRATERO %s\n", version);
        exit(cierrasalida() ? 0 : 1);
    case ORDENES::ACCION::error:
        fprintf(stderr, "%s\n%s\n", ordenes.error.c_str(), ORDENES::uso());
        exit(2);
    case ORDENES::ACCION::exporta: {
        const int estado = exportaterminal(ordenes.cuentas, ordenes.concarpeta ? std::optional(absoluta(ordenes.carpeta))
                                                                               : std::nullopt);
        exit(cierrasalida() ? estado : 1);
    }
    case ORDENES::ACCION::abre:
        if (ordenes.concarpeta)
            carpetaperfil = absoluta(ordenes.carpeta);
    }
}

} // namespace

VENTANA* graficos = nullptr;

int main(int argc, char** argv)
{
    (void)preparado;
    instalainterrupcion();
    atiende(ORDENES::interpreta(argc, argv));
    eligecontroladores();
    graficos = new VENTANA(nullptr);
    graficos->color = "ROJO";
    graficos->printfSDL("Prueba", 30, 30, nullptr, 1);
    graficos->printfSDL("Purbas", 80, 20, "AZUL", 1);
    pega(graficos->fondo, graficos->screen, 0, 0);
    graficos->dibujacarrusel(0);
    SDL_Flip(graficos->screen);
    graficos->mainmenu(0);
}
