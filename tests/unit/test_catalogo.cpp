// The front ends' catalog: which language the environment gives messages,
// where the compiled catalogs are found, and the helpers over gettext.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apoyo.h"
#include "catalogo/idioma.h"

namespace fs = std::filesystem;

// Messages alone take the environment's locale: LC_CTYPE, LC_COLLATE and
// LC_NUMERIC stay C, which case folding, sorting and numbers rely on.
TEST(Catalogo, OnlyMessagesLeaveC)
{
    const std::pair<std::map<std::string, std::string>, std::string> casos[] = {
        {{{"LC_ALL", "es_ES.UTF-8"}}, "es_ES.UTF-8"},
        {{{"LANG", "en_US.UTF-8"}}, "en_US.UTF-8"},
        {{{"LANG", "es_ES.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "en_US.UTF-8"},
        {{{"LANG", "C"}}, "C"},
    };
    for (const auto& [variables, mensajes] : casos) {
        SCOPED_TRACE(mensajes);
        const apoyo::IDIOMA idioma(variables);
        const apoyo::FINAL final = apoyo::enhijo([] {
            abrecatalogo();
            for (int categoria : {LC_MESSAGES, LC_CTYPE, LC_COLLATE, LC_NUMERIC, LC_TIME})
                printf("%s\n", setlocale(categoria, nullptr));
        });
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
    const fs::path catalogo = fs::path(RETRATERO_EXE).parent_path() / "locale/en/LC_MESSAGES/retratero.mo";
    ASSERT_TRUE(fs::is_regular_file(catalogo)) << catalogo;
    const fs::path instalado = fs::path(casa.ruta) / "prefijo";
    struct CASO {
        const char* nombre;
        fs::path programa, catalogos;
        bool ingles; // the English catalog is there
    };
    const CASO casos[] = {
        {"a build tree", casa.ruta + "/build/retratero", casa.ruta + "/build/locale", true},
        {"an install", instalado / RETRATERO_LIBEXECDIR / "retratero/retratero",
         instalado / RETRATERO_DATADIR / "locale", true},
        {"a build tree without English", casa.ruta + "/otro/retratero", casa.ruta + "/otro/locale", false},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::create_directories(caso.programa.parent_path());
        fs::copy_file(RETRATERO_EXE, caso.programa);
        fs::create_directories(caso.catalogos);
        if (caso.ingles) {
            fs::create_directories(caso.catalogos / "en/LC_MESSAGES");
            fs::copy_file(catalogo, caso.catalogos / "en/LC_MESSAGES/retratero.mo");
        }
        const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
        const apoyo::FINAL final = apoyo::enhijo([&] {
            execl(caso.programa.c_str(), "retratero", "-x", static_cast<char*>(nullptr));
            _exit(4);
        });
        EXPECT_EQ(final.estado, 2);
        const char* dice = caso.ingles ? "retratero: unknown option: -x\n" : "retratero: opción desconocida: -x\n";
        EXPECT_EQ(final.errores.rfind(dice, 0), 0u) << final.errores;
    }
}

TEST(Catalogo, ComposeWritesWhatPrintfWould)
{
    const std::string larga(5000, 'x');
    EXPECT_EQ(compone("%s: %d de %d", "ana@x", 3, 7), "ana@x: 3 de 7");
    EXPECT_EQ(compone("%s", larga.c_str()), larga) << "no bound of its own";
    EXPECT_EQ(compone("%s", ""), "");
    EXPECT_EQ(compone("100%%"), "100%");
    EXPECT_EQ(compone("%s", "ñ\xc3\x89"), "ñ\xc3\x89") << "bytes as given";
}

// Under C, plural() picks as today's code did by n == 1; in English, as the
// catalog says, and a text it lacks the same way.
TEST(Catalogo, PluralCountsAsTheLanguageDoes)
{
    const std::pair<unsigned long, const char*> casos[] = {{0, "%d contactos"}, {1, "%d contacto"}, {2, "%d contactos"}};
    for (const auto& [n, esperado] : casos) {
        EXPECT_STREQ(plural("%d contacto", "%d contactos", n), esperado) << n;
        const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
        EXPECT_STREQ(plural("uno", "varios", n), n == 1 ? "uno" : "varios") << n;
    }
}
