// `retratero --exportar` end to end: the built program on fixture homes, with
// no display, its standard output exactly, its status, and its progress line
// only on a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/LINEAPROGRESO.h"
#include "apoyo.h"

namespace fs = std::filesystem;

namespace {

struct SALIDA {
    int estado = -1;
    std::string salida, errores;
    double segundos = 0;
};

// The program with these arguments, `display` as DISPLAY (null: unset), its
// standard error a pseudo-terminal 70 columns wide when `terminal`, run as
// nobody when `comonadie`.
SALIDA corre(const std::vector<std::string>& argumentos, const char* display = nullptr, bool terminal = false,
             bool comonadie = false)
{
    char papeles[] = "/tmp/retratero-salidas-XXXXXX";
    if (!mkdtemp(papeles))
        return {};
    const std::string rutasalida = std::string(papeles) + "/salida", rutaerrores = std::string(papeles) + "/errores";
    // Nobody may not reach the build folder (a clone inside a private folder):
    // the program runs from a copy of its own.
    std::string programa = RETRATERO_EXE;
    if (comonadie) {
        programa = std::string(papeles) + "/retratero";
        std::error_code error;
        fs::copy_file(RETRATERO_EXE, programa, error);
        chmod(papeles, 0755);
        chmod(programa.c_str(), 0755);
    }
    int maestro = -1, esclavo = -1;
    if (terminal) {
        winsize tamano{};
        tamano.ws_col = 70;
        tamano.ws_row = 24;
        if (openpty(&maestro, &esclavo, nullptr, nullptr, &tamano) != 0)
            return {};
    }
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t hijo = fork();
    if (hijo == 0) {
        const int salida = open(rutasalida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errores = terminal ? esclavo : open(rutaerrores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(salida, 1);
        dup2(errores, 2);
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        if (comonadie)
            apoyo::comonadie();
        std::vector<char*> argv = {const_cast<char*>("retratero")};
        for (const std::string& a : argumentos)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(programa.c_str(), argv.data());
        _exit(127);
    }
    SALIDA vista;
    if (terminal) {
        close(esclavo);
        char bloque[4096];
        for (ssize_t n; (n = read(maestro, bloque, sizeof bloque)) > 0;)
            vista.errores.append(bloque, static_cast<size_t>(n));
        close(maestro);
    }
    int estado = 0;
    waitpid(hijo, &estado, 0);
    vista.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    vista.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    vista.salida = apoyo::leearchivo(rutasalida);
    if (!terminal)
        vista.errores = apoyo::leearchivo(rutaerrores);
    fs::remove_all(papeles);
    return vista;
}

apoyo::IMAGENCACHE imagen(const std::string& direccion, const std::string& contenido, bool conpng = true)
{
    apoyo::IMAGENCACHE fila;
    fila.direccion = direccion;
    fila.contenido = contenido;
    fila.conpng = conpng;
    return fila;
}

// Three accounts in the picker's order: one with two contacts, one with an
// empty cache, one with one contact.
void trescuentas(apoyo::CASAPRUEBA& casa)
{
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@y.es", "l0"), imagen("pepe@x.com", "p1")});
    casa.cuenta("bob_hotmail_es", {});
    casa.cuenta("carl_hotmail_com", {imagen("pepe@x.com", "otro")});
}

const std::string rechazobob = "Error!! El contacto bob@hotmail.es no tiene imágenes guardadas o caché\n";

} // namespace

TEST(ExportaTerminal, EachAccountOnItsLineAndTheStatusSaysWhetherACopyFailed)
{
    apoyo::CASAPRUEBA casa;
    trescuentas(casa);
    const std::string raiz = "Copias en: " + casa.ruta + "/saves amsn/\n";
    const auto album = [&](const std::string& cuenta) {
        return "Álbum: " + casa.ruta + "/saves amsn/" + cuenta + ".html\n";
    };
    const std::string ana = "ana@hotmail.com: 3 de 3 imágenes copiadas (2 contactos)\n" + album("ana@hotmail.com");
    const std::string bob = "bob@hotmail.es: sin imágenes\n";
    const std::string carl = "carl@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\n" + album("carl@hotmail.com");
    struct CASO {
        const char* nombre;
        std::vector<std::string> argumentos;
        const char* display;
        int estado;
        std::string salida, errores;
    };
    const CASO casos[] = {
        {"every account, no DISPLAY", {"--exportar"}, nullptr, 0, ana + bob + carl + raiz, rechazobob},
        {"a DISPLAY with no server", {"-e"}, ":97", 0, ana + bob + carl + raiz, rechazobob},
        {"one account", {"-e", "--cuenta", "carl@hotmail.com"}, nullptr, 0, carl + raiz, ""},
        {"two, in the picker's order, one twice",
         {"--cuenta=carl@hotmail.com", "-e", "--cuenta", "ana@hotmail.com", "--cuenta", "carl@hotmail.com"},
         nullptr, 0, ana + carl + raiz, ""},
        {"a refused one alone", {"-e", "--cuenta", "bob@hotmail.es"}, nullptr, 0, bob + raiz, rechazobob},
        {"its folder given", {"-e", "--cuenta", "ana@hotmail.com", casa.ruta}, nullptr, 0,
         "Perfil de aMSN: " + casa.ruta + "/.amsn\n" + ana + raiz, ""},
        {"an account not offered", {"-e", "--cuenta", "ana@hotmail.com", "--cuenta", "nadie@x"}, nullptr, 2, "",
         "retratero: no hay ninguna cuenta nadie@x en " + casa.ruta +
             "/.amsn; hay: ana@hotmail.com, bob@hotmail.es, carl@hotmail.com\n"},
        {"--cuenta without --exportar", {"--cuenta", "ana@hotmail.com"}, nullptr, 2, "",
         "retratero: --cuenta solo vale con --exportar\nUso: retratero [CARPETA]\n"
         "     retratero --exportar [--cuenta DIRECCION]... [CARPETA]\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::remove_all(casa.ruta + "/saves amsn");
        const SALIDA vista = corre(caso.argumentos, caso.display);
        EXPECT_EQ(vista.estado, caso.estado);
        EXPECT_EQ(vista.salida, caso.salida);
        EXPECT_EQ(vista.errores, caso.errores);
        EXPECT_LT(vista.segundos, 5);
        if (caso.estado == 2) {
            EXPECT_FALSE(casa.existe("saves amsn")) << "nothing exported";
        }
    }
    const SALIDA primera = corre({"-e"});
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_0.png"), "p0");
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_1.png"), "p1");
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_2.png"), "otro") << "another account's pepe takes the next number";
    EXPECT_EQ(casa.lee("saves amsn/luz/luz_0.png"), "l0");

    // Again: every picture is there already, and counts as copied.
    const SALIDA otra = corre({"-e"});
    EXPECT_EQ(otra.salida, primera.salida);
    EXPECT_EQ(otra.estado, 0);
    EXPECT_EQ(casa.lista("saves amsn/pepe"), (std::vector<std::string>{"pepe_0.png", "pepe_1.png", "pepe_2.png"}));
}

TEST(ExportaTerminal, AFailedCopyNoProfileAndNoAccountEndWithOne)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("pepe@x.com", "", false)});
    const SALIDA fallida = corre({"-e"});
    EXPECT_EQ(fallida.estado, 1);
    EXPECT_EQ(fallida.salida, "ana@hotmail.com: 1 de 2 imágenes copiadas (1 contacto)\nÁlbum: " + casa.ruta +
                                  "/saves amsn/ana@hotmail.com.html\nCopias en: " + casa.ruta + "/saves amsn/\n");
    EXPECT_EQ(fallida.errores, "No se pudo abrir el origen: " + cache + "/" + apoyo::nombrehex(2) + ".png\n");

