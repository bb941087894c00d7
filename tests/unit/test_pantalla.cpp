#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <libintl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "apoyosdl.h"
#include "config.h"
#include "ventana/VENTANA.h"
#include "ventana/decisiones/MENU.h"
#include "ventana/decisiones/RESUMENCOPIA.h"
#include "ventana/dibujo.h"

namespace {

const char primermensaje[] = "****ERRROR CR\xc3\x83\xc2\x84\xc3\x82\xc2\x82\xc3\x83\xc2\x82\xc3\x82\xc2\x83"
                             "\xc3\x84\xc2\x82\xc3\x82\xc2\x82\xc3\x83\xc2\x82\xc3\x82\xc2\x8dTICO!!!!****\n";

// A home with one usable account, so the program can start up without a person.
class Pantalla : public ::testing::Test {
protected:
    apoyo::CASAPRUEBA casa;
    VENTANA* g = nullptr;

    void SetUp() override
    {
        // The account must exist before the start, because without an aMSN folder the program ends
        // with an error.
        casa.cuenta("ana_hotmail_com", {{"b@hotmail.com"}});
        g = apoyo::arrancaprograma();
    }

    // On black, whatever is lit afterwards was drawn by the call under test.
    void pintanegro() { SDL_FillRect(g->screen, nullptr, SDL_MapRGB(g->screen->format, 0, 0, 0)); }

    // Blended text at 12 points never reaches full strength: a pixel of the text
    // is the asked colour scaled down, so its hue is the colour's.
    struct TINTA {
        int propios = 0;
        int ajenos = 0;
        int maximo = 0;
    };
    // Looks at 60 by 20 pixels from the given corner. Channels not asked for must be 0, and the
    // asked ones must all have the same strength. For yellow, (180, 180, 0) is a pixel of the text
    // with strength 180, while (180, 120, 0) is foreign; black counts as neither. This needs
    // colours whose channels are 0 or one shared value.
    TINTA tinta(int x, int y, SDL_Color esperado)
    {
        TINTA t;
        for (int j = y; j < y + 20; ++j)
            for (int i = x; i < x + 60; ++i) {
                const SDL_Color c = apoyo::pixel(g->screen, i, j);
                const int canales[3] = {c.r, c.g, c.b};
                const int pedidos[3] = {esperado.r, esperado.g, esperado.b};
                int fuerza = 0;
                bool ajeno = false;
                for (int k = 0; k < 3; ++k) {
                    if (pedidos[k] == 0)
                        ajeno |= canales[k] != 0;
                    else if (fuerza == 0)
                        fuerza = canales[k];
                    else
                        ajeno |= canales[k] != fuerza;
                }
                if (ajeno)
                    ++t.ajenos;
                else if (fuerza > 0)
                    ++t.propios;
                t.maximo = std::max(t.maximo, fuerza);
            }
        return t;
    }
};

} // namespace

TEST_F(Pantalla, TextIsDrawnInTheColourAskedFor)
{
    struct CASO {
        const char* nombre;
        SDL_Color color;
    };
    const CASO casos[] = {{"ROJO", {255, 0, 0, 0}}, {"AZUL", {0, 0, 255, 0}}, {"AMARILLO", {255, 255, 0, 0}}};
    for (const CASO& caso : casos) {
        pintanegro();
        g->printfSDL("Prueba", 30, 30, caso.nombre, 0);
        const TINTA t = tinta(30, 30, caso.color);
        // Enough pixels and a high peak show that the text is there; without them, an empty screen
        // would pass the check for foreign pixels.
        EXPECT_GT(t.propios, 50) << caso.nombre;
        EXPECT_GT(t.maximo, 200) << caso.nombre;
        EXPECT_EQ(t.ajenos, 0) << caso.nombre;
        EXPECT_EQ(tinta(200, 200, caso.color).propios, 0) << "nothing drawn elsewhere";
    }
}

TEST_F(Pantalla, NoColourDrawsInTheColourSetLast)
{
    // With a null colour name, printfSDL falls back on this shared colour, the same one a named
    // colour changes.
    g->color = "VERDE";
    pintanegro();
    g->printfSDL("Prueba", 30, 30, nullptr, 0);
    const TINTA t = tinta(30, 30, {0, 255, 0, 0});
    EXPECT_GT(t.propios, 50);
    EXPECT_EQ(t.ajenos, 0);
}

TEST_F(Pantalla, EmptyTextOnlyChangesTheColour)
{
    pintanegro();
    apoyo::CAPTURA captura;
    // Asks for a refresh on purpose: with empty text even refresco 1 must not flip, though the
    // colour still changes.
    g->printfSDL("", 30, 30, "AZUL", 1);
    EXPECT_EQ(captura.salida(), "") << "no flip, no trace";
    EXPECT_EQ(g->color.color.b, 255);
    EXPECT_EQ(g->color.color.r, 0);
    EXPECT_EQ(tinta(30, 30, {0, 0, 255, 0}).propios, 0);
}

