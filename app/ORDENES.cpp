#include "app/ORDENES.h"

#include <string_view>

ORDENES ORDENES::interpreta(int argc, const char* const* argv)
{
    ORDENES ordenes;
    bool opciones = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argumento = argv[i];
        if (opciones && argumento == "--") {
            opciones = false;
        } else if (opciones && (argumento == "-h" || argumento == "--help")) {
            ordenes.accion = ACCION::ayuda;
            return ordenes;
        } else if (opciones && argumento == "--version") {
            ordenes.accion = ACCION::version;
            return ordenes;
        } else if (opciones && !argumento.empty() && argumento[0] == '-') {
            ordenes.accion = ACCION::error;
            ordenes.error = "retratero: opción desconocida: " + std::string(argumento);
            return ordenes;
        } else if (ordenes.concarpeta) {
            ordenes.accion = ACCION::error;
            ordenes.error = "retratero: sobra un argumento, solo se admite una CARPETA: " + std::string(argumento);
            return ordenes;
        } else {
            ordenes.concarpeta = true;
            ordenes.carpeta = argumento;
        }
    }
    return ordenes;
}

const char* ORDENES::uso()
{
    return "Uso: retratero [CARPETA]";
}

const char* ORDENES::ayuda()
{
    return "Uso: retratero [CARPETA]\n"
           "Rescata las imágenes (avatares) que aMSN guardó de tus contactos y las copia\n"
           "en $HOME/saves amsn/, una carpeta por contacto.\n"
           "\n"
           "Sin CARPETA lee tu perfil de aMSN, ~/.amsn. Con CARPETA lee el perfil que hay\n"
           "en ella: la propia carpeta de aMSN, o una carpeta personal que la contenga\n"
           "(.amsn, amsn de Windows, Library/Application Support/amsn de macOS), por\n"
           "ejemplo la copia de un disco viejo. Las copias van siempre a tu $HOME.\n"
           "\n"
           "Teclas: arriba y abajo eligen, Intro acepta; en la lista de contactos,\n"
           "izquierda y derecha pasan de página. \"Salir\" termina.\n"
           "\n"
           "  -h, --help   muestra esta ayuda\n"
           "  --version    muestra la versión\n"
           "  --           lo que sigue es la CARPETA, aunque empiece por '-'\n";
}