    // Every picture is there already, but the album cannot be written.
    apoyo::CASAPRUEBA guardada;
    guardada.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
    guardada.archivo("saves amsn/pepe/mia.png", "p0");
    apoyo::abrecasa(guardada);
    chmod((guardada.ruta + "/saves amsn").c_str(), 0555);
    const SALIDA sinalbum = corre({"-e"}, nullptr, false, true);
    chmod((guardada.ruta + "/saves amsn").c_str(), 0755);
    EXPECT_EQ(sinalbum.estado, 1);
    EXPECT_EQ(sinalbum.errores,
              "No se pudo escribir el álbum: " + guardada.ruta + "/saves amsn/ana@hotmail.com.html\n");
    EXPECT_EQ(sinalbum.salida, "ana@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\nCopias en: " +
                                   guardada.ruta + "/saves amsn/\n");

    apoyo::CASAPRUEBA vacia;
    vacia.carpeta(".amsn/no es una cuenta");
    const SALIDA sincuenta = corre({"--exportar"});
    EXPECT_EQ(sincuenta.estado, 1);
    EXPECT_EQ(sincuenta.salida, "");
    EXPECT_EQ(sincuenta.errores, "No hay ninguna cuenta de aMSN en " + vacia.ruta + "/.amsn\n");

    apoyo::CASAPRUEBA sinamsn;
    for (const std::vector<std::string>& argumentos : {std::vector<std::string>{"-e"},
                                                      std::vector<std::string>{"-e", sinamsn.ruta + "/nada"}}) {
        const SALIDA nada = corre(argumentos);
        EXPECT_EQ(nada.estado, 1);
        EXPECT_EQ(nada.salida, "");
        EXPECT_EQ(nada.errores, "No se encontro el direcotrio de amsn\n");
    }
}