TEST_F(Pantalla, OnlyRefrescoOneFlipsAndTraces)
{
    // The value is compared with 1 and not taken as true or false, so 2 and -1 must stay silent
    // too.
    for (int refresco : {0, 2, -1}) {
        apoyo::CAPTURA captura;
        g->printfSDL("Purbas", 80, 20, "AZUL", refresco);
        EXPECT_EQ(captura.salida(), "") << refresco;
    }
    apoyo::CAPTURA captura;
    g->printfSDL("Purbas", 80, 20, "AZUL", 1);
    EXPECT_EQ(captura.salida(), "Refresco\n");
}

TEST_F(Pantalla, BackgroundIsShown)
{
    pintanegro();
    g->borrarconfondo();
    int iluminados = 0;
    // One pixel in eight each way gives 60 rows of 75, 4500 samples, of which more than 600 must
    // be lit.
    for (int y = 0; y < 480; y += 8)
        for (int x = 0; x < 600; x += 8) {
            const SDL_Color c = apoyo::pixel(g->screen, x, y);
            iluminados += c.r + c.g + c.b > 0;
        }
    EXPECT_GT(iluminados, 600) << "the galaxy covers the screen";
}

TEST_F(Pantalla, MissingPreconditionsEndTheProgramInOrder)
{
    struct CASO {
        bool sinfuente, sintexto, sinpantalla;
        const char* mensaje;
    };
    // Several things are missing at once in the first two rows, so the message shows which check
    // comes first: the font, then the text, then the screen.
    const CASO casos[] = {
        {true, true, true, "Error en PrintfSDL, no se ha cargado la fuente!"},
        {false, true, true, "Error en PrintfSDL, no se especifico ningun array de caracteres"},
        {false, false, true, "Error en PrintfSDL, screen no esta indicializado!!"},
    };
    for (const CASO& caso : casos) {
        // printfSDL ends the process here. In a child, the pointers set to null are lost with it,
        // and the next case starts from a complete g.
        const apoyo::FINAL final = apoyo::enhijo([&] {
            if (caso.sinfuente)
                g->fuente = nullptr;
            if (caso.sinpantalla)
                g->screen = nullptr;
            g->printfSDL(caso.sintexto ? nullptr : "x", 0, 0, "ROJO", 1);
        });
        EXPECT_EQ(final, (apoyo::FINAL{true, 1, caso.mensaje, ""}));
    }
}

namespace {

// Runs the built program in `carpeta` with the given video driver.
apoyo::FINAL programa(const std::string& carpeta, const char* driver)
{
    return apoyo::enhijo([&] {
        // The font is opened by a relative name, so the working directory decides whether it is
        // found. Statuses 3 and 4 mark a failure to get as far as the program, and differ from the
        // 1 the tests expect.
        if (chdir(carpeta.c_str()) != 0)
            _exit(3);
        setenv("SDL_VIDEODRIVER", driver, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(RETRATERO_EXE, "retratero", static_cast<char*>(nullptr));
        _exit(4);
    });
}

} // namespace

TEST(Arranque, WithoutTheFontEndsWithTheFirstCriticalMessage)
{
    apoyo::CASAPRUEBA casa;
    // The temporary home holds no comic.ttf, and the dummy driver lets the video start, so the
    // font is the first thing to fail.
    const apoyo::FINAL final = programa(casa.ruta, "dummy");
    EXPECT_EQ(final.estado, 1);
    // Stops the test on a shorter output, where substr could throw for a start past the end.
    ASSERT_GE(final.salida.size(), strlen(primermensaje));
    EXPECT_EQ(final.salida.substr(0, strlen(primermensaje)), primermensaje);
    EXPECT_EQ(final.salida.substr(strlen(primermensaje)), "Couldn't open comic.ttf") << "the SDL error follows";
}

TEST(Arranque, WithNoVideoDeviceEndsWithTheSdlMessage)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const apoyo::FINAL final = programa(cwd, "nosuchdriver");
    EXPECT_EQ(final.estado, 1);
    EXPECT_EQ(final.salida, "");
    // rfind from position 0 gives 0 only when the text starts with this message. What follows is
    // SDL's own reason, so just its presence is checked.
    EXPECT_EQ(final.errores.rfind("Fallo al iniciar SDL", 0), 0u);
    EXPECT_GT(final.errores.size(), strlen("Fallo al iniciar SDL"));
}

TEST(Arranque, WithoutAnAmsnFolderEndsWithItsMessage)
{
    apoyo::CASAPRUEBA casa;
    casa.archivo("notes.amsn", "");
    const apoyo::FINAL final = apoyo::enhijo([] {
        apoyo::arrancasdl();
        VENTANA ventana(apoyo::ajustes(), std::nullopt, PAUSAS::ninguna());
    });
    EXPECT_EQ(final.estado, 1);
    EXPECT_EQ(final.errores, "No se encontro el direcotrio de amsn");
}

