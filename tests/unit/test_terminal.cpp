// `retratero --exportar` end to end: the built program on fixture homes, with
// no display, its standard output exactly, its status, and its progress line
// only on a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "terminal/LINEAPROGRESO.h"
#include "apoyo.h"
#include "util/ENPARALELO.h"

namespace fs = std::filesystem;

// Where a folder named on the command line is looked in, as the line that finds none says it.
const std::string buscado = " (se buscó en ., .amsn, amsn, Library/Application Support/amsn, amsn_config, "
                            "home/*/.amsn, root/.amsn, Users/*/amsn, Documents and Settings/*/amsn, "
                            "Users/*/Library/Application Support/amsn, y en cada lugar una carpeta más abajo)\n";

namespace {

// What one finished run left behind. estado keeps -1 when no child could be started; otherwise it
// is the exit status, or 128 plus the number of the signal that ended the run. segundos runs from
// just before the launch to the moment the child is collected, so it includes the program's
// start-up.
struct SALIDA {
    int estado = -1;
    std::string salida, errores;
    double segundos = 0;
};

struct OPCIONES {
    const char* display = nullptr; // DISPLAY; null: unset
    bool terminal = false;         // standard error a pseudo-terminal 70 columns wide
    bool comonadie = false;        // run as nobody
    std::string salida;            // where standard output goes, then left unread; empty: a file of its own
    std::vector<std::string> variables; // NAME=value, set in its environment
    bool unprocesador = false;          // on one processor, as taskset -c puts it
    // As a user of its own, that no other process counts against, when run by
    // root (who is held to no limit on processes); with a number, that user may
    // start that many threads beside the program's first (RLIMIT_NPROC).
    std::optional<int> hilos;
};

// This process's threads, as /proc counts them.
int hilosvivos()
{
    std::istringstream estado(apoyo::leearchivo("/proc/self/status"));
    for (std::string linea; std::getline(estado, linea);)
        if (linea.starts_with("Threads:"))
            return std::stoi(linea.substr(8));
    return -1;
}

// How many threads beside this one the system starts now, up to `mas`; all of
// them are gone again when it returns. A thread joined is still counted against
// the limit for a moment, until /proc no longer counts it either.
int hilosposibles(int mas)
{
    std::atomic<bool> suelta{false};
    std::vector<std::thread> hilos;
    try {
        for (int k = 0; k < mas; ++k)
            hilos.emplace_back([&] {
                while (!suelta)
                    usleep(1000);
            });
    } catch (const std::system_error&) {
    }
    suelta = true;
    for (std::thread& hilo : hilos)
        hilo.join();
    while (hilosvivos() > 1)
        usleep(1000);
    return static_cast<int>(hilos.size());
}

// OPCIONES::hilos, in the child before it becomes the program. Not as root,
// the user's other processes count too, so only none can be asked; status 94
// when the system does not start exactly as many as asked.
void conhilos(int hilos)
{
    if (geteuid() == 0) {
        const uid_t propio = (1u << 30) + static_cast<uid_t>(getpid()); // no other live process has it
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(propio) != 0)
            _exit(90);
        prctl(PR_SET_DUMPABLE, 1); // leak checking traces the child at its exit
    }
    if (hilos < 0)
        return;
    // Leak checking starts a thread of its own at the program's end.
    const char* sanitizador = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(sanitizador ? sanitizador : "") + ":detect_leaks=0").c_str(), 1);
    const rlim_t procesos = static_cast<rlim_t>(hilos) + 1;
    const rlimit limite{procesos, procesos};
    if (setrlimit(RLIMIT_NPROC, &limite) != 0 || hilosposibles(hilos + 1) != hilos)
        _exit(94);
}

// One run of the built program, started at once and collected when asked.
class PROGRAMA {
public:
    PROGRAMA(const std::vector<std::string>& argumentos, const OPCIONES& opciones = {})
        : terminal(opciones.terminal), inicio(std::chrono::steady_clock::now())
    {
        char plantilla[] = "/tmp/retratero-salidas-XXXXXX";
        if (!mkdtemp(plantilla))
            return;
        papeles = plantilla;
        rutasalida = opciones.salida.empty() ? papeles + "/salida" : opciones.salida;
        rutaerrores = papeles + "/errores";
        // Nobody, or a user of its own, may not reach the build folder (a
        // clone inside a private folder): the program runs from a copy of its own.
        std::string programa = RETRATERO_EXE;
        if (opciones.comonadie || opciones.hilos) {
            programa = papeles + "/retratero";
            std::error_code error;
            fs::copy_file(RETRATERO_EXE, programa, error);
            chmod(papeles.c_str(), 0755);
            chmod(programa.c_str(), 0755);
        }
        int esclavo = -1;
        if (terminal) {
            winsize tamano{};
            tamano.ws_col = 70;
            tamano.ws_row = 24;
            if (openpty(&maestro, &esclavo, nullptr, nullptr, &tamano) != 0)
                return;
        }
        hijo = fork();
        if (hijo == 0) {
            const int salida = open(rutasalida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errores = terminal ? esclavo : open(rutaerrores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(salida, 1);
            dup2(errores, 2);
            if (opciones.display)
                setenv("DISPLAY", opciones.display, 1);
            else
                unsetenv("DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            for (const std::string& variable : opciones.variables)
                putenv(const_cast<char*>(variable.c_str()));
            if (opciones.comonadie)
                apoyo::comonadie();
            // Kept by the program this child becomes.
            std::optional<apoyo::UNPROCESADOR> uno;
            if (opciones.unprocesador)
                uno.emplace();
            if (opciones.hilos)
                conhilos(*opciones.hilos);
            std::vector<char*> argv = {const_cast<char*>("retratero")};
            for (const std::string& a : argumentos)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(programa.c_str(), argv.data());
            _exit(127);
        }
        if (terminal)
            close(esclavo);
    }
    ~PROGRAMA()
    {
        if (hijo > 0 && !recogido) {
            kill(hijo, SIGKILL);
            recoge();
        }
        if (!papeles.empty())
            fs::remove_all(papeles);
    }
    PROGRAMA(const PROGRAMA&) = delete;
    PROGRAMA& operator=(const PROGRAMA&) = delete;

    // For tests that send the run a signal; the number stands for this child only until recoge has
    // reaped it.
    pid_t pid() const { return hijo; }
    // Standard error as it stands, while the program runs.
    std::string errores() const { return apoyo::leearchivo(rutaerrores); }

    // Waits for the end of the run and gathers its status, time and output. It reaps the child and
    // notes it in recogido, so the destructor does not kill or wait again.
    SALIDA recoge()
    {
        SALIDA vista;
        if (hijo <= 0)
            return vista;
        // The terminal is emptied before waitpid: a child with more to write than the terminal's
        // buffer holds would block, and waiting first would leave both stuck. The loop ends when
        // read gives 0 or, as Linux does once the slave side is closed, an error.
        if (terminal) {
            char bloque[4096];
            for (ssize_t n; (n = read(maestro, bloque, sizeof bloque)) > 0;)
                vista.errores.append(bloque, static_cast<size_t>(n));
            close(maestro);
        }
        int estado = 0;
        waitpid(hijo, &estado, 0);
        recogido = true;
        // Taken right after the child is reaped, so the reading of the output files below is not
        // counted.
        vista.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        // The same convention as a shell: a normal end gives its own status, and SIGKILL, signal
        // 9, gives 128 + 9 = 137.
        vista.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
        // Output sent to a path chosen by the test is not read, so salida stays empty; with
        // /dev/full there would be no end to the reading.
        if (rutasalida == papeles + "/salida")
            vista.salida = apoyo::leearchivo(rutasalida);
        if (!terminal)
            vista.errores = errores();
        return vista;
    }

private:
    bool terminal;
    // Set in the initialiser list, before the folder is made and the child forked.
    std::chrono::steady_clock::time_point inicio;
    // papeles is empty when mkdtemp failed, which tells the destructor there is nothing to delete.
    std::string papeles, rutasalida, rutaerrores;
    // The side of the pseudo-terminal the test reads from. It is open from openpty until recoge
    // closes it, and unused when standard error is a file.
    int maestro = -1;
    pid_t hijo = -1;
    bool recogido = false;
};

// Launches and collects in one step. The temporary PROGRAMA lives until recoge has returned, so
// its files are read before the destructor deletes them.
SALIDA corre(const std::vector<std::string>& argumentos, const char* display = nullptr, bool terminal = false,
             bool comonadie = false)
{
    return PROGRAMA(argumentos, {display, terminal, comonadie}).recoge();
}

// One row of the fixture's picture cache. With conpng false the entry is there but its picture
// file is not, which is how the tests provoke a copy that cannot open its source.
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
    // pepe appears twice, with luz between, and again under carl: that exercises the count of
    // distinct contacts and the numbering shared by accounts.
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@y.es", "l0"), imagen("pepe@x.com", "p1")});
    casa.cuenta("bob_hotmail_es", {});
    casa.cuenta("carl_hotmail_com", {imagen("pepe@x.com", "otro")});
}

// An account with an empty cache is told on both outputs: this line on standard error, and \"sin
// imágenes\" on standard output. It does not make the status a failure.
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
    EXPECT_EQ(casa.lista("saves amsn/pepe"),
              (std::vector<std::string>{".contacto", "pepe_0.png", "pepe_1.png", "pepe_2.png"}));
    EXPECT_EQ(casa.lee("saves amsn/pepe/.contacto"), "pepe@x.com\n");
}

// The terminal's lines in English, counted as English counts, the model's
// reports among them (a refused account's, here). A language with no catalog
// reads as under C.
TEST(ExportaTerminal, SaysItsLinesInTheLanguageOfMessages)
{
    apoyo::CASAPRUEBA casa;
    trescuentas(casa);
    casa.archivo(".amsn/ana_hotmail_com/displaypic/yo.png", "yo");
    casa.archivo(".amsn/ana_hotmail_com/smileys/s.png", "s");
    const std::string raiz = casa.ruta + "/saves amsn/", perfil = casa.ruta + "/.amsn";
    struct CASO {
        const char* nombre;
        std::map<std::string, std::string> variables;
        std::vector<std::string> argumentos;
        int estado;
        std::string salida, errores;
    };
    const std::string espanol =
        "ana@hotmail.com: 3 de 3 imágenes copiadas (2 contactos)\n"
        "ana@hotmail.com: 2 de 2 imágenes propias copiadas (1 avatar, 1 emoticono, 0 emoticonos recibidos)\n"
        "Álbum: " + raiz + "ana@hotmail.com.html\nbob@hotmail.es: sin imágenes\n"
        "carl@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\nÁlbum: " + raiz + "carl@hotmail.com.html\n"
        "Copias en: " + raiz + "\n";
    const std::string ingles =
        "ana@hotmail.com: 3 of 3 pictures copied (2 contacts)\n"
        "ana@hotmail.com: 2 of 2 own pictures copied (1 display picture, 1 emoticon, 0 received emoticons)\n"
        "Album: " + raiz + "ana@hotmail.com.html\nbob@hotmail.es: no pictures\n"
        "carl@hotmail.com: 1 of 1 pictures copied (1 contact)\nAlbum: " + raiz + "carl@hotmail.com.html\n"
        "Copies in: " + raiz + "\n";
    const std::string rechazobobingles = "Error: the account bob@hotmail.es has no saved pictures and no cache\n";
    const CASO casos[] = {
        {"English", apoyo::IDIOMA::ingles(), {"-e"}, 0, ingles, rechazobobingles},
        {"English by LANGUAGE", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, {"-e"}, 0, ingles, rechazobobingles},
        {"Spanish, which has no catalog", {{"LC_ALL", "es_ES.UTF-8"}}, {"-e"}, 0, espanol, rechazobob},
        {"English, its profile named", apoyo::IDIOMA::ingles(), {"-e", "--cuenta", "carl@hotmail.com", casa.ruta}, 0,
         "aMSN profile: " + perfil + "\ncarl@hotmail.com: 1 of 1 pictures copied (1 contact)\nAlbum: " + raiz +
             "carl@hotmail.com.html\nCopies in: " + raiz + "\n",
         ""},
        {"English, an account not offered", apoyo::IDIOMA::ingles(), {"-e", "--cuenta", "nadie@x"}, 2, "",
         "retratero: there is no account nadie@x in " + perfil +
             "; there are: ana@hotmail.com, bob@hotmail.es, carl@hotmail.com\n"},
        {"English, no aMSN folder", apoyo::IDIOMA::ingles(), {"-e", casa.ruta + "/nada"}, 1, "",
         "There is no aMSN profile in " + casa.ruta + "/nada (looked in ., .amsn, amsn, Library/Application "
         "Support/amsn, amsn_config, home/*/.amsn, root/.amsn, Users/*/amsn, Documents and Settings/*/amsn, "
         "Users/*/Library/Application Support/amsn, and one folder below each)\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::remove_all(casa.ruta + "/saves amsn");
        const apoyo::IDIOMA idioma(caso.variables);
        const SALIDA vista = corre(caso.argumentos);
        EXPECT_EQ(vista.estado, caso.estado);
        EXPECT_EQ(vista.salida, caso.salida);
        EXPECT_EQ(vista.errores, caso.errores);
        if (caso.salida == ingles) {
            // The owner's sections of the album too.
            const std::string album = casa.lee("saves amsn/ana@hotmail.com.html");
            EXPECT_NE(album.find("<html lang=\"en\">"), std::string::npos);
            EXPECT_NE(album.find("<h2>Your display pictures</h2>"), std::string::npos);
            EXPECT_NE(album.find("<h2>Your emoticons</h2>"), std::string::npos);
        }
    }

    apoyo::CASAPRUEBA vacia;
    vacia.carpeta(".amsn/no es una cuenta");
    const apoyo::IDIOMA idioma(apoyo::IDIOMA::ingles());
    const SALIDA sincuenta = corre({"-e"});
    EXPECT_EQ(sincuenta.estado, 1);
    EXPECT_EQ(sincuenta.errores, "There is no aMSN account in " + vacia.ruta + "/.amsn\n");
}

// An old disk holding a Linux home, a Windows user folder and a macOS one side
// by side, named itself or one folder up: every account of every profile is
// exported, each its own and shown with its user (two hold one address), into
// one save root; --cuenta names every account of an address.
TEST(ExportaTerminal, EveryProfileBelowAFolderIsExported)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "pepe de ana")}, "disco/home/ana/.amsn");
    casa.cuenta("bob_hotmail_com", {imagen("luz@x.com", "luz de bob")}, "disco/Documents and Settings/Bob/amsn");
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "pepe de carl")},
                "disco/Users/carl/Library/Application Support/amsn");
    casa.archivo("disco/home/ana/notas.txt", "nada de aMSN");
    const std::string raiz = casa.ruta + "/saves amsn/", disco = casa.ruta + "/disco";
    const std::string perfiles = "Perfil de aMSN: " + disco + "/Documents and Settings/Bob/amsn\n"
                                 "Perfil de aMSN: " + disco + "/Users/carl/Library/Application Support/amsn\n"
                                 "Perfil de aMSN: " + disco + "/home/ana/.amsn\n";
    const auto lineas = [&](const std::string& cuenta, const std::string& usuario) {
        return cuenta + "@hotmail.com (" + usuario + "): 1 de 1 imágenes copiadas (1 contacto)\nÁlbum: " + raiz +
               cuenta + "@hotmail.com (" + usuario + ").html\n";
    };
    for (const std::string& carpeta : {disco, casa.ruta}) {
        SCOPED_TRACE(carpeta);
        const SALIDA todas = corre({"-e", carpeta});
        EXPECT_EQ(todas.estado, 0) << todas.errores;
        EXPECT_EQ(todas.salida, perfiles + lineas("bob", "Bob") + lineas("ana", "carl") + lineas("ana", "ana") +
                                    "Copias en: " + raiz + "\n");
        EXPECT_EQ(todas.errores, "");
        EXPECT_EQ(casa.lista("saves amsn/pepe"), (std::vector<std::string>{".contacto", "pepe_0.png", "pepe_1.png"}));
        EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_0.png"), "pepe de carl") << "in the order the accounts are offered";
        EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_1.png"), "pepe de ana");
        EXPECT_EQ(casa.lee("saves amsn/luz/luz_0.png"), "luz de bob");
    }
    fs::remove_all(raiz);
    const SALIDA ana = corre({"-e", "--cuenta", "ana@hotmail.com", disco});
    EXPECT_EQ(ana.estado, 0) << ana.errores;
    EXPECT_EQ(ana.salida, perfiles + lineas("ana", "carl") + lineas("ana", "ana") + "Copias en: " + raiz + "\n");
    EXPECT_FALSE(casa.existe("saves amsn/luz"));
    const SALIDA nadie = corre({"-e", "--cuenta", "eva@hotmail.com", disco});
    EXPECT_EQ(nadie.estado, 2);
    EXPECT_EQ(nadie.errores, "retratero: no hay ninguna cuenta eva@hotmail.com en " + disco +
                                 "; hay: bob@hotmail.com, ana@hotmail.com\n")
        << "each address once";
    // A home of its own is read as ever: its one profile, its accounts as they are shown.
    const SALIDA sola = corre({"-e", disco + "/home/ana"});
    EXPECT_EQ(sola.salida, "Perfil de aMSN: " + disco + "/home/ana/.amsn\nana@hotmail.com: 1 de 1 imágenes copiadas "
                           "(1 contacto)\nÁlbum: " + raiz + "ana@hotmail.com.html\nCopias en: " + raiz + "\n");
}

