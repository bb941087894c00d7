/*
 * Checks how account folders under an aMSN profile are found, turned into addresses and chosen in
 * the SDL picker. The tests that need a disk build a home with CASAPRUEBA, then either construct
 * PERFILAMSN and compare its accounts, or open a SESION whose keys drive the picker. Standard
 * output is both a trace that the tests compare and the signal that guion waits on, so a scripted
 * thread has to be started before the picker it feeds. Where the process itself is expected to
 * end, or a case needs other permissions, the work runs in a child through enhijo and its status
 * and output are compared. The rules for keys and rows are also tested without a screen, straight
 * on SELECTORCUENTAS.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "amsn/perfil/PERFILES.h"
#include "amsn/indice/TRATARAMSN.h"
#include "amsn/perfil/PERFILAMSN.h"
#include "catalogo/ERRORESTANDAR.h"
#include "amsn/perfil/PERFILES.h"
#include "ventana/decisiones/CONTACTOACTUAL.h"
#include "ventana/decisiones/SELECTORCUENTAS.h"
#include "apoyosdl.h"
#include "ventana/COLOR.h"
#include "ventana/PANTALLACUENTAS.h"
#include "ventana/dibujo.h"
#include "util/DIRECTORIOS.h"


namespace fs = std::filesystem;

// What the profile tells, on standard error as the program writes it.
static ERRORESTANDAR alerror;

namespace {

using apoyo::SESION;

// A cache with something in it: accepted by the picker.
const std::vector<apoyo::IMAGENCACHE> unaimagen = {{"zed@hotmail.com"}};

// The picker's next keys, pressed once it has written `lineas` lines (no keys:
// one event of no key). Every redraw ends with a line and reads no key after it,
// so the keys never change under an event being handled.
struct PASO {
    // Counted from the start of standard output, not from the previous step: three redraws in a
    // row are waited for as 1, 2 and 3.
    size_t lineas;
    std::vector<SDLKey> teclas;
};

// Polls standard output until it holds the lines a step asks for, then presses that step's keys.
// The caller must join or detach the thread; it is detached where the picker is expected to end
// the process, since a join after it would not be reached.
std::thread guion(std::vector<PASO> pasos)
{
    // The steps are captured by value, so a detached thread keeps its own copy after guion has
    // returned.
    return std::thread([pasos] {
        for (const PASO& paso : pasos) {
            for (;;) {
                // Opening this path gives the file behind standard output with a read position of
                // its own, so the writer is not disturbed. It needs output that goes to a file
                // which can be read again from its start, not to a pipe or a terminal.
                const std::string salida = apoyo::leearchivo("/proc/self/fd/1");
                // At least, not exactly: the picker may have written further lines between two
                // polls, and an equality test could then wait for ever.
                if (static_cast<size_t>(std::count(salida.begin(), salida.end(), '\n')) >= paso.lineas)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            apoyo::pulsa(paso.teclas);
            // Without a key there is nothing to wake the picker, so an event is queued by hand.
            if (paso.teclas.empty())
                apoyo::encola(1);
        }
    });
}

// The account folders that discovery offers for ~/.amsn/ as the fixture left it.
std::vector<std::string> ofrecidas(const apoyo::CASAPRUEBA& casa, std::string* errores = nullptr)
{
    // Declared before the profile because the constructor is what writes the complaints; the
    // capture has to be in place by then.
    apoyo::CAPTURA captura;
    const PERFILAMSN perfil(casa.ruta + "/.amsn", alerror);
    // Read while the capture is still alive. Callers that pass no pointer simply drop the
    // messages.
    if (errores)
        *errores = captura.errores();
    std::vector<std::string> nombres;
    for (const CUENTA& cuenta : perfil.cuentas)
        nombres.push_back(cuenta.nombre);
    return nombres;
}

} // namespace

TEST(Muestradir, TurnsAFolderNameIntoTheAddress)
{
    struct CASO {
        const char* carpeta;
        const char* direccion;
    };
    const CASO casos[] = {
        {"ana_hotmail_com", "ana@hotmail.com"},
        {"bob_hotmail_es", "bob@hotmail.es"},
        {"carl_hotmail_co_uk", "carl@hotmail.co.uk"},
        {"_hotmail_com", "@hotmail.com"}, // 12 characters
        {"dani_perez_hotmail_com", "dani_perez@hotmail.com"},
        {"a_hotmail_com_hotmail_es", "a_hotmail_com@hotmail.es"}, // the last one counts
        {"eva_hotmail_", "eva@hotmail."},
        {"fran_hotmail__com", "fran@hotmail..com"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"ana_gmail_com", "ana_gmail_com"}, // shorter than 12
        {"ana_hotmail", "ana_hotmail"},
        {"a_b", "a_b"}, // shorter than 4
        {"_", "_"},
        {"", ""},
        {"ana_HOTMAIL_com", "ana_HOTMAIL_com"},
    };
    for (const CASO& caso : casos) {
        const std::string direccion = muestradir(caso.carpeta);
        EXPECT_EQ(direccion, caso.direccion) << caso.carpeta;
        // One character replaces one character, so the address is as long as the folder name, also
        // for the empty name.
        EXPECT_EQ(direccion.size(), strlen(caso.carpeta)) << caso.carpeta;
    }
}

// Folders with the hotmail mark are offered here although none of them has a cache; the yahoo and
// gmail ones are not. The expected lists are in byte order, and plain files are passed over.
TEST(Descubre, OffersEveryHotmailFolderOfTheListing)
{
    struct CASO {
        const char* nombre;
        std::vector<std::string> carpetas;
        std::vector<std::string> archivos;
        std::vector<std::string> esperado;
    };
    // The names that begin with "#" (0x23) or "-" (0x2D) sort before "." (0x2E), so "." and ".."
    // are not the first two entries of the sorted listing. Code that skipped two entries by
    // position would lose an account there.
    const CASO casos[] = {
        {"adjacent accounts", {"ana_hotmail_com", "bob_hotmail_com", "carl_hotmail_es"}, {},
         {"ana_hotmail_com", "bob_hotmail_com", "carl_hotmail_es"}},
        {"a real profile folder",
         {"plugins", "skins", "bob_yahoo_com", "ana_hotmail_com", "carl_gmail_com", "zed_hotmail_es", "ana_Hotmail_com"},
         {"profiles", "config.xml"},
         {"ana_hotmail_com", "zed_hotmail_es"}},
        {"entries sorting before the dot", {"-ana_hotmail_com"}, {"#x"}, {"-ana_hotmail_com"}},
        {"two entries sorting before the dot", {"#ana_hotmail_com", "-bob_hotmail_com"}, {},
         {"#ana_hotmail_com", "-bob_hotmail_com"}},
        {"no account", {"plugins", "skins"}, {"profiles"}, {}},
        {"empty", {}, {}, {}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        // Made even when the case lists nothing, so that "empty" means a folder without entries
        // and not a missing folder.
        casa.carpeta(".amsn");
        for (const std::string& carpeta : caso.carpetas)
            casa.carpeta(".amsn/" + carpeta);
        for (const std::string& archivo : caso.archivos)
            casa.archivo(".amsn/" + archivo, "x");
        std::string errores;
        // The call also fills errores, which is why it comes before the check that nothing was
        // complained about.
        EXPECT_EQ(ofrecidas(casa, &errores), caso.esperado);
        EXPECT_EQ(errores, "");
    }
}

TEST(Perfiles, ReadsTheLoginsOfAnAmsnProfilesFile)
{
    struct CASO {
        const char* nombre;
        std::string texto;
        std::vector<std::string> logins;
    };
    // A first line other than the exact header voids the whole file, even when good logins follow.
    // After it, the first word of a line is the login, ended by a space, a tab, a line end or the
    // end of the text. The junk case gives its length because the bytes contain NULs: built from a
    // plain pointer, the string would stop after 8 bytes.
    const CASO casos[] = {
        {"usual", "amsn_profiles_version 1\nana.b@hotmail.com 0\nlucia.perez@live.com 1\n",
         {"ana.b@hotmail.com", "lucia.perez@live.com"}},
        {"windows line ends", "amsn_profiles_version 1\r\nana.b@hotmail.com 0\r\neva@msn.com\r\n",
         {"ana.b@hotmail.com", "eva@msn.com"}},
        {"first word only, blank lines skipped", "amsn_profiles_version 1\n\n  ana@x.com 0 extra\n\t\nb@y.es\t3",
         {"ana@x.com", "b@y.es"}},
        {"no account yet", "amsn_profiles_version 1\n", {}},
        {"another version", "amsn_profiles_version 2\nana.b@hotmail.com 0\n", {}},
        {"header with more after it", "amsn_profiles_version 1 x\nana.b@hotmail.com 0\n", {}},
        {"header not first", "ana.b@hotmail.com 0\namsn_profiles_version 1\n", {}},
        {"empty", "", {}},
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\xff amsn_profiles_version 1\n", 37), {}},
    };
    for (const CASO& caso : casos)
        EXPECT_EQ(PERFILES::interpreta(caso.texto).logins, caso.logins) << caso.nombre;
    // Dots and the "@" all become underscores, so the way back from a folder name to its address
    // is ambiguous. That is why the profiles file is needed for dotted addresses.
    EXPECT_EQ(PERFILES::carpetade("ana.b@hotmail.com"), "ana_b_hotmail_com");
    // Both logins map to the folder a_b_x_com, which makes the order in the file decide.
    const PERFILES perfiles = PERFILES::interpreta("amsn_profiles_version 1\na.b@x.com 0\na_b@x.com 1\n");
    // An ASSERT, because the next check dereferences the pointer.
    ASSERT_NE(perfiles.login("a_b_x_com"), nullptr);
    EXPECT_EQ(*perfiles.login("a_b_x_com"), "a.b@x.com") << "the first login that matches wins";
    // The whole folder name has to match; a name short by its last letter finds no login.
    EXPECT_EQ(perfiles.login("a_b_x_co"), nullptr);
}

TEST(Descubre, OffersAccountsOfEveryDomainWithTheirExactAddresses)
{
    struct CASO {
        const char* nombre;
        std::vector<std::string> concache;   // account folders holding displaypic/cache
        std::vector<std::string> sincache;   // other folders of ~/.amsn
        const char* perfiles;                // null: no profiles file
        std::vector<std::string> cuentas;
        std::vector<std::string> direcciones;
    };
    const char* cabecera = "amsn_profiles_version 1\n";
    // Two questions are answered in each row: which folders are accounts, and which address they
    // get. A hotmail folder counts with or without a cache, another domain needs one. The address
    // is the login that maps to the folder, else what the name gives, so pepe_msn_com, with no
    // login and no hotmail mark, keeps its folder name.
    const CASO casos[] = {
        {"a dotted address from the profiles file",
         {"ana_b_hotmail_com"}, {}, "amsn_profiles_version 1\nana.b@hotmail.com 0\n",
         {"ana_b_hotmail_com"}, {"ana.b@hotmail.com"}},
        {"other domains are offered when they have a cache",
         {"lucia_perez_live_com", "pepe_msn_com"}, {"plugins", "skins", "eva_yahoo_es", "zed_hotmail_com"},
         "amsn_profiles_version 1\nlucia.perez@live.com 0\n",
         {"lucia_perez_live_com", "pepe_msn_com", "zed_hotmail_com"},
         {"lucia.perez@live.com", "pepe_msn_com", "zed@hotmail.com"}},
        {"a login that names no folder",
         {"ana_hotmail_com"}, {}, "amsn_profiles_version 1\nbob@hotmail.com 0\n",
         {"ana_hotmail_com"}, {"ana@hotmail.com"}},
        {"two logins for one folder: the first wins",
         {"a_b_hotmail_com"}, {}, "amsn_profiles_version 1\na.b@hotmail.com 0\na_b@hotmail.com 1\n",
         {"a_b_hotmail_com"}, {"a.b@hotmail.com"}},
        {"no profiles file", {"ana_b_hotmail_com", "x_y_live_com"}, {}, nullptr,
         {"ana_b_hotmail_com", "x_y_live_com"}, {"ana_b@hotmail.com", "x_y_live_com"}},
        {"a wrong first line", {"ana_b_hotmail_com"}, {}, "amsn_profiles_version 2\nana.b@hotmail.com 0\n",
         {"ana_b_hotmail_com"}, {"ana_b@hotmail.com"}},
        {"binary junk", {"ana_b_hotmail_com"}, {}, "\x89PNG\r\n\x1a\n\xff\xfe",
         {"ana_b_hotmail_com"}, {"ana_b@hotmail.com"}},
        {"only the header", {"ana_b_hotmail_com"}, {}, cabecera, {"ana_b_hotmail_com"}, {"ana_b@hotmail.com"}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        for (const std::string& carpeta : caso.concache)
            casa.carpeta(".amsn/" + carpeta + "/displaypic/cache");
        // The parent displaypic exists but not the cache inside it, so eva_yahoo_es is turned down
        // for the missing cache alone.
        for (const std::string& carpeta : caso.sincache)
            casa.carpeta(".amsn/" + carpeta + "/displaypic");
        if (caso.perfiles)
            casa.archivo(".amsn/profiles", caso.perfiles);
        // With no folder given, the profile has to find .amsn in the home by itself; the paths
        // checked below show that it took the fixture's.
        const PERFILAMSN perfil(std::nullopt, alerror);
        std::vector<std::string> nombres, direcciones;
        for (const CUENTA& cuenta : perfil.cuentas) {
            nombres.push_back(cuenta.nombre);
            direcciones.push_back(cuenta.direccion);
            // Both paths end in a slash, so callers can append a file name directly.
            EXPECT_EQ(cuenta.carpeta, casa.ruta + "/.amsn/" + cuenta.nombre + "/");
            EXPECT_EQ(cuenta.cache, cuenta.carpeta + "displaypic/cache/");
        }
        EXPECT_EQ(nombres, caso.cuentas);
        EXPECT_EQ(direcciones, caso.direcciones);
    }
}

// A profiles file that is there but not read is said, and the folders' names
// give the addresses as with none; it is never waited on nor read past its
// bound. Each reading runs in a child given up on after 5 seconds.
TEST(Descubre, AProfilesFileThatCannotBeReadIsSaidAndTheNamesTellTheAddresses)
{
    const std::string buena = "amsn_profiles_version 1\nana.b@hotmail.com 0\n";
    // Exactly the bound, the padding a blank line that names no login.
    std::string llena = buena + std::string(PERFILES::mayor - buena.size() - 1, ' ') + "\n";
    struct CASO {
        const char* nombre;
        std::function<void(apoyo::CASAPRUEBA& casa, const std::string& ruta)> prepara;
        const char* razon; // null: no line
        const char* direccion;
        // Last and with a default, so that the rows which run as the current user can leave it
        // out.
        bool comonadie = false;
    };
    // Builds a prepara step that puts a symbolic link where the profiles file goes. An absolute
    // target is used as it is, any other is taken inside the test home. The inner lambda copies
    // destino, since the string passed in is gone by the time the step runs.
    const auto enlace = [](const std::string& destino) {
        return [destino](apoyo::CASAPRUEBA& casa, const std::string& ruta) {
            symlink((destino.starts_with('/') ? destino : casa.ruta + "/" + destino).c_str(), ruta.c_str());
        };
    };
    const CASO casos[] = {
        {"missing", [](apoyo::CASAPRUEBA&, const std::string&) {}, nullptr, "ana_b@hotmail.com"},
        {"read", [&](apoyo::CASAPRUEBA& casa, const std::string&) { casa.archivo(".amsn/profiles", buena); }, nullptr,
         "ana.b@hotmail.com"},
        {"exactly 1 MiB", [&](apoyo::CASAPRUEBA& casa, const std::string&) { casa.archivo(".amsn/profiles", llena); },
         nullptr, "ana.b@hotmail.com"},
        {"one byte more", [&](apoyo::CASAPRUEBA& casa, const std::string&) {
             // A single trailing space takes the file over the bound while its logins stay valid,
             // so the size is the one reason to refuse it.
             casa.archivo(".amsn/profiles", llena + " ");
         }, "File too large", "ana_b@hotmail.com"},
        {"a named pipe", [](apoyo::CASAPRUEBA&, const std::string& ruta) { apoyo::haztuberia(ruta); },
         "Not a regular file", "ana_b@hotmail.com"},
        {"a link to /dev/zero", enlace("/dev/zero"), "Not a regular file", "ana_b@hotmail.com"},
        {"a link to a good one", [&](apoyo::CASAPRUEBA& casa, const std::string& ruta) {
             // The target is a regular file with good contents, yet the link is refused: what
             // counts is the entry itself, not what it leads to.
             casa.archivo("otros", buena);
             enlace("otros")(casa, ruta);
         }, "Not a regular file", "ana_b@hotmail.com"},
        {"a folder", [](apoyo::CASAPRUEBA&, const std::string& ruta) { mkdir(ruta.c_str(), 0755); },
         "Is a directory", "ana_b@hotmail.com"},
        {"unreadable", [&](apoyo::CASAPRUEBA& casa, const std::string& ruta) {
             casa.archivo(".amsn/profiles", buena);
             apoyo::abrecasa(casa);
             // Mode 0 does not stop root from reading, so this row also asks for comonadie;
             // otherwise the result would depend on who runs the tests.
             chmod(ruta.c_str(), 0);
         }, "Permission denied", "ana_b@hotmail.com", true},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        casa.carpeta(".amsn/ana_b_hotmail_com/displaypic/cache");
        const std::string ruta = casa.ruta + "/.amsn/profiles";
        caso.prepara(casa, ruta);
        // A reading that blocks, as opening a pipe without a writer can, would hang the whole test
        // program; in a child it costs at most the time limit. The change of user made by
        // comonadie stays in the child as well.
        const apoyo::FINAL final = apoyo::enhijo(
            [&] {
                if (caso.comonadie)
                    apoyo::comonadie();
                const PERFILAMSN perfil(std::nullopt, alerror);
                // Printed before the second profile is built, so the addresses on standard output
                // are those of the profile that found its folder by itself.
                for (const CUENTA& cuenta : perfil.cuentas)
                    printf("%s\n", cuenta.direccion.c_str());
                // Given its folder, it is found by its accounts all the same
                // (and says the line again).
                const PERFILAMSN dado(casa.ruta + "/.amsn", alerror);
                exit(dado.hay() && dado.ncuentas() == 1 ? 0 : 1);
            },
            5);
        const std::string linea = caso.razon ? "No se pudo leer " + ruta + ": " + caso.razon + "\n" : "";
        // The complaint is expected twice, once for each PERFILAMSN built in the child. When razon
        // is null, linea is empty and so is the expected error output.
        EXPECT_EQ(final, (apoyo::FINAL{true, 0, std::string(caso.direccion) + "\n", linea + linea}));
    }
}

TEST(Picker, UsesTheProfilesAddressForTheAccountAndItsRefusal)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_b_hotmail_com", {});
    casa.cuenta("lucia_perez_live_com", unaimagen);
    casa.archivo(".amsn/profiles", "amsn_profiles_version 1\nana.b@hotmail.com 0\nlucia.perez@live.com 0\n");
    SESION sesion;
    apoyo::CAPTURA captura;
    // Return is refused on row 0, whose cache is empty, Down goes to row 1 and the second Return
    // takes it. The refusal must name the dotted address from the file, not "ana_b" as the folder
    // name would give.
    sesion.abre({SDLK_RETURN, SDLK_DOWN, SDLK_RETURN});
    EXPECT_EQ(captura.errores(), "Error!! El contacto ana.b@hotmail.com no tiene imágenes guardadas o caché\n");
    EXPECT_EQ(sesion.trata->cuenta.direccion, "lucia.perez@live.com");
}

// A backup archive's profiles in the picker, each account with its user; the
// chosen one is read from the archive's private folder as long as the window
// needs it.
TEST(Picker, OffersTheAccountsOfABackupArchive)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", unaimagen, "disco/home/ana/.amsn");
    casa.cuenta("bob_hotmail_com", unaimagen, "disco/Users/Bob/amsn");
    const std::string archivo = casa.ruta + "/copia.tar.gz";
    // The -C option stores the paths relative to disco, so the archive holds home/ana/.amsn and
    // Users/Bob/amsn without the test's own path. The test needs bsdtar to be installed and stops
    // here if the command fails.
    ASSERT_EQ(std::system(("bsdtar -czf '" + archivo + "' -C '" + casa.ruta + "/disco' .").c_str()), 0);
    SESION sesion;
    apoyo::CAPTURA captura;
    // "U" (0x55) sorts before "h" (0x68), so Users/Bob/amsn is row 0 and home/ana/.amsn row 1; one
    // Down therefore reaches ana.
    const TRATARAMSN& elegida = sesion.abre({SDLK_DOWN, SDLK_RETURN}, 0, archivo);
    EXPECT_EQ(elegida.cuenta.mostrada(), "ana@hotmail.com (ana)") << "the second row, in byte order of places";
    const std::string salida = captura.salida();
    EXPECT_TRUE(salida.starts_with("Perfil de aMSN: " + archivo + "/Users/Bob/amsn\nPerfil de aMSN: " + archivo +
                                   "/home/ana/.amsn\n"))
        << salida;
    EXPECT_TRUE(elegida.cuenta.carpeta.starts_with(casa.ruta + "/.cache/retratero/")) << elegida.cuenta.carpeta;
    // Stops the test when the list is empty: a first node shows that the index was loaded from the
    // unpacked files.
    ASSERT_NE(elegida.lista.primero, nullptr);
    EXPECT_TRUE(fs::is_directory(elegida.cuenta.cache)) << "still there once the picker is gone";
    // The reading's bar went with the reading: the picker stands on the screen as it was.
    const SDL_Color barra = apoyo::pixel(sesion.screen, 12, 52);
    EXPECT_FALSE(barra.r == 255 && barra.g == 0 && barra.b == 0);
}

TEST(Descubre, AFailedListingOffersNothing)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo(".amsn/profiles", "amsn_profiles_version 1\nana@hotmail.com 0\n");
    casa.carpeta(".amsn/ana_hotmail_com/displaypic/cache");
    apoyo::abrecasa(casa);
    // Mode 0311 leaves search permission without read permission: a path inside the folder still
    // opens, but its entries cannot be listed. The good profiles file and the account with a cache
    // are there to show that neither is offered from a failed listing.
    chmod((casa.ruta + "/.amsn").c_str(), 0311); // entered, not listed
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        // Given the home itself here and not the .amsn folder, the profile must find the folder
        // inside it.
        const PERFILAMSN perfil(casa.ruta, alerror);
        printf("%d %d", perfil.hay(), perfil.ncuentas());
    });
    // The owner needs to list the folder again before its contents can be removed.
    chmod((casa.ruta + "/.amsn").c_str(), 0755);
    EXPECT_EQ(final.salida, "1 0") << "the aMSN folder is there, and no account is offered";
    // The SALIR row has the index ncuentas, so with 0 accounts it is row 0, where the selector
    // starts.
    const SELECTORCUENTAS selector(0);
    EXPECT_TRUE(selector.ensalir()) << "with no account only SALIR is there";
}

TEST(Descubre, OffersAHundredAccountsAndReportsTheRest)
{
    apoyo::CASAPRUEBA casa;
    std::vector<std::string> cien;
    // 101 folders, u000 to u100. The three padded digits make byte order the same as numeric
    // order, so the one left over is known to be u100.
    for (int k = 0; k <= 100; ++k) {
        char nombre[32];
        snprintf(nombre, sizeof nombre, "u%03d_hotmail_com", k);
        casa.carpeta(std::string(".amsn/") + nombre);
        if (k < 100)
            cien.push_back(nombre);
    }
    std::string errores;
    EXPECT_EQ(ofrecidas(casa, &errores), cien);
    // One line of complaint for the one folder that did not fit, and the next check wants its name
    // in it.
    EXPECT_EQ(std::count(errores.begin(), errores.end(), '\n'), 1) << errores;
    EXPECT_NE(errores.find("u100_hotmail_com"), std::string::npos) << errores;
}

TEST(Descubre, RefusesAFolderNameLongerThanARow)
{
    apoyo::CASAPRUEBA casa;
    // 242 letters and the 12 of "_hotmail_com" make 254 characters, the longest name accepted. The
    // other name has 255, which is also the longest that the usual Linux file systems allow, so
    // there is no longer one to try.
    const std::string cabe = std::string(254 - 12, 'a') + "_hotmail_com";
    const std::string larga = std::string(255 - 12, 'b') + "_hotmail_com";
    casa.carpeta(".amsn/" + cabe);
    casa.carpeta(".amsn/" + larga);
    std::string errores;
    EXPECT_EQ(ofrecidas(casa, &errores), std::vector<std::string>{cabe});
    EXPECT_EQ(std::count(errores.begin(), errores.end(), '\n'), 1) << errores;
    EXPECT_NE(errores.find(larga), std::string::npos) << errores;
}

TEST(Selector, UpAndDownWrapAroundTheSalirRow)
{
    struct CASO {
        int ncuentas;
        int elegida;
        bool arriba;
        int esperado;
    };
    // There are ncuentas + 1 rows, the last being SALIR, and both directions go round them. With 3
    // accounts, up from row 0 gives row 3 and down from row 3 gives row 0; with none, both keys
    // stay on row 0.
    const CASO casos[] = {
        {0, 0, true, 0},  {0, 0, false, 0}, // only SALIR
        {1, 0, true, 1},  {1, 1, false, 0}, {1, 0, false, 1}, {1, 1, true, 0},
        {3, 0, true, 3},  {3, 3, false, 0}, {3, 1, true, 0},  {3, 1, false, 2},
        {3, 2, false, 3}, {3, 3, true, 2},
    };
    for (const CASO& caso : casos) {
        SELECTORCUENTAS selector(caso.ncuentas);
        // Set directly, so a case can start on any row without pressing its way there.
        selector.elegida = caso.elegida;
        caso.arriba ? selector.arriba() : selector.abajo();
        EXPECT_EQ(selector.elegida, caso.esperado)
            << caso.ncuentas << " accounts, row " << caso.elegida << (caso.arriba ? " up" : " down");
        EXPECT_EQ(selector.ensalir(), caso.esperado == caso.ncuentas);
    }
}

TEST(Selector, KeysHeldAtAnEventDecideThePass)
{
    using DESENLACE = SELECTORCUENTAS::JUGADA::DESENLACE;
    // Members not named keep their default value. The names must follow the order in which TECLAS
    // declares them, or the initialiser does not compile.
    constexpr TECLAS nada{}, retorno{.retorno = true}, arriba{.arriba = true}, abajo{.abajo = true},
        retornoarriba{.retorno = true, .arriba = true}, retornoabajo{.retorno = true, .abajo = true},
        cierre{.cierre = true}, cierreretornoabajo{.retorno = true, .abajo = true, .cierre = true};
    // One event: the keys held and what the pass must report, with elegida as the row selected
    // afterwards. Inside this test it hides the PASO that guion uses.
    struct PASO {
        TECLAS teclas;
        DESENLACE desenlace;
        bool sube, baja, redibuja;
        int elegida;
    };
    struct CASO {
        const char* nombre;
        int elegida;
        std::vector<PASO> pasos;
        std::vector<int> intentos; // the rows tried, in order
    };
    // Three accounts; only row 2's cache is usable.
    const CASO casos[] = {
        {"the first event draws the list, idle ones nothing", 0,
         {{nada, DESENLACE::nada, false, false, true, 0}, {nada, DESENLACE::nada, false, false, false, 0}}, {}},
        {"up on row 0 highlights SALIR", 0, {{arriba, DESENLACE::nada, true, false, true, 3}}, {}},
        {"down on SALIR goes round to row 0", 3, {{abajo, DESENLACE::nada, false, true, true, 0}}, {}},
        {"return on SALIR quits and tries nothing", 3, {{retornoabajo, DESENLACE::salir, false, false, false, 3}}, {}},
        {"a refusal redraws the same row", 1, {{retorno, DESENLACE::rechaza, false, false, true, 1}}, {1}},
        {"after a refusal nothing moves: the picker begins again", 1,
         {{retornoarriba, DESENLACE::rechaza, false, false, true, 1}}, {1}},
        {"an accepted account ends the acting: down is not taken", 2,
         {{retornoabajo, DESENLACE::acepta, false, false, false, 2}}, {2}},
        {"a close request quits whatever is held, and tries nothing", 1,
         {{cierreretornoabajo, DESENLACE::salir, false, false, false, 1}}, {}},
        {"a close request quits", 2, {{cierre, DESENLACE::salir, false, false, false, 2}}, {}},
    };
    // The rows fix the priority within one event: a close request comes before Return, and Return
    // before up and down. Whenever one of the first two decides, neither arriba nor abajo is
    // reported and the row stays, even with an arrow held.
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        SELECTORCUENTAS selector(3);
        selector.elegida = caso.elegida;
        std::vector<int> intentos;
        // Stands in for opening the account: it notes the row asked for and accepts row 2 alone.
        // The list of attempts shows that quitting tries no account and that a Return tries one.
        const auto intenta = [&](int fila) {
            intentos.push_back(fila);
            return fila == 2;
        };
        for (const PASO& paso : caso.pasos) {
            const SELECTORCUENTAS::JUGADA jugada = selector.pulsa(paso.teclas, intenta);
            EXPECT_EQ(jugada.desenlace, paso.desenlace);
            // The row is compared where the event decided something. The starting row is the right
            // one to compare with, since the cases with such an outcome have a single step.
            if (jugada.desenlace != DESENLACE::nada) {
                EXPECT_EQ(jugada.fila, caso.elegida) << "the row the event was taken on";
            }
            EXPECT_EQ(jugada.vertical.arriba, paso.sube);
            EXPECT_EQ(jugada.vertical.abajo, paso.baja);
            EXPECT_EQ(jugada.vertical.redibuja, paso.redibuja);
            EXPECT_EQ(selector.elegida, paso.elegida);
        }
        EXPECT_EQ(intentos, caso.intentos);
    }
}

TEST(Selector, AcceptsACacheWithAtLeastOneFile)
{
    // nentradas is the number of entries in the listing, "." and ".." included: 2 for an empty
    // cache, 3 with one .dat file, 4 with its picture as well, and -1 when the folder could not be
    // listed. A cache is usable from 3 upwards.
    struct CASO {
        const char* nombre;
        bool concache;
        std::vector<apoyo::IMAGENCACHE> imagenes;
        bool aceptada;
        int nentradas;
    };
    apoyo::IMAGENCACHE solodat{"ana@hotmail.com"};
    solodat.conpng = false;
    const CASO casos[] = {
        {"no cache folder", false, {}, false, -1},
        {"empty cache", true, {}, false, 2},
        {"one file", true, {solodat}, true, 3},
        {"a pair", true, {{"ana@hotmail.com"}}, true, 4},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string rutaamsn = casa.ruta + "/.amsn/";
        if (caso.concache)
            casa.cuenta("ana_hotmail_com", caso.imagenes);
        else
            casa.carpeta(".amsn/ana_hotmail_com");
        const PERFILAMSN perfil(std::nullopt, alerror);
        ASSERT_EQ(perfil.rutaamsn, rutaamsn);
        // Both checks are ASSERTs because abrecuenta(0) below needs the account to exist.
        ASSERT_EQ(perfil.ncuentas(), 1);
        const DIRECTORIOS cache = perfil.abrecuenta(0);
        EXPECT_EQ(PERFILAMSN::usable(cache), caso.aceptada);
        EXPECT_EQ(cache.nentradas, caso.nentradas);
        EXPECT_EQ(std::string(cache.ruta), rutaamsn + "ana_hotmail_com/displaypic/cache/");
    }
}

TEST(Tratar, EndsWhenThereIsNoAmsnFolder)
{
    struct CASO {
        const char* nombre;
        std::vector<std::string> carpetas;
        std::vector<std::string> archivos;
        bool sincasa;
    };
    // Only the exact name .amsn in the home counts. A folder called amsn, without the dot, is not
    // taken here, although the archive test expects one to be found under Users/Bob.
    const CASO casos[] = {
        {"only . and ..", {}, {}, false},
        {"only notes.amsn", {}, {"notes.amsn"}, false},
        {"names that merely contain .amsn", {".amsn.old", "amsn", "Documents"}, {"x.amsn", ".amsnrc"}, false},
        {"a wrong case", {".AMSN", ".Amsn"}, {}, false},
        {"home folder missing", {}, {}, true},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        for (const std::string& carpeta : caso.carpetas)
            casa.carpeta(carpeta);
        for (const std::string& archivo : caso.archivos)
            casa.archivo(archivo, "x");
        // Accounts that would be found if the wrong folder were entered.
        for (const std::string& carpeta : caso.carpetas)
            casa.archivo(carpeta + "/ana_hotmail_com/displaypic/cache/1.dat", "1\nzed@hotmail.com\n");
        const apoyo::FINAL final = apoyo::enhijo([&] {
            // Changed inside the child, so the environment of the tests that follow is untouched.
            if (caso.sincasa)
                setenv("HOME", (casa.ruta + "/missing").c_str(), 1);
            SESION sesion;
            sesion.abre({SDLK_RETURN});
        });
        // Status 1, nothing on standard output, and the message without a line end. The comparison
        // is exact, so a change to the program's text has to be made here too.
        EXPECT_EQ(final, (apoyo::FINAL{true, 1, "", "No se encontro el direcotrio de amsn"}));
    }
}

TEST(Picker, WithNoAccountOnlySalirIsOffered)
{
    struct CASO {
        const char* nombre;
        std::vector<SDLKey> tecla;
        std::string traza;
    };
    // The trace names the key and the row it led to: with no account SALIR is row 0, so both
    // arrows give 0. Return on SALIR quits without a redraw and leaves the trace empty.
    const CASO casos[] = {
        {"return at once", {}, ""},
        {"up stays on salir", {SDLK_UP}, "UP0\n"},
        {"down stays on salir", {SDLK_DOWN}, "DOWN0\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        casa.carpeta(".amsn/plugins");
        // An account folder of another domain is offered only once it has a cache.
        casa.carpeta(".amsn/bob_yahoo_com/displaypic");
        casa.archivo(".amsn/profiles", "x");
        const apoyo::FINAL final = apoyo::enhijo([&] {
            SESION sesion;
            if (caso.tecla.empty()) {
                sesion.abre({SDLK_RETURN});
                return;
            }
            // Started before abre, which does not come back when SALIR is chosen. The thread waits
            // for the arrow's line, so Return is pressed after the move has been drawn.
            guion({{1, {SDLK_RETURN}}}).detach();
            sesion.abre(caso.tecla);
        });
        EXPECT_EQ(final, (apoyo::FINAL{true, 1, caso.traza, ""}));
    }
}

TEST(Picker, ReturnOnSalirEndsWithStatusOne)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", unaimagen);
    casa.cuenta("bob_hotmail_com", unaimagen);
    const apoyo::FINAL final = apoyo::enhijo([&] {
        SESION sesion;
        // Up from row 0 goes to SALIR (row 2); then Return there.
        guion({{1, {SDLK_RETURN}}}).detach();
        sesion.abre({SDLK_UP});
    });
    EXPECT_EQ(final, (apoyo::FINAL{true, 1, "UP2\n", ""}));
}

TEST(Picker, RefusesAnAccountWithoutCacheThenAcceptsTheNext)
{
    // Three ways for the first account to be unusable. The first two share the message that the
    // contact has no images; the unreadable one is reported with the system's reason and the path.
    enum class CACHE { vacia, sincarpeta, ilegible };
    struct CASO {
        const char* nombre;
        CACHE cache;
    };
    const CASO casos[] = {{"empty cache", CACHE::vacia},
                          {"no cache folder", CACHE::sincarpeta},
                          {"a cache that cannot be read", CACHE::ilegible}};
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        apoyo::CASAPRUEBA casa;
        const std::string cacheana = casa.ruta + "/.amsn/ana_hotmail_com/displaypic/cache";
        if (caso.cache == CACHE::vacia) {
            casa.cuenta("ana_hotmail_com", {});
        } else {
            casa.carpeta(".amsn/ana_hotmail_com/displaypic");
            // A link to itself cannot be listed, whoever runs the test.
            if (caso.cache == CACHE::ilegible) {
                ASSERT_EQ(symlink(cacheana.c_str(), cacheana.c_str()), 0);
            }
        }
        const std::string cachebob = casa.cuenta("bob_hotmail_es", unaimagen);
        SESION sesion;
        // In seconds, and tied to the 200 milliseconds checked below: raise or lower both
        // together.
        sesion.pausas.mensaje = 0.2f;
        apoyo::CAPTURA captura;
        // Taken on the steady clock, so that a change of the system time cannot spoil the measured
        // pause.
        const auto antes = std::chrono::steady_clock::now();
        // Return refuses row 0; Down moves to row 1, where Return, with Down still held, accepts it.
        TRATARAMSN& trata = sesion.abre({SDLK_RETURN, SDLK_DOWN, SDLK_RETURN});
        const auto espera = std::chrono::steady_clock::now() - antes;
        const std::string salida = captura.salida();
        EXPECT_EQ(captura.errores(), caso.cache == CACHE::ilegible
                                         ? "No se pudo leer la carpeta " + cacheana +
                                               ": Too many levels of symbolic links\n"
                                         : "Error!! El contacto ana@hotmail.com no tiene imágenes guardadas o caché\n")
            << "an unreadable cache is said as the terminal says it";
        // The list drawn again after the refusal, on row 0: nothing held moves it.
        EXPECT_EQ(salida, "0\nDOWN1\nEncontrados 4 archivos de los que son imagenes 1\n"
                          "Hay 4 archivos en los que buscar :-s\n");
        EXPECT_GE(espera, std::chrono::milliseconds(200)) << "the refusal is shown for the message's pause";
        EXPECT_EQ(trata.cuenta.direccion, "bob@hotmail.es");
        EXPECT_EQ(trata.cuenta.cache, cachebob + "/");
        // The count includes "." and "..": with the .dat and the picture of the single image that
        // makes 4, of which 1 is a picture.
        EXPECT_EQ(trata.nficheros, 4);
        EXPECT_EQ(trata.nimagenes, 1);
        EXPECT_EQ(trata.lista.contactos(), 1) << "the accepted account's index is loaded";
    }
}

TEST(Picker, RedrawsTheSameRowAfterARefusal)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", {});
    const std::string cachebob = casa.cuenta("bob_hotmail_com", unaimagen);
    SESION sesion;
    apoyo::CAPTURA captura;
    // A first redraw with no key held, so that the one after the refusal is its own.
    std::thread resto = guion({{1, {SDLK_RETURN}}, {2, {SDLK_DOWN}}, {3, {SDLK_RETURN}}});
    sesion.abre({}, 1);
    // A thread that is neither joined nor detached when it is destroyed ends the program. The join
    // cannot block here, since the picker returned because of the script's last key.
    resto.join();
    EXPECT_EQ(captura.salida(), "0\n0\nDOWN1\nEncontrados 4 archivos de los que son imagenes 1\n"
                                "Hay 4 archivos en los que buscar :-s\n");
    EXPECT_EQ(captura.errores(), "Error!! El contacto ana@hotmail.com no tiene imágenes guardadas o caché\n");
    EXPECT_EQ(sesion.trata->cuenta.direccion, "bob@hotmail.com");
    EXPECT_EQ(sesion.trata->cuenta.cache, cachebob + "/");
}

// In English the picker's title and its last row read so, each centred where
// the Spanish one is; the addresses are as they are.
TEST(Picker, DrawsItsCaptionsInTheLanguageOfMessages)
{
    apoyo::CASAPRUEBA casa;
    casa.cuenta("ana_hotmail_com", unaimagen);
    const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
    SESION sesion;
    // The screen before the picker draws on it. The expected picture is built on a copy, so
    // whatever was already there is part of both.
    SDL_Surface* antes = copiapantalla(sesion.screen);
    apoyo::CAPTURA captura;
    std::thread resto = guion({{1, {SDLK_RETURN}}});
    sesion.abre({}, 1);
    resto.join();
    EXPECT_EQ(captura.salida().substr(0, 2), "0\n") << "the list drawn once, on row 0";
    const auto ancho = [&](const char* texto) {
        int w = 0, h = 0;
        TTF_SizeUTF8(sesion.fuente, texto, &w, &h);
        return w;
    };
    // Gives the x at which the English text has the same middle as the Spanish one drawn at x. If
    // they were 200 and 150 pixels wide, x = 198 would become 198 + 50 / 2 = 223. A wider English
    // text moves to the left instead.
    const auto centrada = [&](const char* espanol, const char* ingles, int x) {
        return x + (ancho(espanol) - ancho(ingles)) / 2;
    };
    SDL_Surface* esperada = copiapantalla(antes);
    COLOR color;
    color = "ROJO";
    pegatexto(esperada, sesion.fuente, "SELECT A HOTMAIL ACCOUNT", color.color,
              centrada("SELECCIONA UNA CUENTA DE HOTMAIL", "SELECT A HOTMAIL ACCOUNT", 300 - 102), 2);
    color = "VERDE";
    // The x is 300 less 3 pixels for each of the 15 characters of the address, 255; SALIR, with 5
    // characters, starts at 285 in the same way. Rows are 10 pixels apart, so the one after row 0
    // at y = 20 is at 30.
    pegatexto(esperada, sesion.fuente, "ana@hotmail.com", color.color, 300 - 3 * 15, 20);
    color = "ROSA";
    pegatexto(esperada, sesion.fuente, "QUIT", color.color, centrada("SALIR", "QUIT", 300 - 15), 30);
    // The whole surface is compared, not just the captions. The account has already been accepted
    // by now, so this also requires that accepting it leaves the list on the screen as it was
    // drawn.
    EXPECT_TRUE(apoyo::mismospixeles(sesion.screen, esperada));
    // copiapantalla hands over a new surface, so both copies are freed here.
    SDL_FreeSurface(esperada);
    SDL_FreeSurface(antes);
}

TEST(Picker, ReturnWithDownHeldReturnsTheAcceptedAccount)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("#x", "x"); // sorts before "." in the home listing
    const std::string cache =
        casa.cuenta("-ana_hotmail_com", {{"zed@hotmail.com"}, {"amy@hotmail.com", "", true, false}});
    // In byte order "+" (0x2B) comes before "-" (0x2D) and "-" before "b", so the rows are +al,
    // -ana and bob, whatever the order in which the folders are made here.
    casa.cuenta("+al_hotmail_com", unaimagen); // row 0
    casa.cuenta("bob_hotmail_com", unaimagen);
    SESION sesion;
    apoyo::CAPTURA captura;
    // Down moves to row 1; Return, pressed while Down is held, is tried first.
    TRATARAMSN& trata = sesion.abre({SDLK_DOWN, SDLK_RETURN});
    EXPECT_EQ(captura.salida(), "DOWN1\nEncontrados 5 archivos de los que son imagenes 1\n"
                                "Hay 5 archivos en los que buscar :-s\n");
    EXPECT_EQ(captura.errores(), "");
    EXPECT_EQ(trata.cuenta.direccion, "-ana@hotmail.com");
    EXPECT_EQ(trata.cuenta.cache, cache + "/");
    // Two .dat files, one picture, "." and "..": amy's image has no picture, so nimagenes stays at
    // 1.
    EXPECT_EQ(trata.nficheros, 5);
    EXPECT_EQ(trata.nimagenes, 1);
}

TEST(Nombrecont, GivesTheCurrentContactsAddress)
{
    CONTACTOACTUAL actual;

    struct CASO {
        const char* contacto; // null: no current contact
        bool conbuffer;
        int modo;
        const char* enbuffer; // what the buffer holds afterwards
        const char* errores;
    };
    const CASO casos[] = {
        {"ana@hotmail.com", false, 0, "sin tocar", ""},
        {"ana@hotmail.com", true, 0, "ana@hotmail.com", ""},
        {"ana@hotmail.com", true, 1, "ana", ""},
        {"ana@hotmail.com", true, 2, "sin tocar", ""},
        {"ana@b@hotmail.com", true, 1, "ana", ""},
        {"sinarroba", true, 1, "sinarroba", ""},
        {"@hotmail.com", true, 1, "", ""},
        {"", true, 0, "", ""},
        {nullptr, false, 0, "sin tocar", ""},
        {nullptr, true, 0, "sin tocar", "contacto actual es nulo :-s\n"},
        {nullptr, true, 1, "sin tocar", ""},
        {nullptr, false, 1, "sin tocar", ""},
        {nullptr, true, 2, "sin tocar", ""},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(std::string(caso.contacto ? caso.contacto : "(null)") + (caso.conbuffer ? " buffer" : " null") +
                     " modo " + std::to_string(caso.modo));
        // The unique_ptr owns the node and contactoac merely points at it, so the pointer is set
        // again for each case before it is used.
        std::unique_ptr<CNodo> nodo(caso.contacto ? new CNodo(caso.contacto, apoyo::imagen(3)) : nullptr);
        actual.contactoac = nodo.get();
        // A known text in the buffer makes "not written" different from "written as empty", which
        // is what the "@hotmail.com" case in mode 1 expects.
        char destino[255] = "sin tocar";
        apoyo::CAPTURA captura;
        const CCadena resultado = caso.conbuffer ? actual.nombrecont(destino, caso.modo) : actual.nombrecont(nullptr, caso.modo);
        EXPECT_EQ(captura.errores(), caso.errores);
        EXPECT_EQ(captura.salida(), "");
        const std::string esperado = caso.contacto ? caso.contacto : "";
        EXPECT_EQ(std::string(resultado.texto), esperado);
        EXPECT_EQ(resultado.longitud, esperado.size());
        EXPECT_STREQ(destino, caso.enbuffer);
        // Asking for the name must not change which contact is the current one.
        EXPECT_EQ(actual.contactoac, nodo.get());
    }
}
