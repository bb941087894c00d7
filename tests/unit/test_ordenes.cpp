/*
 * Checks how the command line is read and answered, and how aMSN's profile folders are recognised
 * on a disk or in a copy of one. Most tests walk a table of cases, naming each case in its
 * failures. The command line is tried in two ways: ORDENES::interpreta() called in this process,
 * and the built program run by responde() in a child without a display, whose exit status, outputs
 * and time are compared. The language tests join both, since the child inherits the variables set
 * here and has to print the same texts that ORDENES gives in this process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "amsn/perfil/LUGARES.h"
#include "amsn/perfil/buscaamsn.h"
#include "app/ORDENES.h"
#include "apoyo.h"

namespace fs = std::filesystem;

TEST(Ordenes, ReadsTheCommandLine)
{
    using ACCION = ORDENES::ACCION;
    // What had been read before an error stays in the result: "a" "b" is an error, yet concarpeta
    // is true and carpeta is "a". The rows therefore state every field for the errors as well.
    struct CASO {
        std::vector<const char*> argumentos; // after the program's name
        ACCION accion;
        bool concarpeta;
        std::string carpeta, error;
        std::vector<std::string> cuentas = {};
    };
    // An empty argument still counts as a folder given. After "--" everything is a folder, even
    // "--" itself, while "-" alone is an unknown option. "--cuenta" takes whatever follows as its
    // address, "--help" included, and a repeated address is kept once: a@x, b@y, a@x gives a@x,
    // b@y. It may come before "-e", so whether it lacks "--exportar" can only be known once the
    // whole line is read.
    const CASO casos[] = {
        {{}, ACCION::abre, false, "", ""},
        {{"/media/disco/Documents and Settings/ana"}, ACCION::abre, true, "/media/disco/Documents and Settings/ana", ""},
        {{"relativa"}, ACCION::abre, true, "relativa", ""},
        {{""}, ACCION::abre, true, "", ""},
        {{"--help"}, ACCION::ayuda, false, "", ""},
        {{"-h"}, ACCION::ayuda, false, "", ""},
        {{"--version"}, ACCION::version, false, "", ""},
        {{"--", "-carpeta-rara"}, ACCION::abre, true, "-carpeta-rara", ""},
        {{"--", "--help"}, ACCION::abre, true, "--help", ""},
        {{"--", "--", }, ACCION::abre, true, "--", ""},
        {{"--Help"}, ACCION::error, false, "", "retratero: opción desconocida: --Help"},
        {{"-"}, ACCION::error, false, "", "retratero: opción desconocida: -"},
        {{"--versión"}, ACCION::error, false, "", "retratero: opción desconocida: --versión"},
        {{"a", "b"}, ACCION::error, true, "a", "retratero: sobra un argumento, solo se admite una CARPETA: b"},
        {{"a", "--", "b"}, ACCION::error, true, "a", "retratero: sobra un argumento, solo se admite una CARPETA: b"},
        {{"--exportar"}, ACCION::exporta, false, "", ""},
        {{"/x", "-e"}, ACCION::exporta, true, "/x", ""},
        {{"--cuenta", "a@x", "-e", "--cuenta=b@y", "--cuenta", "a@x"}, ACCION::exporta, false, "", "", {"a@x", "b@y"}},
        {{"-e", "--cuenta", "--help"}, ACCION::exporta, false, "", "", {"--help"}},
        {{"-e", "--", "--cuenta"}, ACCION::exporta, true, "--cuenta", ""},
        {{"--cuenta", "a@x"}, ACCION::error, false, "", "retratero: --cuenta solo vale con --exportar", {"a@x"}},
        {{"-e", "--cuenta"}, ACCION::error, false, "", "retratero: falta la dirección de --cuenta"},
        {{"-e", "--cuenta="}, ACCION::error, false, "", "retratero: falta la dirección de --cuenta"},
        {{"-e", "a", "b"}, ACCION::error, true, "a", "retratero: sobra un argumento, solo se admite una CARPETA: b"},
        {{"-e", "--exportarx"}, ACCION::error, false, "", "retratero: opción desconocida: --exportarx"},
        {{"-E"}, ACCION::error, false, "", "retratero: opción desconocida: -E"},
    };
    for (const CASO& caso : casos) {
        // No null pointer closes this argv, unlike the one in responde(), so interpreta() has to
        // keep to the count it is given.
        std::vector<const char*> argv = {"retratero"};
        argv.insert(argv.end(), caso.argumentos.begin(), caso.argumentos.end());
        const ORDENES ordenes = ORDENES::interpreta(static_cast<int>(argv.size()), argv.data());
        std::string nombre;
        for (const char* a : caso.argumentos)
            nombre += std::string(" [") + a + "]";
        EXPECT_EQ(ordenes.accion, caso.accion) << nombre;
        EXPECT_EQ(ordenes.concarpeta, caso.concarpeta) << nombre;
        EXPECT_EQ(ordenes.carpeta, caso.carpeta) << nombre;
        EXPECT_EQ(ordenes.error, caso.error) << nombre;
        EXPECT_EQ(ordenes.cuentas, caso.cuentas) << nombre;
    }
}

TEST(Buscaamsn, FindsTheAmsnFolderOfACopy)
{
    struct CASO {
        const char* nombre;
        std::vector<std::string> carpetas; // below CARPETA
        std::vector<std::pair<std::string, std::string>> archivos;
        // An empty text here means CARPETA itself, so "none" needs a mark of its own; buscaamsn()
        // answers "none" with an empty text.
        std::string hallada;               // below CARPETA; "-" for none
    };
    const std::string cabecera = "amsn_profiles_version 1\nana@hotmail.com 0\n";
    // A folder is known by a profiles file with aMSN's header, by an account folder inside it or
    // by one of the usual names below it. Names must be of the right kind: a file called amsn is
    // passed over and x_hotmail_com.txt is no account. The search goes only downwards, so an
    // account or cache folder given as CARPETA finds nothing.
    const CASO casos[] = {
        {"CARPETA with a profiles file", {}, {{"profiles", cabecera}}, ""},
        {"CARPETA with only an account", {"ana_live_com/displaypic/cache"}, {}, ""},
        {"CARPETA with a hotmail account folder", {"ana_hotmail_com"}, {}, ""},
        {"a home with .amsn", {".amsn/ana_hotmail_com"}, {}, "/.amsn"},
        {"a Windows user folder", {"amsn/ana_hotmail_com", "Mis documentos"}, {}, "/amsn"},
        {"a macOS home", {"Library/Application Support/amsn"}, {}, "/Library/Application Support/amsn"},
        {"aMSN's fallback", {"amsn_config"}, {}, "/amsn_config"},
        {"two of them: the first in order", {"amsn", ".amsn", "amsn_config"}, {}, "/.amsn"},
        {"amsn a file, amsn_config a folder", {"amsn_config"}, {{"amsn", "x"}}, "/amsn_config"},
        {"a profiles file that is not aMSN's", {}, {{"profiles", "otra cosa\n"}}, "-"},
        {"nothing of aMSN", {"Documentos", "plugins"}, {{"x_hotmail_com.txt", ""}}, "-"},
        {"an account folder given", {"displaypic/cache"}, {}, "-"},
        {"a cache folder given", {"ana@hotmail.com"}, {{"1.dat", "1\nana@hotmail.com\n"}}, "-"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A new house for each case, so that no folder of an earlier one can be found; the spaces
        // in the path are tried along the way.
        apoyo::CASAPRUEBA casa;
        const std::string carpeta = casa.ruta + "/copia de ana";
        fs::create_directories(carpeta);
        for (const std::string& c : caso.carpetas)
            casa.carpeta("copia de ana/" + c);
        for (const auto& [nombre, contenido] : caso.archivos)
            casa.archivo("copia de ana/" + nombre, contenido);
        EXPECT_EQ(buscaamsn(carpeta), caso.hallada == "-" ? "" : carpeta + caso.hallada);
    }

    apoyo::CASAPRUEBA casa;
    casa.archivo("un archivo", "x");
    casa.carpeta("real/.amsn");
    ASSERT_EQ(symlink((casa.ruta + "/real").c_str(), (casa.ruta + "/enlace").c_str()), 0);
    EXPECT_EQ(buscaamsn(casa.ruta + "/no existe"), "");
    EXPECT_EQ(buscaamsn(casa.ruta + "/un archivo"), "");
    // The answer keeps the path as it was given, through enlace, and does not turn it into the one
    // under real.
    EXPECT_EQ(buscaamsn(casa.ruta + "/enlace"), casa.ruta + "/enlace/.amsn") << "links are followed";
    // A single name of 5000 characters makes the system calls fail with an error other than "not
    // found"; that too must end in an empty answer and not in an exception.
    EXPECT_EQ(buscaamsn(casa.ruta + "/" + std::string(5000, 'x')), "") << "a path too long for the system";
}

namespace {

struct RESPUESTA {
    apoyo::FINAL final;
    double segundos;
};

// The built program with these arguments, with no display at all.
RESPUESTA responde(const std::vector<const char*>& argumentos)
{
    const auto inicio = std::chrono::steady_clock::now();
    // The variables are removed inside the child, so this process keeps its own. SDL_VIDEODRIVER
    // goes too, because it could choose a driver that needs no display.
    const apoyo::FINAL final = apoyo::enhijo([&] {
        std::vector<const char*> argv = {"retratero"};
        argv.insert(argv.end(), argumentos.begin(), argumentos.end());
        // execv() finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        unsetenv("DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        execv(RETRATERO_EXE, const_cast<char* const*>(argv.data()));
        // Reached only if execv() fails. No case expects status 4, so a program that could not be
        // run shows up as a mismatch, and _exit() skips the exit handlers and buffers copied from
        // the test process.
        _exit(4);
    });
    return {final, std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count()};
}

} // namespace

TEST(Ordenes, AnswersBeforeAnythingStarts)
{
    // uso() comes without its final line break, which the program adds when it prints it; ayuda()
    // already carries its own.
    const std::string uso = std::string(ORDENES::uso()) + "\n";
    struct CASO {
        std::vector<const char*> argumentos;
        int estado;
        std::string salida, errores;
    };
    // Status 0 goes with an answer on the standard output, 2 with wrong use and 1 with a missing
    // display, these two on the error output alone.
    const CASO casos[] = {
        {{"--version"}, 0, "RETRATERO V 0.5 Alpha\n", ""},
        {{"--help"}, 0, ORDENES::ayuda(), ""},
        {{"-h"}, 0, ORDENES::ayuda(), ""},
        {{"-x"}, 2, "", "retratero: opción desconocida: -x\n" + uso},
        {{"a", "b"}, 2, "", "retratero: sobra un argumento, solo se admite una CARPETA: b\n" + uso},
        // Past the options, on to the display check, which ends it without a display.
        {{"--", "-carpeta-rara"}, 1, "",
         "RETRATERO necesita una pantalla gráfica (X11): la variable DISPLAY no está definida.\n"},
    };
    for (const CASO& caso : casos) {
        const RESPUESTA respuesta = responde(caso.argumentos);
        const std::string nombre = caso.argumentos[0];
        EXPECT_TRUE(respuesta.final.salio) << nombre;
        EXPECT_EQ(respuesta.final.estado, caso.estado) << nombre;
        EXPECT_EQ(respuesta.final.salida, caso.salida) << nombre;
        EXPECT_EQ(respuesta.final.errores, caso.errores) << nombre;
        // The time covers starting the child as well; the limit is what would notice slow start-up
        // work done before the answer.
        EXPECT_LT(respuesta.segundos, 0.2) << nombre;
    }
    const std::string ayuda = ORDENES::ayuda();
    for (const char* dice : {"retratero [CARPETA]", "saves amsn", "Intro", "\"Salir\" termina"})
        EXPECT_NE(ayuda.find(dice), std::string::npos) << dice;
}

// The language of messages decides which texts the program says: Spanish, as
// it always said them, under C and POSIX (which ignore LANGUAGE) and in a
// language without a catalog; English where the environment asks for it. The
// program says what the catalog gives this process under the same variables.
TEST(Ordenes, SpeaksTheLanguageOfItsMessagesLocale)
{
    // Copied into strings before the first IDIOMA changes the language; the Spanish cases are
    // compared with these.
    const std::string ayuda = ORDENES::ayuda(), uso = ORDENES::uso();
    struct CASO {
        std::map<std::string, std::string> variables;
        bool ingles;
    };
    // LC_ALL wins over LC_MESSAGES, and this over LANG. LANGUAGE counts only if the locale so
    // chosen is not C or POSIX; C.UTF-8 is not taken for plain C, so there "en" gives English. The
    // first language in its list that the program speaks decides: "es:en" stays in Spanish and
    // does not go on to English for lack of a Spanish catalog.
    const CASO casos[] = {
        {{{"LANG", "C"}}, false},
        {{{"LC_ALL", "POSIX"}}, false},
        {{}, false},
        {{{"LANG", "C"}, {"LANGUAGE", "en"}}, false},
        {{{"LC_ALL", "POSIX"}, {"LANGUAGE", "en"}}, false},
        {{{"LANG", "es_ES.UTF-8"}}, false},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "C"}}, false},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, false},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "es"}}, false},
        {{{"LANG", "es_ES.UTF-8"}, {"LANGUAGE", "es:en"}}, false},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "es_ES:en"}}, false},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, true},
        {{{"LANG", "en_US.UTF-8"}}, true},
        {{{"LC_ALL", "en_US.UTF-8"}}, true},
        {{{"LC_MESSAGES", "en_US.UTF-8"}}, true},
        {{{"LANG", "es_ES.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, true},
        {{{"LANG", "es_ES.UTF-8"}, {"LANGUAGE", "en"}}, true},
    };
    for (const CASO& caso : casos) {
        std::string nombre;
        for (const auto& [variable, valor] : caso.variables)
            nombre += variable + "=" + valor + " ";
        SCOPED_TRACE(nombre);
        // It has to live until the end of the turn: the texts asked of ORDENES below and the
        // environment that the children inherit both depend on it.
        const apoyo::IDIOMA idioma(caso.variables);
        if (caso.ingles) {
            EXPECT_NE(ORDENES::ayuda(), ayuda);
            // rfind() from position 0 can only match at the start, so this asks whether the help
            // begins with that line.
            EXPECT_EQ(std::string(ORDENES::ayuda()).rfind("Usage: retratero [FOLDER]\n", 0), 0u) << ORDENES::ayuda();
        } else {
            EXPECT_EQ(ORDENES::ayuda(), ayuda);
        }
        const RESPUESTA respuesta = responde({"--help"});
        EXPECT_EQ(respuesta.final, (apoyo::FINAL{true, 0, ORDENES::ayuda(), ""}));
        const RESPUESTA mal = responde({"-x"});
        const std::string desconocida =
            caso.ingles ? "retratero: unknown option: -x\n" : "retratero: opción desconocida: -x\n";
        EXPECT_EQ(mal.final, (apoyo::FINAL{true, 2, "", desconocida + ORDENES::uso() + "\n"}));
        // Holds both ways: the usage must equal the Spanish one in the Spanish cases and differ
        // from it in the English ones.
        EXPECT_EQ(ORDENES::uso() == uso, !caso.ingles);
    }
}

// Wrong use in English: each message with what it names, then the usage.
TEST(Ordenes, SaysWrongUseInEnglish)
{
    const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
    // Written out in full instead of taken from uso(), so that the English wording itself is
    // checked and not just that two calls agree.
    const std::string uso = "Usage: retratero [FOLDER]\n"
                            "       retratero --exportar [--cuenta ADDRESS]... [FOLDER]\n";
    EXPECT_EQ(std::string(ORDENES::uso()) + "\n", uso);
    const std::pair<std::vector<const char*>, std::string> casos[] = {
        {{"--Help"}, "retratero: unknown option: --Help\n"},
        {{"a", "b"}, "retratero: one argument too many, only one FOLDER is taken: b\n"},
        {{"-e", "--cuenta"}, "retratero: --cuenta needs an address\n"},
        {{"--cuenta", "a@x"}, "retratero: --cuenta only goes with --exportar\n"},
    };
    for (const auto& [argumentos, error] : casos) {
        EXPECT_EQ(responde(argumentos).final, (apoyo::FINAL{true, 2, "", error + uso})) << argumentos[0];
        std::vector<const char*> argv = {"retratero"};
        argv.insert(argv.end(), argumentos.begin(), argumentos.end());
        // The same message must come from interpreta() in this process, without the line break
        // that the program adds.
        EXPECT_EQ(ORDENES::interpreta(static_cast<int>(argv.size()), argv.data()).error + "\n", error)
            << argumentos[0];
    }
    const std::string ayuda = ORDENES::ayuda();
    // "(mis imágenes)" stays in Spanish in the English help, as it is part of a folder's name in
    // the save tree.
    for (const char* dice : {"retratero [FOLDER]", "saves amsn", "Return", "\"Quit\" ends", "(mis imágenes)"})
        EXPECT_NE(ayuda.find(dice), std::string::npos) << dice;
    // Past the options, on to the display check.
    EXPECT_EQ(responde({"--", "-carpeta-rara"}).final,
              (apoyo::FINAL{true, 1, "", "RETRATERO needs a graphical display (X11): the DISPLAY variable is not set.\n"}));
}

// The places each system kept a profile in, below a disk's root or a
// backup's, and one folder down: found from any path inside them.
TEST(Lugares, FindTheProfileFolderAPathLiesIn)
{
    // Each row pairs a path, relative to the disk's root, with the profile folder and the user's
    // name. Doubled slashes and "." are dropped from the answer, but ".." finds nothing. Letter
    // case does not matter for the match and is kept in the answer. One folder above the known
    // place is allowed, as in disco/home/luz, but two, as in a/b/home/luz, are not. Each place
    // goes with its own name: amsn without the dot is not accepted under home.
    const std::pair<const char*, std::optional<LUGARES::HALLADO>> casos[] = {
        {"home/ana/.amsn", LUGARES::HALLADO{"home/ana/.amsn", "ana"}},
        {"home/ana/.amsn/a_hotmail_com/displaypic/cache/1.png", LUGARES::HALLADO{"home/ana/.amsn", "ana"}},
        {"root/.amsn/profiles", LUGARES::HALLADO{"root/.amsn", "root"}},
        {"Users/Ana/amsn/x", LUGARES::HALLADO{"Users/Ana/amsn", "Ana"}},
        {"Documents and Settings/Ana/amsn", LUGARES::HALLADO{"Documents and Settings/Ana/amsn", "Ana"}},
        {"DOCUMENTS AND SETTINGS/Ana/AMSN/p", LUGARES::HALLADO{"DOCUMENTS AND SETTINGS/Ana/AMSN", "Ana"}},
        {"Users/ana/Library/Application Support/amsn/p",
         LUGARES::HALLADO{"Users/ana/Library/Application Support/amsn", "ana"}},
        {"disco/home/luz/.amsn/p", LUGARES::HALLADO{"disco/home/luz/.amsn", "luz"}},
        {"home//ana/.amsn/p", LUGARES::HALLADO{"home/ana/.amsn", "ana"}},
        {"./home/ana/./.amsn/p", LUGARES::HALLADO{"home/ana/.amsn", "ana"}},
        {"a/b/home/luz/.amsn/p", std::nullopt},
        {"home/ana/amsn/p", std::nullopt},
        {"home/../.amsn/p", std::nullopt},
        {"home/ana", std::nullopt},
        {"Users/ana/Library/amsn", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing the optionals checks both things at once: an empty one equals only another empty
    // one, and a found one must match in folder and user.
    for (const auto& [ruta, hallado] : casos)
        EXPECT_EQ(LUGARES::perfilde(ruta), hallado) << ruta;
    EXPECT_EQ(LUGARES::descritos(), "home/*/.amsn, root/.amsn, Users/*/amsn, Documents and Settings/*/amsn, "
                                    "Users/*/Library/Application Support/amsn");
}