namespace {

// Every file below a save root with its bytes, modification time,
// permissions and number of names.
using COPIAS = std::map<std::string, std::tuple<std::string, time_t, mode_t, nlink_t>>;
COPIAS copiasde(const std::string& raiz)
{
    COPIAS copias;
    for (const fs::directory_entry& entrada : fs::recursive_directory_iterator(raiz))
        if (entrada.is_regular_file()) {
            struct stat datos {};
            stat(entrada.path().c_str(), &datos);
            copias[fs::relative(entrada.path(), raiz).string()] = {apoyo::leearchivo(entrada.path()), datos.st_mtime,
                                                                   datos.st_mode & 07777, datos.st_nlink};
        }
    return copias;
}

} // namespace

// The disk of several users' profiles, backed up by every archiver: the same
// copies, byte for byte and with the same dates and permissions, as from the
// folder, each a file of its own once the run ends (none shares the unpacked
// picture it was given), each
// profile named inside its archive, and nothing of the archive left in the
// cache once the run ends. What the archive held of a profile and could not be
// unpacked (a link in place of a picture) makes the run end with status 1.
TEST(ExportaTerminal, ABackupArchiveGivesTheCopiesItsFolderGives)
{
    apoyo::CASAPRUEBA casa;
    apoyo::IMAGENCACHE sinfecha = imagen("luz@x.com", "luz sin fecha");
    sinfecha.datos = "sin hora\nluz@x.com\n"; // dated by the picture's own time
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "pepe de ana"), sinfecha}, "disco/home/ana/.amsn");
    casa.cuenta("bob_hotmail_com", {imagen("luz@x.com", "luz de bob")}, "disco/Documents and Settings/Bob/amsn");
    casa.archivo("disco/otros/grande.bin", std::string(100000, 'x'));
    const std::string disco = casa.ruta + "/disco", raiz = casa.ruta + "/saves amsn";
    const std::string cache = casa.ruta + "/disco/home/ana/.amsn/ana_hotmail_com/displaypic/cache/";
    const timespec antiguo[2] = {{1262347200, 0}, {1262347200, 0}};
    utimensat(AT_FDCWD, (cache + apoyo::nombrehex(2) + ".png").c_str(), antiguo, 0);
    const SALIDA desdecarpeta = corre({"-e", disco});
    ASSERT_EQ(desdecarpeta.estado, 0) << desdecarpeta.errores;
    const auto esperadas = copiasde(raiz);
    ASSERT_EQ(esperadas.count("luz/luz_0.png"), 1u);
    const std::pair<const char*, const char*> formatos[] = {
        {"tar.gz", "bsdtar -czf"}, {"tar.xz", "bsdtar -cJf"}, {"zip", "bsdtar --format zip -cf"}, {"7z", "bsdtar --format 7zip -cf"},
    };
    for (const auto& [extension, orden] : formatos) {
        SCOPED_TRACE(extension);
        const std::string archivo = casa.ruta + "/copia." + extension;
        ASSERT_EQ(std::system((std::string(orden) + " '" + archivo + "' -C '" + disco + "' .").c_str()), 0);
        fs::remove_all(raiz);
        const SALIDA desdecopia = corre({"-e", archivo});
        EXPECT_EQ(desdecopia.estado, 0) << desdecopia.errores;
        EXPECT_EQ(desdecopia.errores, "");
        EXPECT_EQ(desdecopia.salida.substr(0, desdecopia.salida.find('\n', desdecopia.salida.find('\n') + 1) + 1),
                  "Perfil de aMSN: " + archivo + "/Documents and Settings/Bob/amsn\n"
                  "Perfil de aMSN: " + archivo + "/home/ana/.amsn\n");
        EXPECT_EQ(copiasde(raiz).size(), esperadas.size());
        for (const auto& [ruta, copia] : copiasde(raiz)) {
            // The album's page and the folders' records are dated the moment they are written.
            if (ruta.ends_with(".contacto")) {
                EXPECT_EQ(std::get<0>(copia), std::get<0>(esperadas.at(ruta))) << ruta;
            } else if (!ruta.ends_with(".html")) {
                EXPECT_EQ(copia, esperadas.at(ruta)) << ruta;
            }
        }
        EXPECT_TRUE(fs::is_empty(casa.ruta + "/.cache/retratero")) << "the private folder goes with the run";
    }
    // On a terminal, the reading has its line, which ends at the archive's size.
    {
        const std::string archivo = casa.ruta + "/copia.tar.gz";
        fs::remove_all(raiz);
        const SALIDA entermi = corre({"-e", archivo}, nullptr, true);
        EXPECT_EQ(entermi.estado, 0);
        const long long kib = static_cast<long long>(fs::file_size(archivo)) >> 10;
        const std::string leida =
            "\r" + LINEAPROGRESO::linea(archivo, static_cast<int>(kib), static_cast<int>(kib), 70) + "\r\n";
        EXPECT_NE(entermi.errores.find(leida), std::string::npos) << entermi.errores;
    }
    // Cut short: said, and the run fails, whatever came before the cut.
    const std::string cortada = casa.ruta + "/copia.tar.gz";
    fs::resize_file(cortada, fs::file_size(cortada) / 2);
    fs::remove_all(raiz);
    const SALIDA danada = corre({"-e", cortada});
    EXPECT_EQ(danada.estado, 1);
    EXPECT_TRUE(danada.errores.starts_with("No se pudo leer la copia " + cortada + ": ")) << danada.errores;
    EXPECT_TRUE(fs::is_empty(casa.ruta + "/.cache/retratero"));
    // One that cannot even be read says why.
    apoyo::abrecasa(casa);
    chmod(cortada.c_str(), 0);
    const SALIDA cerrada = corre({"-e", cortada}, nullptr, false, true);
    chmod(cortada.c_str(), 0644);
    EXPECT_EQ(cerrada.estado, 1);
    EXPECT_TRUE(cerrada.errores.starts_with("No se pudo leer " + cortada + ": Permission denied\nNo hay ningún perfil"))
        << cerrada.errores;
    // A link to another file in place of one of the pictures.
    const std::string conenlace = casa.ruta + "/enlace.tar";
    fs::create_symlink("/etc/passwd", casa.ruta + "/disco/home/ana/.amsn/ana_hotmail_com/displaypic/cache/zz.png");
    ASSERT_EQ(std::system(("bsdtar -cf '" + conenlace + "' -C '" + disco + "' .").c_str()), 0);
    fs::remove_all(raiz);
    const SALIDA perdida = corre({"-e", conenlace});
    EXPECT_EQ(perdida.estado, 1);
    EXPECT_NE(perdida.errores.find("zz.png"), std::string::npos) << perdida.errores;
    EXPECT_NE(perdida.salida.find("ana@hotmail.com (ana): 2 de 3 imágenes copiadas (2 contactos)\n"), std::string::npos)
        << "the link is its account's picture not copied: " << perdida.salida;
    EXPECT_EQ(copiasde(raiz).count("luz/luz_0.png"), 1u) << "the rest is copied";
    EXPECT_TRUE(fs::is_empty(casa.ruta + "/.cache/retratero"));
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
    {
        const apoyo::IDIOMA idioma(apoyo::IDIOMA::ingles());
        const SALIDA ingles = corre({"-e"});
        EXPECT_EQ(ingles.estado, 1);
        EXPECT_EQ(ingles.salida, "ana@hotmail.com: 1 of 2 pictures copied (1 contact)\nAlbum: " + casa.ruta +
                                     "/saves amsn/ana@hotmail.com.html\nCopies in: " + casa.ruta + "/saves amsn/\n");
        EXPECT_EQ(ingles.errores, "Could not open the source: " + cache + "/" + apoyo::nombrehex(2) + ".png\n");
    }

    // Every picture is there already, but the album cannot be written.
    apoyo::CASAPRUEBA guardada;
    guardada.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
    guardada.archivo("saves amsn/pepe/mia.png", "p0");
    apoyo::abrecasa(guardada);
    chmod((guardada.ruta + "/saves amsn/pepe").c_str(), 0777); // its record can be written
    chmod((guardada.ruta + "/saves amsn").c_str(), 0555);
    const SALIDA sinalbum = corre({"-e"}, nullptr, false, true);
    chmod((guardada.ruta + "/saves amsn").c_str(), 0755);
    EXPECT_EQ(sinalbum.estado, 1);
    EXPECT_EQ(sinalbum.errores,
              "No se pudo escribir el álbum: " + guardada.ruta + "/saves amsn/ana@hotmail.com.html: Permission denied\n");
    EXPECT_EQ(sinalbum.salida, "ana@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\nCopias en: " +
                                   guardada.ruta + "/saves amsn/\n");

    apoyo::CASAPRUEBA vacia;
    vacia.carpeta(".amsn/no es una cuenta");
    const SALIDA sincuenta = corre({"--exportar"});
    EXPECT_EQ(sincuenta.estado, 1);
    EXPECT_EQ(sincuenta.salida, "");
    EXPECT_EQ(sincuenta.errores, "No hay ninguna cuenta de aMSN en " + vacia.ruta + "/.amsn\n");

    // Without ~/.amsn, the line it always said; a folder named says where it looked.
    apoyo::CASAPRUEBA sinamsn;
    const std::pair<std::vector<std::string>, std::string> nadas[] = {
        {{"-e"}, "No se encontro el direcotrio de amsn\n"},
        {{"-e", sinamsn.ruta + "/nada"}, "No hay ningún perfil de aMSN en " + sinamsn.ruta + "/nada" + buscado},
    };
    for (const auto& [argumentos, errores] : nadas) {
        const SALIDA nada = corre(argumentos);
        EXPECT_EQ(nada.estado, 1);
        EXPECT_EQ(nada.salida, "");
        EXPECT_EQ(nada.errores, errores);
    }
}

