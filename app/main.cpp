/*
 * Starts the program and decides between a run that ends in the terminal and one that opens the
 * window. main prepares the catalogue, the working folder and the settings, then hands the parsed
 * arguments to atiende, which exits by itself for every action but abre. Only then is VENTANA
 * built, with the profile folder atiende returned.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/ORDENES.h"
#include "catalogo/CATALOGO.h"
#include "catalogo/ERRORESTANDAR.h"
#include "catalogo/idioma.h"
#include "config.h"
#include "ventana/controladores.h"
#include "terminal/exportaterminal.h"
#include "ventana/VENTANA.h"
#include "ventana/dibujo.h"
#include "ventana/PANTALLACUENTAS.h"
#include "util/DIRECTORIOS.h"
#include "util/interrupcion.h"
#include "terminal/salida.h"

namespace {

// Relative to the folder the command was run in; the path is never cut.
std::string absoluta(const std::string& carpeta)
{
    if (!carpeta.empty() && carpeta[0] == '/')
        return carpeta;
    std::string actual(4096, '\0');
    // Any failure doubles the buffer, from 4096 up to a last try with 2097152 bytes; after that
    // the folder is returned as given.
    while (!getcwd(actual.data(), actual.size())) {
        if (actual.size() > (1u << 20))
            return carpeta;
        actual.resize(actual.size() * 2);
    }
    // Cuts the unused tail after the terminator getcwd wrote; otherwise the folder would be
    // appended behind the padding.
    actual.resize(actual.find('\0'));
    // An empty folder stays empty instead of becoming the current one.
    return carpeta.empty() ? carpeta : actual + "/" + carpeta;
}

// --help, --version, wrong use and the terminal's export are done before the
// window starts; what is left is the profile folder the window opens.
std::optional<std::string> atiende(const ORDENES& ordenes, const AJUSTES& ajustes)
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
        const int estado = exportaterminal(
            ordenes.cuentas, ordenes.concarpeta ? std::optional(absoluta(ordenes.carpeta)) : std::nullopt, ajustes);
        // A failed close of the output overrides the export's own status with 1.
        exit(cierrasalida() ? estado : 1);
    }
    case ORDENES::ACCION::abre:
        break;
    }
    // nullopt means no folder was named, which differs from a named but empty one.
    return ordenes.concarpeta ? std::optional(absoluta(ordenes.carpeta)) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything is said, --help and wrong use included.
    abrecatalogo();
    DIRECTORIOS trabajo;
    ERRORESTANDAR avisos;
    preparadirectorio(trabajo, avisos);
    instalainterrupcion();
    const AJUSTES ajustes{carpetapersonal(), dirsaves, CATALOGO::album()};
    const std::optional<std::string> carpetaperfil = atiende(ORDENES::interpreta(argc, argv), ajustes);
    eligecontroladores();
    VENTANA ventana(ajustes, carpetaperfil);
    ventana.color = "ROJO";
    ventana.printfSDL("Prueba", 30, 30, nullptr, 1);
    ventana.printfSDL("Purbas", 80, 20, "AZUL", 1);
    pega(ventana.fondo, ventana.screen, 0, 0);
    ventana.dibujacarrusel(0);
    SDL_Flip(ventana.screen);
    // Once the menu returns, main ends without a return statement, which in C++ gives status 0.
    ventana.mainmenu(0);
}