TEST(ExportaTerminal, ProgressOnlyOnATerminalAndErrorsClearItFirst)
{
    apoyo::CASAPRUEBA casa;
    std::vector<apoyo::IMAGENCACHE> imagenes;
    for (int i = 0; i < 30; ++i)
        imagenes.push_back(imagen("pepe@x.com", "p" + std::to_string(i), i != 10));
    const std::string cache = casa.cuenta("ana_hotmail_com", imagenes);
    const std::string error = "No se pudo abrir el origen: " + cache + "/" + apoyo::nombrehex(11) + ".png";

    const SALIDA archivo = corre({"-e"});
    EXPECT_EQ(archivo.errores, error + "\n") << "no progress into a file";

    fs::remove_all(casa.ruta + "/saves amsn");
    const SALIDA terminal = corre({"-e"}, nullptr, true);
    EXPECT_EQ(terminal.salida, archivo.salida);
    const std::string& visto = terminal.errores;
    const std::string final = LINEAPROGRESO::linea("ana@hotmail.com", 30, 30, 70);
    EXPECT_NE(final.find("100% 30/30"), std::string::npos) << final;
    ASSERT_GE(visto.size(), final.size() + 3);
    EXPECT_EQ(visto.substr(visto.size() - final.size() - 3), "\r" + final + "\r\n") << "100 %, then a line feed";
    EXPECT_EQ(visto.rfind("\r" + LINEAPROGRESO::linea("ana@hotmail.com", 0, 30, 70), 0), 0u) << visto;
    // The error stands on a line of its own: the progress line is wiped before it.
    EXPECT_NE(visto.find("\r" + std::string(69, ' ') + "\r" + error + "\r\n"), std::string::npos) << visto;
}

TEST(LineaProgreso, FitsTheTerminalAndCutsTheAddressAtItsStart)
{
    struct CASO {
        std::string direccion;
        int hechas, total, columnas;
        std::string esperada;
    };
    const CASO casos[] = {
        {"ana@x.es", 0, 4, 40, "ana@x.es [-------------------]   0% 0/4"},
        {"ana@x.es", 3, 4, 40, "ana@x.es [##############-----]  75% 3/4"},
        {"ana@x.es", 4, 4, 40, "ana@x.es [###################] 100% 4/4"},
        {"ana@x.es", 0, 0, 40, "ana@x.es [###################] 100% 0/0"},
        {"una.direccion.muy.larga@hotmail.com", 1, 2, 40, "...ga@hotmail.com [#####-----]  50% 1/2"},
        {"ñandú@x.es", 1, 2, 31, "ñandú@x.es [####----]  50% 1/2"},
        {"ñandú@x.es", 1, 2, 30, "...ú@x.es [####----]  50% 1/2"},
        {"ana@x.es", 1, 2, 20, "ana@x.es  50% 1/2"},
        {"ana@x.es", 1, 2, 12, "... 50% 1/2"},
    };
    for (const CASO& caso : casos) {
        const std::string linea = LINEAPROGRESO::linea(caso.direccion, caso.hechas, caso.total, caso.columnas);
        EXPECT_EQ(linea, caso.esperada) << caso.direccion << " on " << caso.columnas;
        EXPECT_LE(linea.size() - static_cast<size_t>(std::count(linea.begin(), linea.end(), '\xc3')),
                  static_cast<size_t>(caso.columnas - 1));
    }
}