// Two accounts whose contacts share a user part, exported in either order,
// then again once a cache has grown: every folder stays one person's.
TEST(ExportaTerminal, AFolderIsOnePersonsAcrossAccountsAndRuns)
{
    const std::vector<std::vector<std::string>> juntas = {{"-e"}};
    const std::vector<std::vector<std::string>> unoprimero = {{"-e", "--cuenta", "uno@hotmail.com"},
                                                              {"-e", "--cuenta", "dos@hotmail.com"}};
    for (const auto& orden : {juntas, unoprimero}) {
        SCOPED_TRACE(orden.size() == 1 ? "dos, then uno" : "uno, then dos");
        apoyo::CASAPRUEBA casa;
        casa.cuenta("uno_hotmail_com", {imagen("ana@hotmail.com", "com 0")});
        casa.cuenta("dos_hotmail_com", {imagen("ana@hotmail.es", "es 0"), imagen("ana@hotmail.es", "es 1")});
        const std::string raiz = casa.ruta + "/saves amsn";
        const auto exporta = [&] {
            for (const std::vector<std::string>& argumentos : orden) {
                const SALIDA salida = corre(argumentos);
                EXPECT_EQ(salida.estado, 0) << salida.errores;
                EXPECT_EQ(salida.errores, "");
            }
        };
        exporta();
        EXPECT_EQ(apoyo::unapersonaporcarpeta(raiz, {{"ana@hotmail.com", {"com 0"}}, {"ana@hotmail.es", {"es 0", "es 1"}}}),
                  "");
        // Uno meets ana@hotmail.es too: one picture that dos has, and one new.
        casa.cuenta("uno_hotmail_com", {imagen("ana@hotmail.com", "com 0"), imagen("ana@hotmail.es", "es 1"),
                                        imagen("ana@hotmail.es", "es 2")});
        exporta();
        EXPECT_EQ(apoyo::unapersonaporcarpeta(
                      raiz, {{"ana@hotmail.com", {"com 0"}}, {"ana@hotmail.es", {"es 0", "es 1", "es 2"}}}),
                  "");
        // Whoever came first kept the user part.
        EXPECT_EQ(casa.lee("saves amsn/ana/.contacto"),
                  orden.size() == 1 ? "ana@hotmail.es\n" : "ana@hotmail.com\n");
    }
}

TEST(ExportaTerminal, ARecordThatCannotBeWrittenEndsWithOne)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
    casa.archivo("saves amsn/pepe/pepe_0.png", "p0");
    apoyo::abrecasa(casa);
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    chmod((casa.ruta + "/saves amsn/pepe").c_str(), 0555);
    const SALIDA salida = corre({"-e"}, nullptr, false, true);
    EXPECT_EQ(salida.estado, 1);
    EXPECT_EQ(salida.errores, "No se pudo escribir " + casa.ruta + "/saves amsn/pepe/.contacto: Permission denied\n");
    EXPECT_EQ(salida.salida, "ana@hotmail.com: 0 de 1 imágenes copiadas (1 contacto)\nCopias en: " + casa.ruta +
                                 "/saves amsn/\n")
        << "no picture goes into a folder without its record, even one already there";
}

// The same export goes first to a file and then to a terminal, with one of its thirty pictures
// missing so that an error falls in the middle of the progress. On the terminal that error must
// follow a wipe of 69 blanks, one less than the 70 columns.
TEST(ExportaTerminal, ProgressOnlyOnATerminalAndErrorsClearItFirst)
{
    apoyo::CASAPRUEBA casa;
    std::vector<apoyo::IMAGENCACHE> imagenes;
    // The row at index 10 has no file; counted from 1 it is the eleventh, hence nombrehex(11) in
    // the expected error.
    for (int i = 0; i < 30; ++i)
        imagenes.push_back(imagen("pepe@x.com", "p" + std::to_string(i), i != 10));
    const std::string cache = casa.cuenta("ana_hotmail_com", imagenes);
    const std::string error = "No se pudo abrir el origen: " + cache + "/" + apoyo::nombrehex(11) + ".png";

    const SALIDA archivo = corre({"-e"});
    EXPECT_EQ(archivo.errores, error + "\n") << "no progress into a file";

    // Both runs must start from nothing to be comparable, since the second would otherwise find
    // the pictures already there.
    fs::remove_all(casa.ruta + "/saves amsn");
    const SALIDA terminal = corre({"-e"}, nullptr, true);
    EXPECT_EQ(terminal.salida, archivo.salida);
    const std::string& visto = terminal.errores;
    // The count reaches 30 of 30 although one copy failed: the progress counts pictures dealt
    // with, not pictures saved.
    const std::string final = LINEAPROGRESO::linea("ana@hotmail.com", 30, 30, 70);
    EXPECT_NE(final.find("100% 30/30"), std::string::npos) << final;
    // The 3 are the carriage return before the line and the \"\\r\\n\" after it; the terminal
    // itself turns a line feed into that pair. This is an ASSERT because the subtraction below
    // would wrap round on a shorter text.
    ASSERT_GE(visto.size(), final.size() + 3);
    EXPECT_EQ(visto.substr(visto.size() - final.size() - 3), "\r" + final + "\r\n") << "100 %, then a line feed";
    // rfind with position 0 looks only at the start, so this asks whether the output begins with
    // the line for 0 of 30.
    EXPECT_EQ(visto.rfind("\r" + LINEAPROGRESO::linea("ana@hotmail.com", 0, 30, 70), 0), 0u) << visto;
    // The error stands on a line of its own: the progress line is wiped before it.
    EXPECT_NE(visto.find("\r" + std::string(69, ' ') + "\r" + error + "\r\n"), std::string::npos) << visto;
}

