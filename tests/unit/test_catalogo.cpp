// The front ends' catalog: which language the environment gives messages,
// where the compiled catalogs are found, and the helpers over gettext.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apoyo.h"
#include "catalogo/CATALOGO.h"
#include "catalogo/idioma.h"
#include "util/DIRECTORIOS.h"

namespace fs = std::filesystem;

// Messages alone take the environment's locale: LC_CTYPE, LC_COLLATE and
// LC_NUMERIC stay C, which case folding, sorting and numbers rely on.
TEST(Catalogo, OnlyMessagesLeaveC)
{
    // Each row pairs the variables to set with the name LC_MESSAGES must then have. LC_ALL asks
    // for every category at once, so the first row is the one that shows the others being held
    // back; the third shows LC_MESSAGES winning over LANG.
    const std::pair<std::map<std::string, std::string>, std::string> casos[] = {
        {{{"LC_ALL", "es_ES.UTF-8"}}, "es_ES.UTF-8"},
        {{{"LANG", "en_US.UTF-8"}}, "en_US.UTF-8"},
        {{{"LANG", "es_ES.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "en_US.UTF-8"},
        {{{"LANG", "C"}}, "C"},
    };
    for (const auto& [variables, mensajes] : casos) {
        SCOPED_TRACE(mensajes);
        const apoyo::IDIOMA idioma(variables);
        // setlocale changes the whole process, so the catalog is opened in a child and the tests
        // that follow keep their own locale. The variables are set before it starts, for the child
        // to find them.
        const apoyo::FINAL final = apoyo::enhijo([] {
            abrecatalogo();
            // A null locale only asks for the current name and changes nothing. LC_MESSAGES goes
            // first because the expected text has its name on the first line and C on the other
            // four.
            for (int categoria : {LC_MESSAGES, LC_CTYPE, LC_COLLATE, LC_NUMERIC, LC_TIME})
                printf("%s\n", setlocale(categoria, nullptr));
        });
        // The whole result is compared, so a word on the error output fails too. For
        // LANG=en_US.UTF-8 the child must print "en_US.UTF-8", then C four times.
        EXPECT_EQ(final, (apoyo::FINAL{true, 0, mensajes + "\nC\nC\nC\nC\n", ""}));
    }
}

// The program finds its catalogs from where it is: beside it in a build tree,
// else where an install of it puts them, relative to it, so that a staged or
// moved tree runs in its own language. A folder beside it without the
// language is looked in alone.
TEST(Catalogo, TheProgramFindsItsCatalogsFromWhereItIs)
{
    apoyo::CASAPRUEBA casa;
    // The catalog the build left beside the program is the one copied into the trees below;
    // without it the English cases could not tell anything, so the test stops here.
    const fs::path catalogo = fs::path(RETRATERO_EXE).parent_path() / "locale/en/LC_MESSAGES/retratero.mo";
    ASSERT_TRUE(fs::is_regular_file(catalogo)) << catalogo;
    const fs::path instalado = fs::path(casa.ruta) / "prefijo";
    // `ingles` decides two things that must agree: whether the catalog is put in the tree, and
    // which language the program is expected to answer in.
    struct CASO {
        const char* nombre;
        fs::path programa, catalogos;
        bool ingles; // the English catalog is there
    };
    // Both install macros must be relative paths: joining an absolute one with / would drop
    // `instalado` and lead out of the test's home.
    const CASO casos[] = {
        {"a build tree", casa.ruta + "/build/retratero", casa.ruta + "/build/locale", true},
        {"an install", instalado / RETRATERO_LIBEXECDIR / "retratero/retratero",
         instalado / RETRATERO_DATADIR / "locale", true},
        {"a build tree without English", casa.ruta + "/otro/retratero", casa.ruta + "/otro/locale", false},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::create_directories(caso.programa.parent_path());
        // copy_file throws when the target exists, so each case needs a program path of its own.
        fs::copy_file(RETRATERO_EXE, caso.programa);
        // Made even when English is missing: the last case needs a locale folder that is there but
        // lacks the language, which is not the same as having no folder.
        fs::create_directories(caso.catalogos);
        if (caso.ingles) {
            fs::create_directories(caso.catalogos / "en/LC_MESSAGES");
            fs::copy_file(catalogo, caso.catalogos / "en/LC_MESSAGES/retratero.mo");
        }
        // All three cases ask for English, so a different answer can only come from the catalogs
        // each copy finds.
        const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
        const apoyo::FINAL final = apoyo::enhijo([&] {
            // An unknown option makes the program complain and end with 2, which is enough to see
            // its language. execl returns only when it fails, and the 4 after it keeps that apart
            // from the program's own 2. The closing null is cast because a variadic call needs a
            // real pointer there.
            execl(caso.programa.c_str(), "retratero", "-x", static_cast<char*>(nullptr));
            _exit(4);
        });
        EXPECT_EQ(final.estado, 2);
        // The Spanish text is the one written in the code, which gettext gives back when it finds
        // no translation.
        const char* dice = caso.ingles ? "retratero: unknown option: -x\n" : "retratero: opción desconocida: -x\n";
        // rfind from position 0 can match only at the start, so this asks for the first line and
        // leaves whatever follows it free.
        EXPECT_EQ(final.errores.rfind(dice, 0), 0u) << final.errores;
    }
}

TEST(Catalogo, ComposeWritesWhatPrintfWould)
{
    // Long enough that a result cut to a buffer of a few kilobytes would differ.
    const std::string larga(5000, 'x');
    EXPECT_EQ(compone("%s: %d de %d", "ana@x", 3, 7), "ana@x: 3 de 7");
    EXPECT_EQ(compone("%s", larga.c_str()), larga) << "no bound of its own";
    EXPECT_EQ(compone("%s", ""), "");
    // With no arguments the text is still read as a format, so a literal percent sign has to be
    // doubled.
    EXPECT_EQ(compone("100%%"), "100%");
    EXPECT_EQ(compone("%s", "ñ\xc3\x89"), "ñ\xc3\x89") << "bytes as given";
}

// Under C, plural() picks as today's code did by n == 1; in English, as the
// catalog says, and a text it lacks the same way.
TEST(Catalogo, PluralCountsAsTheLanguageDoes)
{
    // The words expected here are those under C; zero takes the plural, as any number but 1 does.
    const std::pair<unsigned long, const char*> casos[] = {{0, "%d contactos"}, {1, "%d contacto"}, {2, "%d contactos"}};
    for (const auto& [n, esperado] : casos) {
        EXPECT_STREQ(plural("%d contacto", "%d contactos", n), esperado) << n;
        // Lasts until the end of this pass, so the check above it runs without English in the
        // second and third passes too.
        const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
        EXPECT_STREQ(plural("uno", "varios", n), n == 1 ? "uno" : "varios") << n;
    }
}

// Every report of the model, worded: under C byte for byte as the program has
// always said it, and in English once the catalog is open. A report added
// without its words fails here.
TEST(Catalogo, EveryReportOfTheModelHasItsLineInBothLanguages)
{
    using QUE = SUCESO::QUE;
    struct CASO {
        SUCESO suceso;
        std::string c, ingles;
    };
    // After the kind and its subject come an errno, an expat error code, a number (a limit,
    // seconds, a line or a size), the entry inside a backup and a reason already in words.
    // `sinnombres` and `copiailegible` have two rows each because their reason may come from an
    // errno or from the library that was reading. `sincwd` ends without a newline in both
    // languages.
    const CASO casos[] = {
        {{QUE::perfilesilegible, "/p/profiles", noesregular}, "No se pudo leer /p/profiles: Not a regular file\n",
         "Could not read /p/profiles: Not a regular file\n"},
        {{QUE::demasiadascuentas, "c101", 0, 0, 100}, "Hay mas de 100 cuentas, se ignora: c101\n",
         "More than 100 accounts, left out: c101\n"},
        {{QUE::cuentalarga, "cccc"}, "Nombre de cuenta demasiado largo, se ignora: cccc\n",
         "Account name too long, left out: cccc\n"},
        {{QUE::sinimagenes, "a@x"}, "Error!! El contacto a@x no tiene imágenes guardadas o caché\n",
         "Error: the account a@x has no saved pictures and no cache\n"},
        {{QUE::rutalarga, "/l"}, "Ruta demasiado larga, no se usa: /l\n", "Path too long, not used: /l\n"},
        {{QUE::casalarga, "/h"}, "La carpeta personal es demasiado larga: /h\n",
         "The home folder's path is too long: /h\n"},
        {{QUE::sincwd}, "No se puedo obtener el directorio principal tomaremos \"/\"",
         "Could not tell the working folder; using \"/\""},
        {{QUE::carpetailegible, "/c", EACCES}, "No se pudo leer la carpeta /c: Permission denied\n",
         "Could not read the folder /c: Permission denied\n"},
        {{QUE::falloabrir, "/c/1.dat"}, "Fallo al abrir /c/1.dat\n", "Could not open /c/1.dat\n"},
        {{QUE::sinorigen, "/c/1.png"}, "No se pudo abrir el origen: /c/1.png\n", "Could not open the source: /c/1.png\n"},
        {{QUE::noesnormal, "/c/1.png"}, "No es un archivo normal: /c/1.png\n", "Not a regular file: /c/1.png\n"},
        {{QUE::demasiado, "/c/1.png"}, "Demasiado grande: /c/1.png\n", "Too large: /c/1.png\n"},
        {{QUE::sindatos, "/c/1.png", 0, 0, 30}, "Sin datos durante 30 s: /c/1.png\n", "No data for 30 s: /c/1.png\n"},
        {{QUE::errorlectura}, "Error al leer el origen.\n", "Error reading the source.\n"},
        {{QUE::sindestino, "/s", ENOSPC}, "No se pudo crear el destino: /s: No space left on device\n",
         "Could not create the destination: /s: No space left on device\n"},
        {{QUE::errorescritura}, "Error al escribir el destino.\n", "Error writing the destination.\n"},
        {{QUE::noseescribe, "/s/a_0.png", EFBIG}, "No se pudo escribir /s/a_0.png: File too large\n",
         "Could not write /s/a_0.png: File too large\n"},
        {{QUE::noseborra, "/s/a/.t", EIO}, "No se pudo borrar /s/a/.t: Input/output error\n",
         "Could not remove /s/a/.t: Input/output error\n"},
        {{QUE::noescarpeta, "/s/a"}, "No es una carpeta normal: /s/a\n", "Not a regular folder: /s/a\n"},
        {{QUE::esperando, "/s/"}, "Esperando a que termine otra copia en /s/\n",
         "Waiting for another copy into /s/ to finish\n"},
        {{QUE::nobloquea, "/s/", ENOLCK}, "No se pudo bloquear /s/: No locks available\n",
         "Could not lock /s/: No locks available\n"},
        {{QUE::noasegura, "/s/"}, "No se pudieron asegurar las copias en el disco: /s/\n",
         "Could not make sure the copies are on the disk: /s/\n"},
        {{QUE::sinnombres, "/a/abook.xml", 0, XML_ERROR_SYNTAX, 3},
         "No se pudieron leer los nombres de /a/abook.xml: syntax error, línea 3\n",
         "Could not read the names in /a/abook.xml: syntax error, line 3\n"},
        {{QUE::sinnombres, "/a/abook.xml", EFBIG}, "No se pudieron leer los nombres de /a/abook.xml: File too large\n",
         "Could not read the names in /a/abook.xml: File too large\n"},
        {{QUE::albumfallido, "/s/a.html", EACCES}, "No se pudo escribir el álbum: /s/a.html: Permission denied\n",
         "Could not write the album: /s/a.html: Permission denied\n"},
        {{QUE::copiaenlace, "/b.tar", 0, 0, 0, "home/a/.amsn/x.png"}, "No se copia de /b.tar: home/a/.amsn/x.png: es un enlace\n",
         "Not copied from /b.tar: home/a/.amsn/x.png: it is a link\n"},
        {{QUE::copiaespecial, "/b.tar", 0, 0, 0, "home/a/.amsn/p"},
         "No se copia de /b.tar: home/a/.amsn/p: no es un archivo ni una carpeta\n",
         "Not copied from /b.tar: home/a/.amsn/p: neither a file nor a folder\n"},
        {{QUE::copiafuera, "/b.zip", 0, 0, 0, "../home/a/.amsn/p"},
         "No se copia de /b.zip: ../home/a/.amsn/p: sale de su perfil\n",
         "Not copied from /b.zip: ../home/a/.amsn/p: it leaves its profile\n"},
        {{QUE::copiagrande, "/b.7z", 0, 0, 67108865, "home/a/.amsn/x.png"},
         "No se copia de /b.7z: home/a/.amsn/x.png: demasiado grande\n",
         "Not copied from /b.7z: home/a/.amsn/x.png: too large\n"},
        {{QUE::copialarga, "/b.tar", 0, 0, 0, "home/a/.amsn/d/d"},
         "No se copia de /b.tar: home/a/.amsn/d/d: ruta demasiado larga\n",
         "Not copied from /b.tar: home/a/.amsn/d/d: path too long\n"},
        {{QUE::copiaentrada, "/b.zip", 0, 0, 0, "home/a/.amsn/x.png", "Passphrase required for this entry"},
         "No se copia de /b.zip: home/a/.amsn/x.png: Passphrase required for this entry\n",
         "Not copied from /b.zip: home/a/.amsn/x.png: Passphrase required for this entry\n"},
        {{QUE::copiailegible, "/b.tar.gz", 0, 0, 0, "", "truncated gzip input"},
         "No se pudo leer la copia /b.tar.gz: truncated gzip input\n",
         "Could not read the backup /b.tar.gz: truncated gzip input\n"},
        {{QUE::copiailegible, "/b.tar.gz", EIO}, "No se pudo leer la copia /b.tar.gz: Input/output error\n",
         "Could not read the backup /b.tar.gz: Input/output error\n"},
    };
    // One place for each value of QUE, used as an index. This needs the values to run from 0
    // without gaps and `copiailegible` to be the last; a new last value has to take its place
    // here.
    std::vector<bool> vistos(static_cast<size_t>(QUE::copiailegible) + 1);
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.c);
        vistos[static_cast<size_t>(caso.suceso.que)] = true;
        {
            // The block ends C before English begins, so the two settings never overlap. The same
            // SUCESO is worded twice, which shows that the language is chosen when `linea` is
            // called and not when the report is made.
            const apoyo::IDIOMA idioma(apoyo::IDIOMA::c());
            EXPECT_EQ(CATALOGO::linea(caso.suceso), caso.c);
        }
        const apoyo::IDIOMA idioma(apoyo::IDIOMA::ingles());
        EXPECT_EQ(CATALOGO::linea(caso.suceso), caso.ingles);
    }
    // Rows that share a kind mark the same place, so what counts is that no place is left
    // unmarked, not how many rows there are.
    EXPECT_EQ(std::count(vistos.begin(), vistos.end(), false), 0) << "a report with no row here";
}
