/*
 * Turns the arguments into one ORDENES value and holds the usage and help texts. interpreta walks
 * the arguments once, left to right, and leaves the action at abre until the walk is over, unless
 * help, the version or a mistake ends it early. Mistakes go through maluso, which returns a value
 * instead of printing or throwing, so the caller does the output and picks the exit status.
 * Whether the folder or the addresses exist is not checked here.
 */
#include "app/ORDENES.h"

#include <algorithm>
#include <string_view>

#include "catalogo/idioma.h"

namespace {

// Works on its own copy, so what was parsed before the mistake stays in the returned value beside
// the error.
ORDENES maluso(ORDENES ordenes, std::string error)
{
    ordenes.accion = ORDENES::ACCION::error;
    ordenes.error = "retratero: " + std::move(error);
    return ordenes;
}

} // namespace

// Help and version return without looking at what follows: "--help --nada" is help, while "--nada
// --help" is an error.
ORDENES ORDENES::interpreta(int argc, const char* const* argv)
{
    ORDENES ordenes;
    bool opciones = true, exportar = false;
    const std::string_view cuenta = "--cuenta", cuentaigual = "--cuenta=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argumento = argv[i];
        std::string_view direccion;
        if (opciones && argumento == "--") {
            // From here on every argument goes to the folder branches, a second "--" included.
            opciones = false;
            continue;
        } else if (opciones && (argumento == "-h" || argumento == "--help")) {
            ordenes.accion = ACCION::ayuda;
            return ordenes;
        } else if (opciones && argumento == "--version") {
            ordenes.accion = ACCION::version;
            return ordenes;
        } else if (opciones && (argumento == "-e" || argumento == "--exportar")) {
            exportar = true;
            continue;
        } else if (opciones && argumento == cuenta) {
            if (i + 1 == argc)
                return maluso(ordenes, _("falta la dirección de --cuenta"));
            direccion = argv[++i];
        } else if (opciones && argumento.substr(0, cuentaigual.size()) == cuentaigual) {
            direccion = argumento.substr(cuentaigual.size());
        } else if (opciones && !argumento.empty() && argumento[0] == '-') {
            return maluso(ordenes, compone(_("opción desconocida: %s"), std::string(argumento).c_str()));
        } else if (ordenes.concarpeta) {
            return maluso(ordenes, compone(_("sobra un argumento, solo se admite una CARPETA: %s"),
                                           std::string(argumento).c_str()));
        } else {
            // Needed beside carpeta because an empty argument also lands here: a folder was given,
            // though its text is empty.
            ordenes.concarpeta = true;
            ordenes.carpeta = argumento;
            continue;
        }
        if (direccion.empty())
            return maluso(ordenes, _("falta la dirección de --cuenta"));
        // Keeps the order of first mention: a, b, a is stored as a, b.
        if (std::find(ordenes.cuentas.begin(), ordenes.cuentas.end(), direccion) == ordenes.cuentas.end())
            ordenes.cuentas.emplace_back(direccion);
    }
    // Tested after the loop because --exportar may come later than --cuenta on the command line.
    if (!ordenes.cuentas.empty() && !exportar)
        return maluso(ordenes, _("--cuenta solo vale con --exportar"));
    if (exportar)
        ordenes.accion = ACCION::exporta;
    return ordenes;
}

const char* ORDENES::uso()
{
    // TRANSLATORS: the options keep their names; CARPETA and DIRECCION name what follows them.
    return _("Uso: retratero [CARPETA]\n"
             "     retratero --exportar [--cuenta DIRECCION]... [CARPETA]");
}

// The first two lines repeat uso(), so a change of syntax belongs in both. This text ends in a
// newline and uso() does not: main prints this one as it is and adds the newline to the other.
const char* ORDENES::ayuda()
{
    // TRANSLATORS: the options keep their names, and so does the folder "(mis imágenes)".
    return _("Uso: retratero [CARPETA]\n"
             "     retratero --exportar [--cuenta DIRECCION]... [CARPETA]\n"
             "Rescata las imágenes (avatares) que aMSN guardó de tus contactos y las copia\n"
             "en $HOME/saves amsn/, una carpeta por contacto; y también las tuyas, tus\n"
             "avatares y emoticonos, en \"<tu dirección> (mis imágenes)\".\n"
             "\n"
             "Sin CARPETA lee tu perfil de aMSN, ~/.amsn. Con CARPETA lee el perfil que hay\n"
             "en ella: la propia carpeta de aMSN, o una carpeta personal que la contenga\n"
             "(.amsn, amsn de Windows, Library/Application Support/amsn de macOS), por\n"
             "ejemplo la copia de un disco viejo; si no, todos los perfiles que haya debajo\n"
             "(home/*/.amsn, Users/*/amsn, Documents and Settings/*/amsn...), o dentro de\n"
             "CARPETA si es una copia de seguridad (tar, zip, 7z). Las copias van siempre a\n"
             "tu $HOME.\n"
             "\n"
             "En la ventana: arriba y abajo eligen, Intro acepta; en la lista de contactos,\n"
             "izquierda y derecha pasan de página. \"Salir\" termina.\n"
             "\n"
             "Con --exportar no abre ventana: copia las imágenes de cada cuenta (o solo de\n"
             "las que nombra --cuenta) y escribe una línea por cuenta. Termina con 0 si\n"
             "todas se copiaron y con 1 si alguna falló.\n"
             "\n"
             "  -e, --exportar         exporta desde la terminal, sin ventana\n"
             "  --cuenta DIRECCION     con --exportar, solo esa cuenta (se puede repetir)\n"
             "  -h, --help             muestra esta ayuda\n"
             "  --version              muestra la versión\n"
             "  --                     lo que sigue es la CARPETA, aunque empiece por '-'\n");
}