// The line takes at most one column less than the terminal has. The bar shrinks first, then the
// address loses its start, and on a very narrow terminal the bar goes altogether.
TEST(LineaProgreso, FitsTheTerminalAndCutsTheAddressAtItsStart)
{
    struct CASO {
        std::string direccion;
        int hechas, total, columnas;
        std::string esperada;
    };
    // With 3 of 4 on 40 columns: 8 for the address, 21 for a bar of 19 cells, 4 for the
    // percentage, 3 for the count and 3 spaces make 39. The bar fills 19 * 3 / 4 = 14 cells,
    // rounded down. A total of 0 is shown as complete rather than divided by.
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

namespace {

// What a run preloaded with falsosistema sees: RETRATERO_SYNCFS=modo. A program
// built with AddressSanitizer must be told not to mind it.
OPCIONES consyncfs(const char* modo)
{
    const char* asan = getenv("ASAN_OPTIONS");
    return {.variables = {std::string("LD_PRELOAD=") + RETRATERO_FALSOSISTEMA, std::string("RETRATERO_SYNCFS=") + modo,
                          std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"}};
}

} // namespace

TEST(ExportaTerminal, TwoExportsTakeTheSaveRootInTurnAndACopyIsNeverMadeTwice)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.cuenta(
        "ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@y.es", "l0"), imagen("pepe@x.com", "")});
    // pepe's second picture comes through a pipe: each export waits there.
    const std::string tuberia = cache + "/" + apoyo::nombrehex(3) + ".png";
    apoyo::haztuberia(tuberia);
    const std::string raiz = casa.ruta + "/saves amsn/";
    const std::string lineas = "ana@hotmail.com: 3 de 3 imágenes copiadas (2 contactos)\nÁlbum: " + raiz +
                               "ana@hotmail.com.html\nCopias en: " + raiz + "\n";
    const std::string espera = "Esperando a que termine otra copia en " + raiz + "\n";

    PROGRAMA primera({"-e"});
    // pepe's folder is new: it is filled under a private name until its pipe is read.
    ASSERT_TRUE(apoyo::esperaque([&] {
        std::error_code error;
        for (fs::directory_iterator entrada(raiz, error), fin; !error && entrada != fin; entrada.increment(error))
            if (entrada->path().filename().string().starts_with(".retratero-") &&
                fs::exists(entrada->path() / "pepe_0.png"))
                return true;
        return false;
    }));
    PROGRAMA segunda({"-e"});
    EXPECT_TRUE(apoyo::esperaque([&] { return segunda.errores() == espera; })) << segunda.errores();
    ASSERT_TRUE(apoyo::escribe(tuberia, "p1"));
    const SALIDA antes = primera.recoge();
    ASSERT_TRUE(apoyo::escribe(tuberia, "p1")) << "the second export copies after the first";
    const SALIDA despues = segunda.recoge();
    EXPECT_EQ(antes.estado, 0);
    EXPECT_EQ(antes.salida, lineas);
    EXPECT_EQ(antes.errores, "");
    EXPECT_EQ(despues.estado, 0);
    EXPECT_EQ(despues.salida, lineas);
    EXPECT_EQ(despues.errores, espera);
    EXPECT_EQ(casa.lista("saves amsn"), (std::vector<std::string>{"ana@hotmail.com.html", "luz", "pepe"}));
    EXPECT_EQ(casa.lista("saves amsn/pepe"), (std::vector<std::string>{".contacto", "pepe_0.png", "pepe_1.png"}));
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_1.png"), "p1");
    EXPECT_EQ(casa.lista("saves amsn/luz"), (std::vector<std::string>{".contacto", "luz_0.png"}));

    // One killed while it holds the save root leaves it free.
    PROGRAMA muerta({"-e"});
    const int escritor = apoyo::abretuberia(tuberia);
    ASSERT_GE(escritor, 0) << "it is copying, the save root held";
    kill(muerta.pid(), SIGKILL);
    EXPECT_EQ(muerta.recoge().estado, 128 + SIGKILL);
    close(escritor);
    apoyo::CASAPRUEBA otra;
    otra.cuenta("bea_hotmail_com", {imagen("pepe@x.com", "p2")});
    const SALIDA libre = PROGRAMA({"-e", otra.ruta}, {.variables = {"HOME=" + casa.ruta}}).recoge();
    EXPECT_EQ(libre.estado, 0);
    EXPECT_EQ(libre.errores, "");
    EXPECT_LT(libre.segundos, 5);
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_2.png"), "p2");
}

// A preloaded syncfs makes the moment of each call visible, or makes it fail, so the order between
// the disk and the lines on standard output can be checked.
TEST(ExportaTerminal, EachAccountIsOnTheDiskBeforeItsLineAndAFailedSyncIsAFailure)
{
    apoyo::CASAPRUEBA casa;
    trescuentas(casa);
    const std::string raiz = casa.ruta + "/saves amsn/";
    const std::string ana = "ana@hotmail.com: 3 de 3 imágenes copiadas (2 contactos)\nÁlbum: " + raiz +
                            "ana@hotmail.com.html\n";
    const std::string carl = "carl@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\nÁlbum: " + raiz +
                             "carl@hotmail.com.html\n";
    const std::string bob = "bob@hotmail.es: sin imágenes\n", copias = "Copias en: " + raiz + "\n";

    // The mark lands in standard output among the program's own lines, so comparing the text also
    // compares the order: one mark before ana's lines, one before carl's, none for bob.
    const SALIDA marcada = PROGRAMA({"-e"}, consyncfs("marca")).recoge();
    EXPECT_EQ(marcada.estado, 0);
    EXPECT_EQ(marcada.salida, "[syncfs]\n" + ana + bob + "[syncfs]\n" + carl + copias)
        << "each account written out, album page included, before its lines; nothing for a refused one";
    EXPECT_EQ(marcada.errores, rechazobob);

    fs::remove_all(raiz);
    // The copies and the album are made and reported as usual; the failed sync only adds its error
    // and turns the status into 1.
    const SALIDA fallida = PROGRAMA({"-e", "--cuenta", "carl@hotmail.com"}, consyncfs("falla")).recoge();
    EXPECT_EQ(fallida.estado, 1);
    EXPECT_EQ(fallida.salida, carl + copias);
    EXPECT_EQ(fallida.errores, "No se pudieron asegurar las copias en el disco: " + raiz + "\n");
}

// The contact's address is in the .dat file, so a picture whose .dat cannot be read belongs to no
// known contact: it counts in the total of 2 but not among the contacts, and the status is 1.
TEST(ExportaTerminal, AnUnreadableMetadataFileIsAPictureNotRescued)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@y.es", "l0")});
    casa.carpeta("saves amsn");
    apoyo::abrecasa(casa);
    // The export runs as nobody, who does not own this folder and must be able to create files in
    // it.
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    const std::string dat = cache + "/" + apoyo::nombrehex(2) + ".dat";
    // Mode 0 stops nobody from reading the file; root would read it all the same.
    chmod(dat.c_str(), 0);
    const SALIDA vista = corre({"-e"}, nullptr, false, true);
    EXPECT_EQ(vista.estado, 1);
    EXPECT_EQ(vista.salida, "ana@hotmail.com: 1 de 2 imágenes copiadas (1 contacto)\nÁlbum: " + casa.ruta +
                                "/saves amsn/ana@hotmail.com.html\nCopias en: " + casa.ruta + "/saves amsn/\n");
    EXPECT_EQ(vista.errores, "Fallo al abrir " + dat + "\n") << "the loader's line alone";
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_0.png"), "p0");
}

// Writing to /dev/full fails with ENOSPC, which gives the system's text at the end of the expected
// message. A failed write must show in the status even for --help and --version, which have
// nothing else to do.
TEST(ExportaTerminal, OutputThatCannotBeWrittenIsAFailureOnceTheWorkIsDone)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
    const std::string linea = "retratero: no se pudo escribir la salida: No space left on device\n";
    for (const char* orden : {"--exportar", "--help", "--version"}) {
        SCOPED_TRACE(orden);
        const SALIDA vista = PROGRAMA({orden}, {.salida = "/dev/full"}).recoge();
        EXPECT_EQ(vista.estado, 1);
        EXPECT_EQ(vista.errores, linea);
    }
    EXPECT_EQ(casa.lee("saves amsn/pepe/pepe_0.png"), "p0") << "the export was done all the same";
    EXPECT_TRUE(casa.existe("saves amsn/ana@hotmail.com.html"));
}

TEST(ExportaTerminal, ASaveRootThatCannotBeMadeIsSaidOnceAndNothingIsTried)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@y.es", "l0"), imagen("pepe@x.com", "p1")});
    const std::string raiz = casa.ruta + "/nadie/saves amsn/";
    const SALIDA vista = PROGRAMA({"-e", casa.ruta}, {.variables = {"HOME=" + casa.ruta + "/nadie"}}).recoge();
    EXPECT_EQ(vista.estado, 1);
    EXPECT_EQ(vista.salida, "Perfil de aMSN: " + casa.ruta + "/.amsn\nana@hotmail.com: 0 de 3 imágenes copiadas "
                            "(2 contactos)\nCopias en: " + raiz + "\n");
    EXPECT_EQ(vista.errores, "No se pudo crear el destino: " + raiz + ": No such file or directory\n");
    EXPECT_FALSE(casa.existe("nadie"));
}

// First a profile whose own folders hold nothing to export, then the same one with two display
// pictures, one unreadable. The owner's count has its own line, apart from that of the contacts.
TEST(ExportaTerminal, TheOwnersPicturesHaveALineOfTheirOwnOnlyWhenThereAreAny)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache = casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
    const std::string cuenta = casa.ruta + "/.amsn/ana_hotmail_com/";
    const std::string raiz = casa.ruta + "/saves amsn/";
    const std::string lineas = "ana@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\nÁlbum: " + raiz +
                               "ana@hotmail.com.html\nCopias en: " + raiz + "\n";
    // Nothing of the owner's: a .dat alone, a .gif, an empty received folder.
    casa.archivo(".amsn/ana_hotmail_com/displaypic/yo.dat", "1230768000\nyo.png\n");
    casa.archivo(".amsn/ana_hotmail_com/smileys/risa.gif", "gif");
    casa.carpeta(".amsn/ana_hotmail_com/smileys/cache");
    const SALIDA sinpropias = corre({"-e"});
    EXPECT_EQ(sinpropias.estado, 0);
    EXPECT_EQ(sinpropias.salida, lineas);
    EXPECT_EQ(casa.lista("saves amsn"), (std::vector<std::string>{"ana@hotmail.com.html", "pepe"}));
    const std::string pagina = casa.lee("saves amsn/ana@hotmail.com.html");
    // The album page must not carry headings for sections that have nothing in them.
    EXPECT_EQ(pagina.find("Tus "), std::string::npos);
    EXPECT_EQ(pagina.find("Emoticonos"), std::string::npos);

    // One of two display pictures cannot be read: its line, and status 1.
    casa.archivo(".amsn/ana_hotmail_com/displaypic/yo.png", "yo");
    // zz.png is made unreadable below, so of the two avatars one is copied: \"1 de 2\", with both
    // counted in the brackets.
    casa.archivo(".amsn/ana_hotmail_com/displaypic/zz.png", "zz");
    casa.carpeta("saves amsn");
    apoyo::abrecasa(casa);
    chmod((casa.ruta + "/saves amsn").c_str(), 0777);
    chmod((cuenta + "displaypic/zz.png").c_str(), 0);
    const SALIDA fallida = corre({"-e"}, nullptr, false, true);
    EXPECT_EQ(fallida.estado, 1);
    EXPECT_EQ(fallida.salida, "ana@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\n"
                              "ana@hotmail.com: 1 de 2 imágenes propias copiadas (2 avatares, 0 emoticonos, 0 "
                              "emoticonos recibidos)\nÁlbum: " + raiz + "ana@hotmail.com.html\nCopias en: " + raiz +
                                  "\n");
    // The contact's picture was saved by the first run and still counts as copied, so this is the
    // only error.
    EXPECT_EQ(fallida.errores, "No se pudo abrir el origen: " + cuenta + "displaypic/zz.png\n");
    EXPECT_EQ(casa.lee("saves amsn/ana@hotmail.com (mis imágenes)/avatares/yo.png"), "yo");
}

namespace {

// One saved file as the comparison sees it. The default operator== checks bytes and date together,
// and comparing two maps of these relies on it.
struct ARCHIVOGUARDADO {
    std::string bytes;
    time_t fecha;
    bool operator==(const ARCHIVOGUARDADO&) const = default;
};

// Every file under the save root, with its bytes and, for a picture, its date.
// An album page and a folder's record are dated when they are written, so two
// runs a second apart differ.
std::map<std::string, ARCHIVOGUARDADO> guardados(const std::string& raiz)
{
    std::map<std::string, ARCHIVOGUARDADO> vistos;
    for (const fs::directory_entry& entrada : fs::recursive_directory_iterator(raiz)) {
        if (!entrada.is_regular_file())
            continue;
        struct stat datos {};
        stat(entrada.path().c_str(), &datos);
        const bool fechadoalescribir =
            entrada.path().extension() == ".html" || entrada.path().filename() == ".contacto";
        vistos[fs::relative(entrada.path(), raiz).string()] = {apoyo::leearchivo(entrada.path()),
                                                               fechadoalescribir ? 0 : datos.st_mtime};
    }
    return vistos;
}

// Contents that can be told apart by name and have a known length. Each added letter depends on
// its position: bytesde(\"ab\", 6) begins as \"ab:\", of size 3, and adds d, e and f to give
// \"ab:def\". A name that with its colon already reaches largo is not cut.
std::string bytesde(const std::string& nombre, size_t largo)
{
    std::string bytes = nombre + ":";
    while (bytes.size() < largo)
        bytes += static_cast<char>('a' + bytes.size() % 26);
    return bytes;
}

} // namespace