// What ends the start-up is said in the language of messages too: the
// critical message before SDL's own words, and the missing aMSN folder.
TEST(Arranque, SaysWhatEndsItInTheLanguageOfMessages)
{
    const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
    apoyo::CASAPRUEBA casa;
    const apoyo::FINAL sinfuente = programa(casa.ruta, "dummy");
    EXPECT_EQ(sinfuente, (apoyo::FINAL{true, 1, "****CRITICAL ERROR!!!!****\nCouldn't open comic.ttf", ""}));
    const apoyo::FINAL sinamsn = apoyo::enhijo([] {
        apoyo::arrancasdl();
        VENTANA ventana(apoyo::ajustes(), std::nullopt, PAUSAS::ninguna());
    });
    EXPECT_EQ(sinamsn, (apoyo::FINAL{true, 1, "", "The aMSN folder was not found"}));
}

namespace {

// A caption's columns as the font draws it from x.
struct TRAMO {
    int desde, hasta;
};

TRAMO tramo(TTF_Font* fuente, const char* texto, int x)
{
    int ancho = 0, alto = 0;
    TTF_SizeUTF8(fuente, texto, &ancho, &alto);
    return {x, x + ancho};
}

} // namespace

// Every language keeps the window's layout: a caption stands within the
// columns its Spanish text takes (centred where that one is centred), the
// menu's third entry ends before the contact's name beside it, and the
// credits fit between the version and the window's right edge.
TEST(Rotulos, EveryCaptionFitsWhereTheSpanishOneStands)
{
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* const doce = TTF_OpenFont("comic.ttf", 12);
    TTF_Font* const dieciseis = TTF_OpenFont("comic.ttf", 16);
    ASSERT_TRUE(doce && dieciseis);
    struct ROTULO {
        const char* original;
        TTF_Font* fuente;
        int x;
        bool centrado;
    };
    const char sinamsn[] = "No se encontro el direcotrio de amsn";
    const ROTULO rotulos[] = {
        {"SELECCIONA UNA CUENTA DE HOTMAIL", doce, resolX / 2 - 102, true},
        {"SALIR", doce, resolX / 2 - 15, true},
        {"El contacto seleccionado no tiene imágenes almacenadas", doce, resolX / 2 - 165, true},
        {sinamsn, doce, resolX / 2 - 3 * static_cast<int>(strlen(sinamsn)), true},
        {"COPIANDO ARCHIVOS, POR FAVOR ESPERE", doce, resolX / 2 - 3 * 35, true},
        {"OPERACION CONCLUIDA CON ÉXITO", dieciseis, resolX / 2 - 135, true},
        {"Nota: Pudieron quedar algunos archivos sin copiar...", doce, 10, false},
    };
    std::vector<std::string> lenguas = apoyo::idiomas();
    ASSERT_FALSE(lenguas.empty());
    lenguas.insert(lenguas.begin(), "C");
    for (const std::string& lengua : lenguas) {
        SCOPED_TRACE(lengua);
        const apoyo::IDIOMA idioma(lengua == "C" ? apoyo::IDIOMA::c()
                                                 : std::map<std::string, std::string>{{"LANG", "C.UTF-8"},
                                                                                      {"LANGUAGE", lengua}});
        for (const ROTULO& rotulo : rotulos) {
            const char* traducido = gettext(rotulo.original);
            const int x = rotulo.centrado ? enlugarde(rotulo.fuente, rotulo.original, traducido, rotulo.x) : rotulo.x;
            const TRAMO suyo = tramo(rotulo.fuente, rotulo.original, rotulo.x), visto = tramo(rotulo.fuente, traducido, x);
            EXPECT_TRUE(visto.desde >= suyo.desde && visto.hasta <= suyo.hasta)
                << traducido << " takes columns " << visto.desde << " to " << visto.hasta << ", "
                << rotulo.original << " " << suyo.desde << " to " << suyo.hasta;
            EXPECT_TRUE(lengua == "C" || traducido != rotulo.original) << rotulo.original << " is not translated";
        }
        for (int seleccion = 0; seleccion < MENU::nentradas; ++seleccion) {
            const MENU menu(seleccion);
            for (int entrada = 0; entrada < MENU::nentradas; ++entrada) {
                const int fin = tramo(doce, menu.texto(entrada), 3).hasta;
                EXPECT_LT(fin, entrada == MENU::unsolo ? menu.xnombre() : resolX) << menu.texto(entrada);
            }
        }
        const char* pie = gettext(creditos);
        const TRAMO credito = tramo(doce, pie, resolX - 6 * static_cast<int>(strlen(pie)));
        EXPECT_GT(credito.desde, tramo(doce, version, 1).hasta) << pie;
        EXPECT_LE(credito.hasta, resolX) << pie;
        const std::string fallos = RESUMENCOPIA::calcula("/", 99999, 99999, resolX - 10, [](const std::string&) {
                                       return 0;
                                   }).fallos;
        EXPECT_LE(tramo(doce, fallos.c_str(), 10).hasta, resolX) << fallos;
    }
    TTF_CloseFont(dieciseis);
    TTF_CloseFont(doce);
    TTF_Quit();
}