namespace {

struct VISTA {
    SALIDA salida;
    std::map<std::string, ARCHIVOGUARDADO> archivos;
};

// Every rule of names and numbers over many folders at once: namesakes, two
// addresses made one folder, the same bytes twice, a file already there, a
// copy that fails, another account's namesake, the owner's own pictures; and
// enough of one account's pictures for its index to be read on a second thread.
class MUCHASCARPETAS {
public:
    MUCHASCARPETAS();
    // retratero -e over a save root holding only the user's two files; what it
    // says and what it leaves there.
    VISTA exporta(const OPCIONES& opciones);

    apoyo::CASAPRUEBA casa;
    const std::string raiz = casa.ruta + "/saves amsn";
};

MUCHASCARPETAS::MUCHASCARPETAS()
{
    std::vector<apoyo::IMAGENCACHE> ana;
    for (int k = 0; k < 40; ++k)
        for (int i = 0; i < 3; ++i) {
            const std::string direccion = "c" + std::to_string(k) + "@x.com";
            ana.push_back(imagen(direccion, bytesde(direccion + std::to_string(i), 3000 + 97 * k)));
        }
    for (const char* direccion : {"ana@hotmail.com", "ana@hotmail.es", "a/b@c.com", "a_b@c.com"})
        ana.push_back(imagen(direccion, bytesde(direccion, 500)));
    ana.push_back(imagen("dup@x.com", "igual"));
    ana.push_back(imagen("dup@x.com", "igual"));
    ana.push_back(imagen("dup@x.com", "falta", false));
    casa.cuenta("ana_hotmail_com", ana);
    casa.cuenta("bob_hotmail_com", {imagen("c1@x.com", "de bob"), imagen("c2@x.com", bytesde("c2@x.com0", 3194)),
                                    imagen("ana@hotmail.com", "otra ana")});
    casa.archivo(".amsn/ana_hotmail_com/displaypic/yo.png", "yo");
    casa.archivo(".amsn/ana_hotmail_com/smileys/s.png", "s");
    casa.archivo(".amsn/ana_hotmail_com/smileys/cache/r.png", "r");
}

VISTA MUCHASCARPETAS::exporta(const OPCIONES& opciones)
{
    fs::remove_all(raiz);
    casa.archivo("saves amsn/c3/c3_0.png", "del usuario");
    casa.archivo("saves amsn/c4/c4_1.png", bytesde("c4@x.com1", 3388));
    // The user's files keep one date across all runs, however far apart.
    for (const char* propia : {"/c3/c3_0.png", "/c4/c4_1.png"}) {
        const struct timespec fechas[2] = {{1230768000, 0}, {1230768000, 0}};
        utimensat(AT_FDCWD, (raiz + propia).c_str(), fechas, 0);
    }
    // A user of its own writes where the user's files are.
    if (opciones.hilos) {
        apoyo::abrecasa(casa);
        for (const std::string& carpeta : {raiz, raiz + "/c3", raiz + "/c4"})
            chmod(carpeta.c_str(), 0777);
    }
    VISTA vista{PROGRAMA({"-e"}, opciones).recoge(), {}};
    vista.archivos = guardados(raiz);
    return vista;
}

} // namespace

// One worker (one processor) and several write the same lines and the same files.
TEST(ExportaTerminal, OneWorkerAndSeveralWriteTheSameLinesAndFiles)
{
    if (trabajadores() == 1)
        GTEST_SKIP() << "one processor: both runs would have one worker";
    MUCHASCARPETAS muchas;
    const VISTA uno = muchas.exporta({.unprocesador = true}), varios = muchas.exporta({});
    EXPECT_EQ(uno.salida.estado, 1) << "dup's third picture has no file";
    EXPECT_EQ(varios.salida.estado, uno.salida.estado);
    EXPECT_EQ(varios.salida.salida, uno.salida.salida);
    EXPECT_EQ(varios.salida.errores, uno.salida.errores);
    EXPECT_EQ(varios.archivos, uno.archivos);
    // What the rules give, so that two runs that broke them alike still fail.
    EXPECT_EQ(uno.archivos.at("c3/c3_0.png").bytes, "del usuario");
    EXPECT_EQ(uno.archivos.at("c3/c3_1.png").bytes, bytesde("c3@x.com0", 3291));
    EXPECT_EQ(uno.archivos.count("c4/c4_3.png"), 0u) << "c4's second picture was there already";
    EXPECT_EQ(uno.archivos.at("c1/c1_3.png").bytes, "de bob");
    EXPECT_EQ(uno.archivos.at("ana@hotmail.es/ana@hotmail.es_0.png").bytes, bytesde("ana@hotmail.es", 500));
    EXPECT_EQ(uno.archivos.at("a_b@c.com/a_b@c.com_1.png").bytes, bytesde("a_b@c.com", 500));
    EXPECT_EQ(uno.archivos.at("dup/dup_1.png").bytes, "igual") << "what the export copies is no earlier copy";
    EXPECT_EQ(uno.archivos.count("c2/c2_3.png"), 0u) << "bob's c2 has the bytes of ana's";
    EXPECT_EQ(uno.archivos.at("ana@hotmail.com/ana@hotmail.com_1.png").bytes, "otra ana")
        << "bob's ana@hotmail.com has no namesake in his index, but her folder is known by its record";
    EXPECT_EQ(uno.archivos.count("ana/ana_0.png"), 0u);
    EXPECT_EQ(uno.archivos.at("a_b@c.com/.contacto").bytes, "a/b@c.com\n") << "the first of the two in the index";
    EXPECT_EQ(uno.archivos.at("c3/.contacto").bytes, "c3@x.com\n") << "a folder of the user's is taken and recorded";
    EXPECT_EQ(uno.archivos.count("ana@hotmail.com (mis imágenes)/.contacto"), 0u);
    EXPECT_EQ(uno.archivos.at("ana@hotmail.com (mis imágenes)/emoticonos recibidos/r.png").bytes, "r");
    // c0 to c39, with c3's own file; ana's namesakes and the pair of a/b, dup's
    // two, bob's c1 and ana, the owner's three, two albums; the records of c0
    // to c39, of ana's two, of a/b's pair and of dup.
    EXPECT_EQ(uno.archivos.size(), 40u * 3 + 1 + 4 + 2 + 2 + 3 + 2 + 40 + 2 + 1 + 1);
}

// A system that starts fewer threads than the program asks for (its user's
// processes at their limit): the index and the copies go on with the threads
// that started, on the program's own when none did, and write what they write
// with every thread they ask for.
TEST(ExportaTerminal, ThreadsTheSystemDoesNotStartChangeNoLineNorFile)
{
    MUCHASCARPETAS muchas;
    const VISTA todos = muchas.exporta({.hilos = -1});
    ASSERT_EQ(todos.salida.estado, 1) << todos.salida.errores;
    EXPECT_EQ(todos.archivos.size(), 40u * 3 + 1 + 4 + 2 + 2 + 3 + 2 + 40 + 2 + 1 + 1);
    for (const int hilos : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(hilos) + " threads beside the first");
        if (hilos > 0 && geteuid() != 0)
            GTEST_SKIP() << "only root can give the program a user whose threads are its own alone";
        const VISTA vista = muchas.exporta({.hilos = hilos});
        EXPECT_EQ(vista.salida.estado, todos.salida.estado) << vista.salida.errores;
        EXPECT_EQ(vista.salida.salida, todos.salida.salida);
        EXPECT_EQ(vista.salida.errores, todos.salida.errores);
        EXPECT_EQ(vista.archivos, todos.archivos);
    }
}

namespace {

// The pictures in place so far below `raiz`, temporary files not counted.
size_t copiasen(const std::string& raiz)
{
    size_t n = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entrada(raiz, error), fin; !error && entrada != fin; entrada.increment(error))
        n += entrada->path().extension() == ".png";
    return n;
}

} // namespace

// Runs cut short by each signal at many moments of an export over many
// folders at once leave no temporary file, and every copy whole.
TEST(ExportaTerminal, RunsCutShortLeaveNoTemporaryFile)
{
    apoyo::CASAPRUEBA casa;
    constexpr size_t largo = 64 * 1024;
    std::vector<apoyo::IMAGENCACHE> imagenes;
    for (int k = 0; k < 100; ++k)
        for (int i = 0; i < 4; ++i)
            imagenes.push_back(imagen("c" + std::to_string(k) + "@x.com", bytesde(std::to_string(k * 4 + i), largo)));
    casa.cuenta("ana_hotmail_com", imagenes);
    const std::string raiz = casa.ruta + "/saves amsn";
    ASSERT_EQ(PROGRAMA({"-e"}).recoge().estado, 0) << "a whole run copies everything";
    const auto copiadas = [&] { return copiasen(raiz); };
    const int senales[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
    constexpr int vueltas = 16;
    int cortadas = 0;
    for (int vuelta = 0; vuelta < vueltas; ++vuelta) {
        const int senal = senales[vuelta % 4];
        SCOPED_TRACE("run " + std::to_string(vuelta) + ", " + strsignal(senal));
        fs::remove_all(raiz);
        // Spread over the copies by how far they have gone, however busy the
        // machine: from the first picture to nine tenths of them.
        const size_t umbral = 1 + imagenes.size() * 9 * static_cast<size_t>(vuelta) / (10 * (vueltas - 1));
        PROGRAMA cortada({"-e"});
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (copiadas() < umbral && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(cortada.pid(), senal);
        const SALIDA vista = cortada.recoge();
        cortadas += vista.estado == 128 + senal;
        if (!fs::exists(raiz))
            continue;
        for (const fs::directory_entry& entrada : fs::recursive_directory_iterator(raiz)) {
            const std::string nombre = entrada.path().filename();
            EXPECT_FALSE(nombre.starts_with(".retratero-")) << entrada.path();
            if (entrada.is_regular_file() && nombre.ends_with(".png")) {
                EXPECT_EQ(fs::file_size(entrada.path()), largo) << entrada.path();
            }
        }
    }
    EXPECT_GE(cortadas, vueltas * 3 / 4) << "a run that ends before its signal tells nothing";
}

namespace {

// Output of a shell command, without its last line end; empty when it failed.
std::string orden(const std::string& linea)
{
    std::string salida;
    FILE* tubo = popen((linea + " 2>/dev/null").c_str(), "r");
    if (!tubo)
        return salida;
    char bloque[256];
    for (size_t n; (n = fread(bloque, 1, sizeof bloque, tubo)) > 0;)
        salida.append(bloque, n);
    if (pclose(tubo) != 0)
        return "";
    while (!salida.empty() && salida.back() == '\n')
        salida.pop_back();
    return salida;
}

// A file system of its own mounted on `carpeta` for as long as this lives,
// where the machine allows it (root, and the kernel's and tools' support):
// a small tmpfs, or exFAT through FUSE on a loop device.
class MONTAJE {
public:
    enum class TIPO { tmpfs, exfat };
    MONTAJE(TIPO tipo, const std::string& carpeta, const std::string& tamano) : carpeta(carpeta)
    {
        if (geteuid() != 0)
            return;
        fs::create_directories(carpeta);
        if (tipo == TIPO::tmpfs) {
            montado = !orden("mount -t tmpfs -o size=" + tamano + " tmpfs '" + carpeta + "' && echo si").empty();
            return;
        }
        imagen = carpeta + ".img";
        dispositivo = orden("truncate -s " + tamano + " '" + imagen + "' && mkfs.exfat '" + imagen +
                            "' >/dev/null && losetup -f --show '" + imagen + "'");
        montado = !dispositivo.empty() &&
                  !orden("mount.exfat-fuse -o allow_other '" + dispositivo + "' '" + carpeta + "' >/dev/null && echo si")
                       .empty();
    }
    ~MONTAJE()
    {
        if (montado)
            orden("umount '" + carpeta + "'");
        if (!dispositivo.empty())
            orden("losetup -d '" + dispositivo + "'");
        if (!imagen.empty())
            unlink(imagen.c_str());
    }
    MONTAJE(const MONTAJE&) = delete;
    MONTAJE& operator=(const MONTAJE&) = delete;

    bool montado = false;
    bool agranda(const std::string& tamano) const
    {
        return !orden("mount -o remount,size=" + tamano + " '" + carpeta + "' && echo si").empty();
    }

private:
    std::string carpeta, imagen, dispositivo;
};

// Every file below raiz, by its path there, with its modification time.
std::map<std::string, std::pair<std::string, long long>> arbol(const std::string& raiz)
{
    std::map<std::string, std::pair<std::string, long long>> vistos;
    for (const fs::directory_entry& entrada : fs::recursive_directory_iterator(raiz))
        if (entrada.is_regular_file() && entrada.path().extension() != ".html") {
            struct stat datos {};
            stat(entrada.path().c_str(), &datos);
            vistos[fs::relative(entrada.path(), raiz).string()] = {apoyo::leearchivo(entrada.path()),
                                                                   datos.st_mtim.tv_sec * 1000000000LL +
                                                                       datos.st_mtim.tv_nsec};
        }
    return vistos;
}

} // namespace

// A USB stick: exFAT has neither RENAME_NOREPLACE nor link.
TEST(ExportaTerminal, AnExfatSaveRootTakesEveryPictureAndReplacesNothing)
{
    apoyo::CASAPRUEBA casa;
    const MONTAJE disco(MONTAJE::TIPO::exfat, casa.ruta + "/saves amsn", "64M");
    if (!disco.montado)
        GTEST_SKIP() << "no exFAT here (root, a loop device, FUSE and exfat-fuse are needed)";
    std::vector<apoyo::IMAGENCACHE> imagenes;
    for (int k = 0; k < 30; ++k)
        imagenes.push_back(imagen("c" + std::to_string(k % 6) + "@x.com", "foto " + std::to_string(k)));
    casa.cuenta("ana_hotmail_com", imagenes);
    casa.archivo("saves amsn/c0/c0_0.png", "del usuario");
    const SALIDA primera = corre({"-e"});
    EXPECT_EQ(primera.estado, 0);
    EXPECT_EQ(primera.errores, "");
    EXPECT_EQ(primera.salida, "ana@hotmail.com: 30 de 30 imágenes copiadas (6 contactos)\nÁlbum: " + casa.ruta +
                                  "/saves amsn/ana@hotmail.com.html\nCopias en: " + casa.ruta + "/saves amsn/\n");
    const auto antes = arbol(casa.ruta + "/saves amsn");
    EXPECT_EQ(antes.size(), 30u + 1 + 6) << "every picture, the user's file and each folder's record";
    EXPECT_EQ(antes.at("c0/c0_0.png").first, "del usuario");
    EXPECT_EQ(antes.at("c0/c0_1.png").first, "foto 0") << "a name taken is numbered on";
    EXPECT_EQ(antes.at("c5/c5_4.png").first, "foto 29");
    const SALIDA segunda = corre({"-e"});
    EXPECT_EQ(segunda.estado, 0);
    EXPECT_EQ(segunda.salida, primera.salida);
    EXPECT_EQ(arbol(casa.ruta + "/saves amsn"), antes) << "a second export writes nothing";
}

// Files of the cache that are not the profile's own pictures: each said once,
// counted as not copied, never read; the export ends at once with status 1.
TEST(ExportaTerminal, OnlyTheProfilesOwnFilesAreRead)
{
    struct CASO {
        const char* nombre;
        std::function<void(const std::string& png, const std::string& dat)> prepara;
        std::string linea; // @ for the picture's path, # for its .dat's
        bool contado;      // in the account's line, as a picture not copied
    };
    const auto enlace = [](const std::string& destino) {
        return [destino](const std::string& png, const std::string&) {
            unlink(png.c_str());
            symlink(destino.c_str(), png.c_str());
        };
    };
    apoyo::CASAPRUEBA fuera;
    fuera.archivo("privado", "secreto");
    chmod((fuera.ruta + "/privado").c_str(), 0600);
    fuera.archivo("foto.png", "\x89PNG otra");
    fuera.archivo("ana.dat", "1262304000\nana@x.com\n");
    const CASO casos[] = {
        {"a link to /dev/zero", enlace("/dev/zero"), "No es un archivo normal: @\n", true},
        {"a link to a private file", enlace(fuera.ruta + "/privado"), "No es un archivo normal: @\n", true},
        {"a link to a picture", enlace(fuera.ruta + "/foto.png"), "No es un archivo normal: @\n", true},
        {"a socket",
         [&](const std::string& png, const std::string&) {
             // Made where its path fits a socket's address, then moved in.
             const std::string corta = fuera.ruta + "/s";
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un direccion{};
             direccion.sun_family = AF_UNIX;
             corta.copy(direccion.sun_path, sizeof direccion.sun_path - 1);
             bind(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion);
             close(fd);
             rename(corta.c_str(), png.c_str());
         },
         "No es un archivo normal: @\n", true},
        {"a folder", [](const std::string& png, const std::string&) { unlink(png.c_str()); mkdir(png.c_str(), 0755); },
         "No es un archivo normal: @\n", true},
        {"65 MB", [](const std::string& png, const std::string&) { truncate(png.c_str(), 65 * 1024 * 1024); },
         "Demasiado grande: @\n", true},
        {"a .dat that is a link",
         [&](const std::string&, const std::string& dat) {
             unlink(dat.c_str());
             symlink((fuera.ruta + "/ana.dat").c_str(), dat.c_str());
         },
         "Fallo al abrir #\n", true},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string cache =
            casa.cuenta("ana_hotmail_com", {imagen("ana@x.com", "ana"), imagen("bob@x.com", "bob")});
        const std::string base = cache + "/" + apoyo::nombrehex(1);
        caso.prepara(base + ".png", base + ".dat");
        const SALIDA salida = corre({"-e"});
        std::string linea = caso.linea;
        if (const size_t marca = linea.find('@'); marca != std::string::npos)
            linea.replace(marca, 1, base + ".png");
        if (const size_t marca = linea.find('#'); marca != std::string::npos)
            linea.replace(marca, 1, base + ".dat");
        EXPECT_EQ(salida.estado, 1);
        EXPECT_EQ(salida.errores, linea);
        EXPECT_LT(salida.segundos, 5);
        const int contactos = caso.linea[0] == 'F' ? 1 : 2;
        EXPECT_EQ(salida.salida.substr(0, salida.salida.find('\n')),
                  "ana@hotmail.com: 1 de 2 imágenes copiadas (" + std::to_string(contactos) +
                      (contactos == 1 ? " contacto)" : " contactos)"));
        if (casa.existe("saves amsn/ana")) {
            EXPECT_EQ(casa.lista("saves amsn/ana"), std::vector<std::string>{".contacto"})
                << "the folder made with its record, no picture in it";
        }
        EXPECT_EQ(casa.lista("saves amsn/bob"), (std::vector<std::string>{".contacto", "bob_0.png"}));
        const std::string pagina = casa.lee("saves amsn/ana@hotmail.com.html");
        EXPECT_EQ(pagina.find("ana@x.com"), std::string::npos);
        EXPECT_NE(pagina.find("bob_0.png"), std::string::npos);
    }
}

namespace {

// One run given up on after `segundos`: killed then, its status 128 + SIGKILL.
SALIDA correhasta(const std::vector<std::string>& argumentos, int segundos)
{
    PROGRAMA programa(argumentos);
    const bool termino = apoyo::esperaque(
        [&] {
            siginfo_t datos{};
            return waitid(P_PID, static_cast<id_t>(programa.pid()), &datos, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   datos.si_pid == programa.pid();
        },
        segundos);
    if (!termino)
        kill(programa.pid(), SIGKILL);
    return programa.recoge();
}

} // namespace

// What the profile holds in place of one of its files (a pipe no one writes
// to, a link to a device that never ends) is never waited on nor read: each
// export ends at once with its line.
TEST(ExportaTerminal, NothingOfTheProfileIsWaitedOn)
{
    struct CASO {
        const char* nombre;
        std::string archivo; // below the account folder, or ~/.amsn's with "../"
        bool tuberia;        // else a link to /dev/zero
        std::string errores; // # for the file's path
        int estado;
        std::string salida; // $ for the save root
    };
    // The account's lines: its address, the contacts' pictures copied and
    // tried, its contacts, and the owner's pictures copied.
    const auto lineas = [](const std::string& direccion, int copiadas, int intentadas, int contactos, int propias) {
        return direccion + ": " + std::to_string(copiadas) + " de " + std::to_string(intentadas) +
               " imágenes copiadas (" + std::to_string(contactos) +
               (contactos == 1 ? " contacto)\n" : " contactos)\n") + direccion + ": " + std::to_string(propias) +
               " de " + std::to_string(propias) + " imágenes propias copiadas (" + std::to_string(propias) +
               (propias == 1 ? " avatar" : " avatares") +
               ", 0 emoticonos, 0 emoticonos recibidos)\nÁlbum: $" + direccion + ".html\nCopias en: $\n";
    };
    const std::string dat = "displaypic/cache/" + apoyo::nombrehex(1) + ".dat";
    const std::string sinperfiles = lineas("ana_b@hotmail.com", 2, 2, 2, 2);
    const std::string sinlacache = lineas("ana.b@hotmail.com", 1, 2, 1, 2);
    // The owner's picture not taken is tried by the account, and no avatar.
    const std::string sinlapropia = lineas("ana.b@hotmail.com", 2, 3, 2, 1);
    const std::string noesnormal = "No es un archivo normal: #\n";
    const CASO casos[] = {
        {"profiles, a pipe", "../profiles", true, "No se pudo leer #: Not a regular file\n", 0, sinperfiles},
        {"profiles, /dev/zero", "../profiles", false, "No se pudo leer #: Not a regular file\n", 0, sinperfiles},
        {"a cached picture's .dat, a pipe", dat, true, "Fallo al abrir #\n", 1, sinlacache},
        {"a cached picture's .dat, /dev/zero", dat, false, "Fallo al abrir #\n", 1, sinlacache},
        {"a display picture's .dat, a pipe", "displaypic/yo.dat", true, noesnormal, 1, sinlapropia},
        {"a display picture's .dat, /dev/zero", "displaypic/yo.dat", false, noesnormal, 1, sinlapropia},
        {"a display picture, a pipe", "displaypic/yo.png", true, noesnormal, 1, sinlapropia},
        {"a display picture, /dev/zero", "displaypic/yo.png", false, noesnormal, 1, sinlapropia},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        casa.cuenta("ana_b_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@y.es", "l0")});
        casa.archivo(".amsn/profiles", "amsn_profiles_version 1\nana.b@hotmail.com 0\n");
        casa.archivo(".amsn/ana_b_hotmail_com/displaypic/yo.png", "yo");
        casa.archivo(".amsn/ana_b_hotmail_com/displaypic/yo.dat", "1230768000\nyo.png\n");
        casa.archivo(".amsn/ana_b_hotmail_com/displaypic/zz.png", "zz");
        const std::string ruta = fs::path(casa.ruta + "/.amsn/ana_b_hotmail_com/" + caso.archivo).lexically_normal();
        const std::string raiz = casa.ruta + "/saves amsn/";
        if (caso.tuberia) {
            apoyo::haztuberia(ruta);
        } else {
            unlink(ruta.c_str());
            symlink("/dev/zero", ruta.c_str());
        }
        const auto pon = [](std::string texto, char marca, const std::string& valor) {
            for (size_t donde; (donde = texto.find(marca)) != std::string::npos;)
                texto.replace(donde, 1, valor);
            return texto;
        };
        const SALIDA salida = correhasta({"-e"}, 10);
        EXPECT_EQ(salida.estado, caso.estado);
        EXPECT_EQ(salida.errores, pon(caso.errores, '#', ruta));
        EXPECT_EQ(salida.salida, pon(caso.salida, '$', raiz));
        EXPECT_LT(salida.segundos, 5);
        const std::string avatares = "saves amsn/" +
                                     std::string(caso.archivo == "../profiles" ? "ana_b" : "ana.b") +
                                     "@hotmail.com (mis imágenes)/avatares/";
        EXPECT_EQ(casa.existe(avatares + "yo.png"), !caso.archivo.starts_with("displaypic/yo"))
            << "only a picture not taken is not copied";
        EXPECT_EQ(casa.lee(avatares + "zz.png"), "zz");
    }
}

// The owner's folders that are there but cannot be listed (as nobody): each
// said once and one picture not copied, as the account's; one not there is
// nothing. The received ones lie below the emoticons and are read whenever
// they can be reached.
TEST(ExportaTerminal, AnOwnersFolderThatCannotBeReadIsAFailure)
{
    struct CASO {
        const char* nombre;
        const char* carpeta; // below the account folder
        int modo;            // -1: the folder removed
        int estado;
        std::string cuenta, propias; // the account's lines
    };
    const std::string fallan = "ana@hotmail.com: 1 de 2 imágenes copiadas (1 contacto)\n";
    const CASO casos[] = {
        {"display pictures entered, not listed", "displaypic", 0311, 1, fallan,
         "2 de 2 imágenes propias copiadas (0 avatares, 1 emoticono, 1 emoticono recibido)"},
        {"emoticons, closed", "smileys", 0, 1, fallan,
         "1 de 1 imágenes propias copiadas (1 avatar, 0 emoticonos, 0 emoticonos recibidos)"},
        {"emoticons entered, not listed", "smileys", 0311, 1, fallan,
         "2 de 2 imágenes propias copiadas (1 avatar, 0 emoticonos, 1 emoticono recibido)"},
        {"received, closed", "smileys/cache", 0, 1, fallan,
         "2 de 2 imágenes propias copiadas (1 avatar, 1 emoticono, 0 emoticonos recibidos)"},
        {"no emoticons at all", "smileys", -1, 0, "ana@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)\n",
         "1 de 1 imágenes propias copiadas (1 avatar, 0 emoticonos, 0 emoticonos recibidos)"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string cuenta = casa.ruta + "/.amsn/ana_hotmail_com/", raiz = casa.ruta + "/saves amsn/";
        casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
        casa.archivo(".amsn/ana_hotmail_com/displaypic/yo.png", "yo");
        casa.archivo(".amsn/ana_hotmail_com/smileys/s.png", "s");
        casa.archivo(".amsn/ana_hotmail_com/smileys/cache/r.png", "r");
        casa.carpeta("saves amsn");
        apoyo::abrecasa(casa);
        chmod(raiz.c_str(), 0777);
        const std::string cerrada = cuenta + caso.carpeta;
        if (caso.modo < 0)
            fs::remove_all(cerrada);
        else
            chmod(cerrada.c_str(), static_cast<mode_t>(caso.modo));
        const SALIDA salida = corre({"-e"}, nullptr, false, true);
        chmod(cerrada.c_str(), 0755);
        EXPECT_EQ(salida.estado, caso.estado);
        EXPECT_EQ(salida.errores, caso.estado == 0 ? ""
                                                   : "No se pudo leer la carpeta " + cerrada + ": Permission denied\n");
        EXPECT_EQ(salida.salida, caso.cuenta + "ana@hotmail.com: " + caso.propias + "\nÁlbum: " + raiz +
                                     "ana@hotmail.com.html\nCopias en: " + raiz + "\n");
    }
}

// Folders that are there but cannot be listed (as nobody): a contact folder
// of the cache, the cache, the account folder. Each is one picture not copied.
TEST(ExportaTerminal, AFolderThatCannotBeReadIsAFailure)
{
    struct CASO {
        const char* nombre;
        const char* cerrada;   // below the account folder, "" for the account folder itself
        const char* listada;   // the path said, below the account folder
        std::string linea;     // the account's line
    };
    const CASO casos[] = {
        {"a contact folder", "displaypic/cache/bob@x.com", "displaypic/cache/bob@x.com",
         "ana@hotmail.com: 1 de 2 imágenes copiadas (1 contacto)\n"},
        {"the cache", "displaypic/cache", "displaypic/cache", "ana@hotmail.com: 0 de 1 imágenes copiadas (0 contactos)\n"},
        {"the account folder", "", "displaypic/cache", "ana@hotmail.com: 0 de 1 imágenes copiadas (0 contactos)\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string cuenta = casa.ruta + "/.amsn/ana_hotmail_com";
        casa.cuenta("ana_hotmail_com", {imagen("ana@x.com", "ana")});
        casa.archivo(".amsn/ana_hotmail_com/displaypic/cache/bob@x.com/1.dat", "1262304000\nbob@x.com\n");
        casa.archivo(".amsn/ana_hotmail_com/displaypic/cache/bob@x.com/1.png", "bob");
        casa.carpeta("saves amsn");
        apoyo::abrecasa(casa);
        chmod((casa.ruta + "/saves amsn").c_str(), 0777);
        const std::string cerrada = cuenta + (*caso.cerrada ? "/" : "") + caso.cerrada;
        chmod(cerrada.c_str(), 0);
        const SALIDA salida = corre({"-e"}, nullptr, false, true);
        chmod(cerrada.c_str(), 0755);
        EXPECT_EQ(salida.estado, 1);
        EXPECT_EQ(salida.errores, "No se pudo leer la carpeta " + cuenta + "/" + caso.listada + ": Permission denied\n");
        EXPECT_EQ(salida.salida.substr(0, salida.salida.find('\n') + 1), caso.linea);
    }
}

// A full disk is said once, with the file and the reason; the pictures not
// copied are counted and no temporary file stays; once there is room, the
// next export completes the set.
TEST(ExportaTerminal, AFullDiskIsSaidOnce)
{
    apoyo::CASAPRUEBA casa;
    const MONTAJE disco(MONTAJE::TIPO::tmpfs, casa.ruta + "/saves amsn", "1m");
    if (!disco.montado)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::vector<apoyo::IMAGENCACHE> imagenes;
    std::map<std::string, std::vector<std::string>> fotos;
    for (int k = 0; k < 12; ++k) {
        std::string bytes(300000, static_cast<char>('a' + k));
        imagenes.push_back(imagen("ana@x.com", bytes));
        fotos["ana@x.com"].push_back(bytes);
    }
    casa.cuenta("ana_hotmail_com", imagenes);
    const SALIDA llena = corre({"-e"});
    EXPECT_EQ(llena.estado, 1);
    std::vector<std::string> lineas;
    for (size_t i = 0; i < llena.errores.size();) {
        const size_t fin = llena.errores.find('\n', i);
        lineas.push_back(llena.errores.substr(i, fin - i));
        i = fin == std::string::npos ? fin : fin + 1;
    }
    ASSERT_EQ(lineas.size(), 2u) << llena.errores;
    EXPECT_EQ(lineas[0], "Error al escribir el destino.");
    const std::string carpeta = casa.ruta + "/saves amsn/ana/";
    EXPECT_TRUE(lineas[1].starts_with("No se pudo escribir " + carpeta + "ana_")) << lineas[1];
    EXPECT_TRUE(lineas[1].ends_with(".png: No space left on device")) << lineas[1];
    const std::vector<std::string> hechas = casa.lista("saves amsn/ana");
    ASSERT_GE(hechas.size(), 2u);
    EXPECT_EQ(llena.salida.substr(0, llena.salida.find('\n') + 1),
              "ana@hotmail.com: " + std::to_string(hechas.size() - 1) + " de 12 imágenes copiadas (1 contacto)\n")
        << "the pictures not tried count as not copied";
    for (const std::string& nombre : hechas)
        EXPECT_FALSE(nombre.starts_with(".retratero-")) << nombre;
    {
        // Still full: said again, in English.
        const apoyo::IDIOMA idioma(apoyo::IDIOMA::ingles());
        const SALIDA ingles = corre({"-e"});
        EXPECT_EQ(ingles.estado, 1);
        const size_t corte = ingles.errores.find('\n');
        ASSERT_NE(corte, std::string::npos) << ingles.errores;
        EXPECT_EQ(ingles.errores.substr(0, corte + 1), "Error writing the destination.\n");
        const std::string segunda = ingles.errores.substr(corte + 1);
        EXPECT_TRUE(segunda.starts_with("Could not write " + carpeta + "ana_")) << segunda;
        EXPECT_TRUE(segunda.ends_with(".png: No space left on device\n")) << segunda;
        EXPECT_EQ(ingles.salida.substr(0, ingles.salida.find('\n') + 1),
                  "ana@hotmail.com: " + std::to_string(casa.lista("saves amsn/ana").size() - 1) +
                      " of 12 pictures copied (1 contact)\n");
    }

    ASSERT_TRUE(disco.agranda("16m"));
    const SALIDA despues = corre({"-e"});
    EXPECT_EQ(despues.estado, 0) << despues.errores;
    EXPECT_EQ(apoyo::unapersonaporcarpeta(casa.ruta + "/saves amsn", fotos), "");
}

// The album names contacts by the account's book; a book that cannot be read
// is said once and changes nothing else: the album shows addresses, the
// status stays.
TEST(ExportaTerminal, TheAlbumNamesContactsByTheAccountsBook)
{
    struct CASO {
        const char* nombre;
        std::string libreta;
        std::string encabezado, errores;
    };
    const std::string cuenta = "/.amsn/ana_hotmail_com/abook.xml";
    const CASO casos[] = {
        {"a book", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>\n<AMSN_AddressBook>\n"
                   "<contact name=\"pepe@x.com\"><nick>[b]Pepe[/b]</nick></contact>\n</AMSN_AddressBook>\n",
         "<h2>Pepe — pepe@x.com</h2>", ""},
        {"not XML", "no es XML", "<h2>pepe@x.com</h2>", "No se pudieron leer los nombres de @: syntax error, línea 1\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
        casa.archivo(cuenta.substr(1), caso.libreta);
        const SALIDA salida = corre({"-e"});
        std::string errores = caso.errores;
        if (const size_t marca = errores.find('@'); marca != std::string::npos)
            errores.replace(marca, 1, casa.ruta + cuenta);
        EXPECT_EQ(salida.estado, 0);
        EXPECT_EQ(salida.errores, errores);
        EXPECT_NE(casa.lee("saves amsn/ana@hotmail.com.html").find(caso.encabezado), std::string::npos);
    }
}

namespace {

// What breaks "a folder holds a picture only with its record" in the save root
// `raiz`, given each picture's person by its bytes: every folder holding a
// picture has a record naming one person, and its pictures are that person's.
// Empty when nothing does; pictures may be missing.
std::string sinregistro(const std::string& raiz, const std::map<std::string, std::string>& duenode)
{
    std::error_code error;
    for (const fs::directory_entry& carpeta : fs::directory_iterator(raiz, error)) {
        const std::string nombre = carpeta.path().filename();
        // A private folder is no folder of the save tree: the next export removes it.
        if (!carpeta.is_directory() || nombre.ends_with(" (mis imágenes)") || nombre.starts_with(".retratero-"))
            continue;
        const std::string registro = apoyo::leearchivo(carpeta.path() / ".contacto");
        for (const fs::directory_entry& archivo : fs::directory_iterator(carpeta.path())) {
            if (archivo.path().extension() != ".png")
                continue;
            const auto dueno = duenode.find(apoyo::leearchivo(archivo.path()));
            if (dueno == duenode.end())
                return archivo.path().string() + " is no one's picture";
            if (registro != dueno->second + "\n")
                return archivo.path().string() + " is " + dueno->second + "'s, its folder's record says \"" +
                       registro + "\"";
        }
    }
    return "";
}

} // namespace

// A run killed at any moment, by anyone: no folder ever holds a picture whose
// person its record does not name, and the next runs complete the set.
TEST(ExportaTerminal, NoKilledRunLeavesAPictureInAFolderWithoutItsRecord)
{
    apoyo::CASAPRUEBA casa;
    std::map<std::string, std::vector<std::string>> fotos; // by the address the record names
    std::map<std::string, std::string> duenode;
    std::vector<apoyo::IMAGENCACHE> ana, bob;
    const auto foto = [&](std::vector<apoyo::IMAGENCACHE>& cuenta, const std::string& direccion,
                          const std::string& persona, const std::string& cual) {
        const std::string bytes = bytesde(persona + " " + cual, 16 * 1024);
        cuenta.push_back(imagen(direccion, bytes));
        if (duenode.emplace(bytes, persona).second)
            fotos[persona].push_back(bytes);
    };
    for (int k = 0; k < 30; ++k) {
        const std::string direccion = "c" + std::to_string(k) + "@x.com";
        for (int i = 0; i < 3; ++i)
            foto(ana, direccion, direccion, std::to_string(i));
        // The other account knows some of them in capitals, with one picture in common.
        if (k % 3 == 0) {
            std::string mayusculas = direccion;
            std::transform(mayusculas.begin(), mayusculas.end(), mayusculas.begin(), ::toupper);
            foto(bob, mayusculas, direccion, "0");
            foto(bob, mayusculas, direccion, "b");
        }
    }
    for (const char* direccion : {"ana@hotmail.com", "ana@hotmail.es"})
        foto(ana, direccion, direccion, "0");
    foto(bob, "ANA@hotmail.es", "ana@hotmail.es", "b");
    foto(bob, "Ana@live.com", "Ana@live.com", "0");
    casa.cuenta("ana_hotmail_com", ana);
    casa.cuenta("bob_hotmail_com", bob);
    const std::string raiz = casa.ruta + "/saves amsn";
    const auto copiadas = [&] { return copiasen(raiz); };
    constexpr int vueltas = 32;
    int cortadas = 0;
    for (int vuelta = 0; vuelta < vueltas; ++vuelta) {
        SCOPED_TRACE("run " + std::to_string(vuelta));
        // Every fourth run starts on an empty save root; the others go on from what the last left.
        if (vuelta % 4 == 0)
            fs::remove_all(raiz);
        // Killed once it has copied from one more picture to seven eighths of those left.
        const size_t antes = copiadas(), quedan = duenode.size() - std::min(antes, duenode.size());
        const size_t umbral = antes + 1 + quedan * static_cast<size_t>(vuelta % 8) / 8;
        PROGRAMA cortada({"-e"});
        const auto acabada = [&] {
            siginfo_t estado{};
            return waitid(P_PID, static_cast<id_t>(cortada.pid()), &estado, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                   estado.si_pid != 0;
        };
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (copiadas() < umbral && !acabada() && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        kill(cortada.pid(), SIGKILL);
        cortadas += cortada.recoge().estado == 128 + SIGKILL;
        EXPECT_EQ(sinregistro(raiz, duenode), "");
    }
    EXPECT_GE(cortadas, vueltas / 2) << "a run that ends before it is killed tells nothing";
    const SALIDA entera = PROGRAMA({"-e"}).recoge();
    EXPECT_EQ(entera.estado, 0) << entera.errores;
    EXPECT_EQ(apoyo::unapersonaporcarpeta(raiz, fotos), "");
    for (const fs::directory_entry& entrada : fs::recursive_directory_iterator(raiz))
        EXPECT_FALSE(entrada.path().filename().string().starts_with(".retratero-"))
            << entrada.path() << ": what the killed runs left is gone";
}

// A USB stick ignores letter case: two people whose user parts differ only in
// case never share a folder there, and one person under two spellings has one.
TEST(ExportaTerminal, AnExfatSaveRootKeepsEveryPersonInAFolderOfTheirOwn)
{
    apoyo::CASAPRUEBA casa;
    const MONTAJE disco(MONTAJE::TIPO::exfat, casa.ruta + "/saves amsn", "64M");
    if (!disco.montado)
        GTEST_SKIP() << "no exFAT here (root, a loop device, FUSE and exfat-fuse are needed)";
    std::map<std::string, std::vector<std::string>> fotos;
    const auto foto = [&](const std::string& direccion, const std::string& persona, int k) {
        const std::string bytes = bytesde(persona + " " + std::to_string(k), 20000);
        if (std::find(fotos[persona].begin(), fotos[persona].end(), bytes) == fotos[persona].end())
            fotos[persona].push_back(bytes);
        return imagen(direccion, bytes);
    };
    std::vector<apoyo::IMAGENCACHE> una, otra;
    for (int k = 0; k < 8; ++k) {
        una.push_back(foto("Ana@x.com", "Ana@x.com", k));
        una.push_back(foto("ana@y.com", "ana@y.com", k));
        una.push_back(foto("otro" + std::to_string(k) + "@x.com", "otro" + std::to_string(k) + "@x.com", k));
        otra.push_back(foto("ANA@X.COM", "Ana@x.com", k + 4));
        otra.push_back(foto("Luz|Sol@x.com", "Luz|Sol@x.com", k));
    }
    casa.cuenta("ana_hotmail_com", una);
    casa.cuenta("bob_hotmail_com", otra);
    const SALIDA primera = corre({"-e"});
    EXPECT_EQ(primera.estado, 0) << primera.errores;
    const std::string raiz = casa.ruta + "/saves amsn";
    EXPECT_EQ(apoyo::unapersonaporcarpeta(raiz, fotos), "");
    EXPECT_TRUE(fs::is_directory(raiz + "/Ana@x.com"));
    EXPECT_TRUE(fs::is_directory(raiz + "/ana@y.com"));
    EXPECT_TRUE(fs::is_directory(raiz + "/Luz_Sol")) << "a name the stick takes";
    const SALIDA segunda = corre({"-e"});
    EXPECT_EQ(segunda.estado, 0);
    EXPECT_EQ(segunda.salida, primera.salida);
    EXPECT_EQ(apoyo::unapersonaporcarpeta(raiz, fotos), "") << "a second export changes nothing";
}

// Nothing is written through a link inside the save root: a contact folder
// that is one is said and its pictures not copied; one swapped for a link
// while a copy is held still gets it where the folder is, never where the link
// leads.
TEST(ExportaTerminal, NothingIsWrittenThroughALinkInTheSaveRoot)
{
    apoyo::CASAPRUEBA casa;
    const std::string raiz = casa.ruta + "/saves amsn";
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@x.com", "l0")});
    casa.carpeta("saves amsn");
    casa.carpeta("fuera");
    fs::create_directory_symlink(casa.ruta + "/fuera", raiz + "/pepe");
    const SALIDA enlazada = corre({"-e"});
    EXPECT_EQ(enlazada.estado, 1);
    EXPECT_EQ(enlazada.errores, "No es una carpeta normal: " + raiz + "/pepe\n");
    EXPECT_TRUE(enlazada.salida.starts_with("ana@hotmail.com: 1 de 2 imágenes copiadas (2 contactos)\n"))
        << enlazada.salida;
    EXPECT_EQ(casa.lista("fuera"), std::vector<std::string>{});

    apoyo::CASAPRUEBA otra;
    const std::string cache = otra.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0")});
    const std::string tuberia = cache + "/" + apoyo::nombrehex(1) + ".png";
    apoyo::haztuberia(tuberia);
    const std::string suya = otra.ruta + "/saves amsn/pepe";
    // A folder there already: a new one would be filled under a private name.
    otra.carpeta("saves amsn/pepe");
    PROGRAMA detenida({"-e"});
    // The copy waits on the pipe with its temporary file open in the folder.
    ASSERT_TRUE(apoyo::esperaque([&] {
        std::error_code error;
        for (fs::directory_iterator entrada(suya, error), fin; !error && entrada != fin; entrada.increment(error))
            if (entrada->path().filename().string().starts_with(".retratero-"))
                return true;
        return false;
    }));
    fs::rename(suya, suya + ".movida");
    otra.carpeta("fuera");
    fs::create_directory_symlink(otra.ruta + "/fuera", suya);
    ASSERT_TRUE(apoyo::escribe(tuberia, "la foto"));
    const SALIDA vista = detenida.recoge();
    EXPECT_EQ(vista.estado, 0) << vista.errores;
    EXPECT_EQ(otra.lista("fuera"), std::vector<std::string>{}) << "nothing where the link leads";
    EXPECT_EQ(otra.lista("saves amsn/pepe.movida"), (std::vector<std::string>{".contacto", "pepe_0.png"}));
    EXPECT_EQ(otra.lee("saves amsn/pepe.movida/pepe_0.png"), "la foto");
}

// A save root that cannot be locked for any reason but another export is no
// save root: said once, nothing copied, status 1.
TEST(ExportaTerminal, NoExportWithoutTheLock)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@x.com", "l0")});
    const char* asan = getenv("ASAN_OPTIONS");
    const SALIDA vista = PROGRAMA({"-e"}, {.variables = {std::string("LD_PRELOAD=") + RETRATERO_FALSOSISTEMA,
                                                          "RETRATERO_FLOCK=falla",
                                                          std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                                              ":verify_asan_link_order=0"}})
                             .recoge();
    const std::string raiz = casa.ruta + "/saves amsn/";
    EXPECT_EQ(vista.estado, 1);
    EXPECT_EQ(vista.errores, "No se pudo bloquear " + raiz + ": No locks available\n");
    EXPECT_EQ(vista.salida, "ana@hotmail.com: 0 de 2 imágenes copiadas (2 contactos)\nCopias en: " + raiz + "\n");
    EXPECT_EQ(casa.lista("saves amsn"), std::vector<std::string>{});
}

// A cached picture that is a pipe nobody writes to is given up after its
// wait; the other pictures are copied meanwhile and the export ends.
TEST(ExportaTerminal, APipeThatNeverGivesAByteIsGivenUp)
{
    apoyo::CASAPRUEBA casa;
    const std::string cache =
        casa.cuenta("ana_hotmail_com", {imagen("pepe@x.com", "p0"), imagen("luz@x.com", "l0"), imagen("sol@x.com", "s0")});
    const std::string tuberia = cache + "/" + apoyo::nombrehex(1) + ".png";
    apoyo::haztuberia(tuberia);
    const SALIDA vista = corre({"-e"});
    EXPECT_EQ(vista.estado, 1);
    EXPECT_EQ(vista.errores, "Sin datos durante 30 s: " + tuberia + "\n");
    EXPECT_GE(vista.segundos, 30);
    EXPECT_LT(vista.segundos, 40);
    EXPECT_TRUE(vista.salida.starts_with("ana@hotmail.com: 2 de 3 imágenes copiadas (3 contactos)\n")) << vista.salida;
    EXPECT_EQ(casa.lee("saves amsn/luz/luz_0.png"), "l0");
    EXPECT_EQ(casa.lee("saves amsn/sol/sol_0.png"), "s0");
}
