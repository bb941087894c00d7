#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apoyosdl.h"
#include "ventana/COLOR.h"
#include "ventana/dibujo.h"
#include "ventana/decisiones/MENU.h"
#include "ventana/decisiones/RESUMENCOPIA.h"
#include "ventana/decisiones/REGISTROTECLAS.h"
#include "util/DIRECTORIOS.h"
#include "montaje.h"

using namespace std::chrono_literals;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TECLAS
// and not move into the unnamed one below.
void PrintTo(const TECLAS& t, std::ostream* os)
{
    *os << "{retorno " << t.retorno << ", arriba " << t.arriba << ", abajo " << t.abajo << ", derecha " << t.derecha
        << ", izquierda " << t.izquierda << ", cierre " << t.cierre << "}";
}

namespace {

// An event as SDL queues it: a key's press or release, or another kind.
SDL_Event evento(Uint8 tipo, SDLKey tecla = SDLK_UNKNOWN)
{
    SDL_Event e{};
    e.type = tipo;
    if (tipo == SDL_KEYDOWN || tipo == SDL_KEYUP)
        e.key.keysym.sym = tecla;
    return e;
}

} // namespace

TEST(Teclas, AKeyIsHeldFromThePressTakenToTheReleaseTaken)
{
    using R = REGISTROTECLAS;
    using E = R::EVENTO;
    // nteclas marks a key the record does not keep, and an event built without arguments is of
    // another kind; both show what is still held without changing it.
    const E pulsaabajo{E::pulsa, R::abajo}, sueltaabajo{E::suelta, R::abajo}, pulsaretorno{E::pulsa, R::retorno},
        sueltaretorno{E::suelta, R::retorno}, pulsaarriba{E::pulsa, R::arriba}, otro{}, cierre{E::cierre},
        pulsaotra{E::pulsa, R::nteclas}, sueltaotra{E::suelta, R::nteclas};
    struct PASO {
        E evento;
        TECLAS teclas;
        bool perdidaabajo = false; // Down's release was dropped by SDL
    };
    struct CASO {
        const char* nombre;
        std::vector<PASO> pasos;
    };
    // A lost release is applied before the event itself: a press of Down taken with its earlier
    // release lost ends with Down held, where the other order would let it go. cierre is not held
    // over; it shows at its own event and is gone at the next.
    const CASO casos[] = {
        {"a tap acts at its press alone", {{pulsaabajo, {.abajo = true}}, {sueltaabajo, {}}, {otro, {}}}},
        {"a held key acts again at every event taken while it is held",
         {{pulsaabajo, {.abajo = true}}, {otro, {.abajo = true}}, {otro, {.abajo = true}}, {sueltaabajo, {}}}},
        {"another key pressed while one is held: both",
         {{pulsaabajo, {.abajo = true}},
          {pulsaretorno, {.retorno = true, .abajo = true}},
          {sueltaabajo, {.retorno = true}},
          {sueltaretorno, {}}}},
        {"every key the screens read",
         {{{E::pulsa, R::retorno}, {.retorno = true}},
          {{E::pulsa, R::arriba}, {.retorno = true, .arriba = true}},
          {{E::pulsa, R::abajo}, {.retorno = true, .arriba = true, .abajo = true}},
          {{E::pulsa, R::derecha}, {.retorno = true, .arriba = true, .abajo = true, .derecha = true}},
          {{E::pulsa, R::izquierda},
           {.retorno = true, .arriba = true, .abajo = true, .derecha = true, .izquierda = true}}}},
        {"a key no screen reads counts as another event",
         {{pulsaotra, {}}, {pulsaarriba, {.arriba = true}}, {pulsaotra, {.arriba = true}}, {sueltaotra, {.arriba = true}}}},
        {"a release never taken is let go once SDL shows the key up",
         {{pulsaabajo, {.abajo = true}}, {otro, {}, true}, {otro, {}}}},
        {"a press taken after a lost release holds again",
         {{pulsaabajo, {.abajo = true}}, {pulsaabajo, {.abajo = true}, true}}},
        {"a close request, with what is held", {{cierre, {.cierre = true}}, {pulsaretorno, {.retorno = true}},
                                                {cierre, {.retorno = true, .cierre = true}}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        REGISTROTECLAS registro;
        for (size_t i = 0; i < caso.pasos.size(); ++i) {
            std::array<bool, R::nteclas> perdidas{};
            perdidas[R::abajo] = caso.pasos[i].perdidaabajo;
            EXPECT_EQ(registro.toma(caso.pasos[i].evento, perdidas), caso.pasos[i].teclas) << "event " << i;
        }
    }

    // A screen begins with nothing held: a key pressed before it does not
    // count there, its release does nothing, and its next press counts.
    REGISTROTECLAS registro;
    registro.toma(pulsaretorno);
    // olvida empties the record without a release being taken, so the release that comes later
    // must find nothing to do.
    registro.olvida();
    EXPECT_EQ(registro.toma(otro), TECLAS{});
    EXPECT_EQ(registro.toma(sueltaretorno), TECLAS{});
    EXPECT_EQ(registro.toma(pulsaretorno), TECLAS{.retorno = true});
}

// What leeteclas makes of SDL: its queue, and its key array, which already
// shows the presses and releases still waiting in the queue.
TEST(Teclas, SDLsArrayOnlyTellsOfReleasesLost)
{
    apoyo::arrancasdl();
    struct CASO {
        const char* nombre;
        std::vector<SDL_Event> tomados; // taken before, into the record
        std::vector<SDLKey> enelarray;  // what SDL's array shows down
        std::vector<SDL_Event> encola;  // still waiting in the queue
        SDL_Event evento;               // the event taken now
        TECLAS teclas;
    };
    // A release counts as lost when the record holds the key, the array shows it up and no release
    // of it waits in the queue. Return with its release queued still acts; Up with just Down's
    // release queued is let go. The array does not add keys: a queued press acts when it is taken.
    const CASO casos[] = {
        {"a press still queued does not act, though the array shows it", {}, {SDLK_DOWN},
         {evento(SDL_KEYDOWN, SDLK_DOWN)}, evento(SDL_MOUSEMOTION), {}},
        {"the press of a tap, its release queued", {}, {}, {evento(SDL_KEYUP, SDLK_DOWN)},
         evento(SDL_KEYDOWN, SDLK_DOWN), {.abajo = true}},
        {"a held key, its release queued, still acts", {evento(SDL_KEYDOWN, SDLK_RETURN)}, {},
         {evento(SDL_KEYUP, SDLK_RETURN)}, evento(SDL_MOUSEMOTION), {.retorno = true}},
        {"a held key the array shows down acts", {evento(SDL_KEYDOWN, SDLK_UP)}, {SDLK_UP}, {},
         evento(SDL_USEREVENT), {.arriba = true}},
        {"a held key whose release was dropped is let go", {evento(SDL_KEYDOWN, SDLK_UP)}, {},
         {evento(SDL_KEYUP, SDLK_DOWN)}, evento(SDL_USEREVENT), {}},
        {"its release taken", {evento(SDL_KEYDOWN, SDLK_LEFT)}, {SDLK_LEFT}, {}, evento(SDL_KEYUP, SDLK_LEFT), {}},
        {"a press of a key no screen reads, one held", {evento(SDL_KEYDOWN, SDLK_RIGHT)}, {SDLK_RIGHT, SDLK_a}, {},
         evento(SDL_KEYDOWN, SDLK_a), {.derecha = true}},
        {"a close request", {}, {SDLK_RETURN}, {}, evento(SDL_QUIT), {.cierre = true}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        SDL_Event resto;
        // A release left over from the case before would look like one still to come, so the queue
        // is emptied first.
        while (SDL_PollEvent(&resto)) {
        }
        Uint8 estado[SDLK_LAST] = {};
        REGISTROTECLAS registro;
        for (SDL_Event e : caso.tomados) {
            // Each earlier press is taken with the array showing its key down; otherwise it could
            // count as lost before the case begins.
            estado[e.key.keysym.sym] = 1;
            leeteclas(registro, e, estado);
        }
        std::fill(std::begin(estado), std::end(estado), 0);
        for (SDLKey tecla : caso.enelarray)
            estado[tecla] = 1;
        for (SDL_Event e : caso.encola)
            SDL_PushEvent(&e);
        EXPECT_EQ(leeteclas(registro, caso.evento, estado), caso.teclas);
    }
    SDL_Quit();
}

TEST(Menu, UpAndDownWrapAround)
{
    for (int entrada = 0; entrada < MENU::nentradas; ++entrada) {
        MENU arriba(entrada), abajo(entrada);
        arriba.arriba();
        abajo.abajo();
        EXPECT_EQ(arriba.seleccion, entrada == 0 ? 4 : entrada - 1) << entrada;
        EXPECT_EQ(abajo.seleccion, entrada == 4 ? 0 : entrada + 1) << entrada;
    }
}

TEST(Menu, KeysHeldAtAnEventDecideThePass)
{
    constexpr TECLAS nada{}, retorno{.retorno = true}, arriba{.arriba = true}, abajo{.abajo = true},
        ambas{.arriba = true, .abajo = true}, retornoabajo{.retorno = true, .abajo = true},
        cierre{.retorno = true, .arriba = true, .cierre = true};
    struct CASO {
        const char* nombre;
        int seleccion;
        bool redibujar; // a redraw was already due
        TECLAS teclas;
        std::optional<int> accion;
        bool sube, baja, redibuja;
        int seleccionfinal;
    };
    // Closing comes before Return, and Return before the arrows: with Return and down held on
    // entry 1, entry 1 runs and stays selected. Up and down together go from 2 to 1 and back, yet
    // both are reported and a redraw is due.
    const CASO casos[] = {
        {"the first event draws the menu", 0, true, nada, {}, false, false, true, 0},
        {"an idle event does nothing", 2, false, nada, {}, false, false, false, 2},
        {"up on entry 0 selects Salir", 0, false, arriba, {}, true, false, true, 4},
        {"down on Salir selects entry 0", 4, false, abajo, {}, false, true, true, 0},
        {"up and down together leave the selection", 2, false, ambas, {}, true, true, true, 2},
        {"return runs the selected entry, then the menu redraws", 3, false, retorno, 3, false, false, true, 3},
        {"return runs the selected entry, and nothing moves after it", 1, false, retornoabajo, 1, false, false, true,
         1},
        {"return on Salir", 4, false, retorno, 4, false, false, true, 4},
        {"a close request is Salir's action alone, whatever is held", 1, false, cierre, MENU::salir, false, false,
         false, 1},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        MENU menu(caso.seleccion);
        menu.redibujar = caso.redibujar;
        const MENU::JUGADA jugada = menu.pulsa(caso.teclas);
        EXPECT_EQ(jugada.accion, caso.accion);
        EXPECT_EQ(jugada.vertical.arriba, caso.sube);
        EXPECT_EQ(jugada.vertical.abajo, caso.baja);
        EXPECT_EQ(jugada.vertical.redibuja, caso.redibuja);
        EXPECT_EQ(menu.seleccion, caso.seleccionfinal);
        // pulsa clears the due redraw as it reports it; otherwise an idle menu would be drawn
        // again at each event.
        EXPECT_FALSE(menu.pulsa(nada).vertical.redibuja) << "a redraw is made once";
    }
}

TEST(Menu, EntryTextsWithAndWithoutTheMark)
{
    struct LENGUA {
        std::map<std::string, std::string> variables;
        std::array<const char*, MENU::nentradas> marcadas, llanas;
    };
    const LENGUA lenguas[] = {
        {apoyo::IDIOMA::c(),
         {"> Modo Normal", "> Sigueinte Contacto ", "> Copiar solo avatares de: ", "> Lista de contactos", "> Salir"},
         {"Modo Normal", "Sigueinte Contacto", "Copiar solo avatares de: ", "Lista de contactos", "Salir"}},
        {apoyo::IDIOMA::ingles(),
         {"> Normal mode", "> Next contact ", "> Copy only the pictures of: ", "> Contact list", "> Quit"},
         {"Normal mode", "Next contact", "Copy only the pictures of: ", "Contact list", "Quit"}},
    };
    for (const LENGUA& lengua : lenguas) {
        SCOPED_TRACE(lengua.variables.begin()->second);
        const apoyo::IDIOMA idioma(lengua.variables);
        for (int seleccion = 0; seleccion < MENU::nentradas; ++seleccion) {
            const MENU menu(seleccion);
            for (int entrada = 0; entrada < MENU::nentradas; ++entrada)
                EXPECT_STREQ(menu.texto(entrada),
                             entrada == seleccion ? lengua.marcadas[entrada] : lengua.llanas[entrada])
                    << "entry " << entrada << " with " << seleccion << " selected";
            EXPECT_EQ(menu.xnombre(), seleccion == MENU::unsolo ? 165 : 153) << seleccion;
        }
    }
}

TEST(ResumenCopia, SaysWhereTheCopiesAreAndHowManyFailed)
{
    // Six pixels a byte, as a fixed-width font would measure.
    const auto mide = [](const std::string& t) { return 6 * static_cast<int>(t.size()); };
    struct CASO {
        const char* nombre;
        std::string raiz;
        int fallidas, intentadas, ancho;
        std::string carpeta, fallos;
    };
    // At 6 * 25, "Copias en: " (11 bytes) and "/h/saves amsn/" (14) fill the width exactly. With
    // the longer folder "Copias en: ..." takes 14 bytes and leaves 11, just enough for "saves
    // amsn/".
    const CASO casos[] = {
        {"fits", "/home/ana/saves amsn/", 0, 7, 590, "Copias en: /home/ana/saves amsn/", ""},
        {"exactly fits", "/h/saves amsn/", 0, 7, 6 * 25, "Copias en: /h/saves amsn/", ""},
        {"too long: the longest end that fits after ...", "/home/anabel/saves amsn/", 0, 7, 6 * 25,
         "Copias en: ...saves amsn/", ""},
        {"a character of two bytes is never cut", "/home/ñu/saves amsn/", 0, 0, 6 * 27,
         "Copias en: ...u/saves amsn/", ""},
        {"nothing fits", "/home/ana/saves amsn/", 0, 0, 6 * 5, "Copias en: ...", ""},
        {"failed copies", "/h/saves amsn/", 2, 7, 590, "Copias en: /h/saves amsn/",
         "No se copiaron 2 de 7 imágenes (ver la terminal)"},
    };
    for (const CASO& caso : casos) {
        const RESUMENCOPIA resumen = RESUMENCOPIA::calcula(caso.raiz, caso.fallidas, caso.intentadas, caso.ancho, mide);
        EXPECT_EQ(resumen.carpeta, caso.carpeta) << caso.nombre;
        EXPECT_EQ(resumen.fallos, caso.fallos) << caso.nombre;
        // The shortest form, "Copias en: ...", is kept even when it is wider than allowed: 84
        // pixels against 30 in the case where nothing fits.
        EXPECT_LE(mide(resumen.carpeta), std::max(caso.ancho, mide("Copias en: ..."))) << caso.nombre;
    }
}

namespace fs = std::filesystem;

namespace {

class MenuPrincipal : public ::testing::Test {
protected:
    apoyo::CASAPRUEBA casa;
    VENTANA* g = nullptr;

    void SetUp() override
    {
        casa.cuenta("yo_hotmail_com", {montaje::imagen("ana@x"), montaje::imagen("bob@x")});
        g = apoyo::arrancaprograma();
    }
};

// Once the queue is empty (the event that started a pass has been taken) and the
// pass has had time to end, Return is held and one more event arrives.
void pulsaretornodespues()
{
    std::thread([] {
        SDL_Event evento;
        while (SDL_PeepEvents(&evento, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(100ms);
        apoyo::pulsa({SDLK_RETURN});
        apoyo::encola(1);
    }).detach();
}

} // namespace

TEST_F(MenuPrincipal, SalirEndsWithStatusOne)
{
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::pulsa({SDLK_RETURN});
        apoyo::encola(1);
        g->mainmenu(MENU::salir);
    });
    EXPECT_EQ(final, (apoyo::FINAL{true, 1, "", ""}));
}

// Each case presses keys, one event each, and queues more events; then Return
// is pressed: the program ends there only if the selection is "Salir" by then.
TEST_F(MenuPrincipal, HeldKeysMoveTheSelectionOncePerEvent)
{
    struct CASO {
        const char* nombre;
        int inicial;
        std::vector<SDLKey> teclas;
        int eventos;
        std::string salida;
    };
    // Each case has to finish on Salir, or Return would run another entry. From entry 0 up wraps
    // to Salir; down's press with up still held goes to 3 and back to 4. Down held from entry 1
    // reaches 2 at its press, then 3 and 4 at the two queued events.
    const CASO casos[] = {
        {"up, then down with up held", MENU::normal, {SDLK_UP, SDLK_DOWN}, 0, "UPRefresco\nUPDOWNRefresco\n"},
        {"up on the first entry", MENU::normal, {SDLK_UP}, 0, "UPRefresco\n"},
        {"down onto the last entry", MENU::lista, {SDLK_DOWN}, 0, "DOWNRefresco\n"},
        {"a held key acts again at each event taken", MENU::siguiente, {SDLK_DOWN}, 2,
         "DOWNRefresco\nDOWNRefresco\nDOWNRefresco\n"},
        {"no key: the first event only draws the menu", MENU::salir, {}, 1, "Refresco\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const apoyo::FINAL final = apoyo::enhijo(
            [&] {
                apoyo::pulsa(caso.teclas);
                apoyo::encola(caso.eventos);
                pulsaretornodespues();
                g->mainmenu(caso.inicial);
            },
            15);
        EXPECT_EQ(final, (apoyo::FINAL{true, 1, caso.salida, ""}));
    }
}

// A key the menu took before an action does not act on the screens the action
// shows, nor on the menu after it, however long it stays held; a press made
// during the action, and taken after it, acts. A close request ends each case.
TEST_F(MenuPrincipal, AKeyActsOnlyOnTheScreenThatTookItsPress)
{
    struct CASO {
        const char* nombre;
        int inicial;
        std::vector<SDL_Event> despues; // queued behind Return's press, Return held
        std::string salida;
    };
    const std::string slide = "Operador igual Ccadena\nStrcp\nReturn \nRefresco\n";
    // Return held through three more events must print the slide's text once. Down's press waits
    // in the queue while the action runs and moves the menu afterwards. In the list a chosen name
    // would print a line beginning "Devuelvo: ", so no output means that none was chosen.
    const CASO casos[] = {
        {"Return held on through more events runs the action once", MENU::siguiente,
         {evento(SDL_USEREVENT), evento(SDL_MOUSEMOTION), evento(SDL_USEREVENT)}, slide},
        {"a press typed ahead during the action acts after it", MENU::siguiente,
         {evento(SDL_KEYDOWN, SDLK_DOWN), evento(SDL_KEYUP, SDLK_DOWN), evento(SDL_USEREVENT)},
         slide + "DOWNRefresco\n"},
        {"Return that opened the list chooses no name there", MENU::lista,
         {evento(SDL_USEREVENT), evento(SDL_USEREVENT)}, ""},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const apoyo::FINAL final = apoyo::enhijo(
            [&] {
                apoyo::pulsa({SDLK_RETURN});
                for (SDL_Event e : caso.despues)
                    SDL_PushEvent(&e);
                // Goes in last, so the events before it are handled first; without it the menu or
                // the list would wait for ever.
                SDL_Event cierre = evento(SDL_QUIT);
                SDL_PushEvent(&cierre);
                g->mainmenu(caso.inicial);
            },
            15);
        EXPECT_EQ(final, (apoyo::FINAL{true, 1, caso.salida, ""}));
    }
}

// Taps queued as SDL queues them, the array showing nothing held: each acts
// once, its release nothing; the close request after them ends the program.
TEST_F(MenuPrincipal, TapsActOnceEachAndACloseRequestEndsAsSalirDoes)
{
    const apoyo::FINAL final = apoyo::enhijo(
        [&] {
            // With the array empty, keys count through the queue alone. The selection goes from 1
            // to 2, 1 and 0; the Down queued behind the close request prints nothing, as the
            // program has ended by then.
            apoyo::suelta();
            for (SDL_Event e : {evento(SDL_KEYDOWN, SDLK_DOWN), evento(SDL_KEYUP, SDLK_DOWN),
                                evento(SDL_KEYDOWN, SDLK_UP), evento(SDL_KEYUP, SDLK_UP),
                                evento(SDL_KEYDOWN, SDLK_UP), evento(SDL_QUIT), evento(SDL_KEYDOWN, SDLK_DOWN)})
                SDL_PushEvent(&e);
            g->mainmenu(MENU::siguiente);
        },
        15);
    EXPECT_EQ(final, (apoyo::FINAL{true, 1, "DOWNRefresco\nUPRefresco\nUPRefresco\n", ""}));
}

TEST_F(MenuPrincipal, CompletionScreenShowsTheNoteWhenTheExportDidNotEndWell)
{
    const std::pair<int, std::string> casos[] = {{100, "Refresco\n100"}, {99, "Refresco\n99Refresco\n"}};
    g->pausas.concluida = 0.2f;
    for (const auto& [resultado, salida] : casos) {
        SDL_WM_SetCaption("otro", nullptr);
        const auto antes = std::chrono::steady_clock::now();
        g->exportada.resultado = resultado;
        g->exportada.completa = resultado == 100;
        g->exportada.intentadas = g->exportada.contadas = 7;
        g->exportada.fallidas = resultado == 100 ? 0 : 1;
        apoyo::CAPTURA captura;
        g->pantallafinal();
        EXPECT_EQ(captura.salida(), salida) << resultado;
        EXPECT_EQ(captura.errores(), "") << resultado;
        EXPECT_GE(std::chrono::steady_clock::now() - antes, 200ms) << "the screen stays for its pause";
        char* titulo = nullptr;
        SDL_WM_GetCaption(&titulo, nullptr);
        ASSERT_NE(titulo, nullptr);
        EXPECT_STREQ(titulo, "RETRATERO  -> Men\xc3\xba Principal <-");
    }
    g->pausas = PAUSAS::ninguna();
}

namespace {

// The completion screen's title and note in one language, and where the title starts.
struct TEXTOSFINAL {
    const char* titulo;
    int xtitulo;
    const char* nota;
};
const TEXTOSFINAL espanol = {"OPERACION CONCLUIDA CON ÉXITO", 165, "Nota: Pudieron quedar algunos archivos sin copiar..."};

// The completion screen as it must look: the screen before it, with the folder
// line, the title and, below 100, the count line and the note, in that order.
SDL_Surface* pantallaesperada(VENTANA* g, SDL_Surface* antes, bool nota, const std::string& carpeta,
                              const std::string& fallos, const std::string& album,
                              const TEXTOSFINAL& textos = espanol)
{
    SDL_Surface* esperada = copiapantalla(antes);
    COLOR color;
    color = "BLANCO";
    pegatexto(esperada, g->fuente, carpeta.c_str(), color.color, 10, 270);
    pegatexto(esperada, g->fuente, album.c_str(), color.color, 10, 300);
    color = "AZUL";
    pegatexto(esperada, g->fuentemedia, textos.titulo, color.color, textos.xtitulo, 240);
    if (nota) {
        color = "AMARILLO";
        pegatexto(esperada, g->fuente, fallos.c_str(), color.color, 10, 285);
        pegatexto(esperada, g->fuente, textos.nota, color.color, 10, 250);
    }
    return esperada;
}

using apoyo::mismospixeles;

} // namespace

TEST_F(MenuPrincipal, CompletionScreenSaysWhereTheCopiesWentAndWhatFailed)
{
    const auto mide = [&](const std::string& t) {
        int w = 0, h = 0;
        TTF_SizeUTF8(g->fuente, t.c_str(), &w, &h);
        return w;
    };
    const std::string larga = casa.ruta + "/" + std::string(60, 'c') + "/" + std::string(60, 'd');
    const std::string raizlarga = larga + "/saves amsn/";
    const std::string cortada = RESUMENCOPIA::calcula(raizlarga, 0, 0, 590, mide).carpeta;
    // What the screen must show for the long home: its end, as much as fits.
    ASSERT_EQ(cortada.rfind("Copias en: ...", 0), 0u) << cortada;
    const std::string cola = cortada.substr(strlen("Copias en: ..."));
    ASSERT_EQ(raizlarga.substr(raizlarga.size() - cola.size()), cola);
    EXPECT_LE(mide(cortada), 590);
    EXPECT_GT(mide("Copias en: ..." + raizlarga.substr(raizlarga.size() - cola.size() - 1)), 590);

    struct CASO {
        const char* nombre;
        std::string casa;
        int intentadas, fallidas, contadas, resultado;
        std::string carpeta, fallos;
        std::string album = "", lineaalbum = "";
    };
    const std::string corta = "Copias en: " + casa.ruta + "/saves amsn/";
    const std::string pagina = casa.ruta + "/saves amsn/yo@hotmail.com.html";
    const std::string paginalarga = raizlarga + "yo@hotmail.com.html";
    const std::string albumcortado = RESUMENCOPIA::calcula(raizlarga, 0, 0, 590, mide, paginalarga).album;
    ASSERT_EQ(albumcortado.rfind("Álbum: ...", 0), 0u) << albumcortado;
    EXPECT_LE(mide(albumcortado), 590);
    EXPECT_EQ(paginalarga.substr(paginalarga.size() - (albumcortado.size() - strlen("Álbum: ..."))),
              albumcortado.substr(strlen("Álbum: ...")));
    const CASO casos[] = {
        {"all copied", casa.ruta, 7, 0, 7, 100, corta, ""},
        {"nothing to copy: no note", casa.ruta, 0, 0, 0, 0, corta, ""},
        {"a picture without metadata: the note alone", casa.ruta, 4, 0, 5, 80, corta, ""},
        {"failed copies", casa.ruta, 7, 2, 7, 71, corta, "No se copiaron 2 de 7 imágenes (ver la terminal)"},
        {"an over-long home folder", larga, 3, 0, 3, 100, cortada, ""},
        {"with its album", casa.ruta, 7, 2, 7, 71, corta, "No se copiaron 2 de 7 imágenes (ver la terminal)", pagina,
         "Álbum: " + pagina},
        {"with its album under an over-long home", larga, 3, 0, 3, 100, cortada, "", paginalarga, albumcortado},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        g->borrarconfondo();
        SDL_Surface* antes = copiapantalla(g->screen);
        g->exportada.raiz = caso.casa + "/saves amsn/";
        g->exportada.intentadas = caso.intentadas;
        g->exportada.fallidas = caso.fallidas;
        g->exportada.contadas = caso.contadas;
        g->exportada.resultado = caso.resultado;
        g->exportada.completa = caso.fallidas == 0;
        g->exportada.album = caso.album;
        g->exportada.paginaalbum = caso.album.empty() ? ALBUM::PAGINA::vacia : ALBUM::PAGINA::escrita;
        apoyo::CAPTURA captura;
        g->pantallafinal();
        const bool nota = caso.fallidas > 0 || caso.intentadas < caso.contadas;
        EXPECT_EQ(captura.salida(), "Refresco\n" + std::to_string(caso.resultado) + (nota ? "Refresco\n" : ""));
        SDL_Surface* esperada = pantallaesperada(g, antes, nota, caso.carpeta, caso.fallos, caso.lineaalbum);
        EXPECT_TRUE(mismospixeles(g->screen, esperada));
        SDL_FreeSurface(esperada);
        SDL_FreeSurface(antes);
    }
}

// The screen names the album only once it is on the disk: a folder where the
// page goes keeps it from being written.
TEST_F(MenuPrincipal, TheCompletionScreenNamesTheAlbumOnlyOnceWritten)
{
    for (const bool estorbo : {true, false}) {
        SCOPED_TRACE(estorbo ? "the page cannot be written" : "the page is written");
        const std::string pagina = casa.ruta + "/saves amsn/yo@hotmail.com.html";
        if (estorbo)
            casa.carpeta("saves amsn/yo@hotmail.com.html/ocupada");
        else
            fs::remove_all(pagina);
        apoyo::CAPTURA captura;
        const int resultado = g->exportatodos();
        const std::string errores = captura.errores();
        EXPECT_EQ(resultado, 100) << "every picture copied";
        EXPECT_EQ(g->exportada.paginaalbum, estorbo ? ALBUM::PAGINA::fallida : ALBUM::PAGINA::escrita);
        EXPECT_EQ(g->exportada.album, estorbo ? "" : pagina);
        EXPECT_EQ(errores.find("No se pudo escribir el álbum: " + pagina + ": Is a directory\n") != std::string::npos,
                  estorbo)
            << errores;
        g->borrarconfondo();
        SDL_Surface* antes = copiapantalla(g->screen);
        apoyo::CAPTURA pantalla;
        g->pantallafinal();
        pantalla.salida();
        // A page that could not be written is a note, though every picture was copied.
        SDL_Surface* esperada = pantallaesperada(g, antes, estorbo, "Copias en: " + casa.ruta + "/saves amsn/", "",
                                                 estorbo ? "" : "Álbum: " + pagina);
        EXPECT_TRUE(mismospixeles(g->screen, esperada));
        SDL_FreeSurface(esperada);
        SDL_FreeSurface(antes);
    }
}

// In English the completion screen keeps its layout: the title centred where
// the Spanish one is, the lines where theirs are.
TEST_F(MenuPrincipal, TheCompletionScreenInEnglish)
{
    const apoyo::IDIOMA ingles(apoyo::IDIOMA::ingles());
    const auto mide = [&](const char* texto) {
        int w = 0, h = 0;
        TTF_SizeUTF8(g->fuentemedia, texto, &w, &h);
        return w;
    };
    const char titulo[] = "COPY COMPLETED SUCCESSFULLY";
    const TEXTOSFINAL textos = {titulo, 165 + (mide(espanol.titulo) - mide(titulo)) / 2,
                                "Note: some files may not have been copied..."};
    const std::string raiz = casa.ruta + "/saves amsn/", pagina = raiz + "yo@hotmail.com.html";
    for (const bool nota : {false, true}) {
        SCOPED_TRACE(nota ? "two copies failed" : "every copy made");
        g->borrarconfondo();
        SDL_Surface* antes = copiapantalla(g->screen);
        g->exportada.raiz = raiz;
        g->exportada.intentadas = g->exportada.contadas = 7;
        g->exportada.fallidas = nota ? 2 : 0;
        g->exportada.resultado = nota ? 71 : 100;
        g->exportada.completa = !nota;
        g->exportada.album = pagina;
        g->exportada.paginaalbum = ALBUM::PAGINA::escrita;
        apoyo::CAPTURA captura;
        g->pantallafinal();
        EXPECT_EQ(captura.salida(), nota ? "Refresco\n71Refresco\n" : "Refresco\n100") << "the traces stay as they are";
        SDL_Surface* esperada = pantallaesperada(g, antes, nota, "Copies in: " + raiz,
                                                 "Not copied: 2 of 7 pictures (see the terminal)", "Album: " + pagina,
                                                 textos);
        EXPECT_TRUE(mismospixeles(g->screen, esperada));
        SDL_Surface* enespanol = pantallaesperada(g, antes, nota, "Copias en: " + raiz,
                                                  "No se copiaron 2 de 7 imágenes (ver la terminal)",
                                                  "Álbum: " + pagina);
        EXPECT_FALSE(mismospixeles(g->screen, enespanol));
        SDL_FreeSurface(enespanol);
        SDL_FreeSurface(esperada);
        SDL_FreeSurface(antes);
        char* leyenda = nullptr;
        SDL_WM_GetCaption(&leyenda, nullptr);
        ASSERT_NE(leyenda, nullptr);
        EXPECT_STREQ(leyenda, "RETRATERO  -> Main menu <-");
    }
}

TEST_F(MenuPrincipal, AFailedCopyIsCountedForTheCompletionScreen)
{
    // bob's picture file is missing: one of the two copies tried fails.
    std::remove((g->trata->cuenta.cache + apoyo::nombrehex(2) + ".png").c_str());
    apoyo::CAPTURA captura;
    EXPECT_EQ(g->exportatodos(), 50);
    EXPECT_EQ(g->exportada.intentadas, 2);
    EXPECT_EQ(g->exportada.fallidas, 1);
    montaje::elige(*g, "ana@x");
    EXPECT_EQ(g->exportauno("ana@x"), 100);
    EXPECT_EQ(g->exportada.intentadas, 1);
    EXPECT_EQ(g->exportada.fallidas, 0);
    EXPECT_EQ(g->exportauno("nadie@x"), 0);
    EXPECT_EQ(g->exportada.intentadas, 0);
}

// "Copiar solo avatares de:" copies the contact the window holds as current,
// wherever the list or the carousel left it, and only that one.
TEST_F(MenuPrincipal, CopyingOneContactTakesTheWindowsCurrentOne)
{
    struct CASO {
        const char* nombre;
        const char* elegido; // null: as start-up left it
        int avances;         // carousel advances after that
        std::string carpeta;
    };
    const CASO casos[] = {
        {"as start-up left it", nullptr, 0, "bob"},
        {"chosen in the list", "ana@x", 0, "ana"},
        {"chosen, then the carousel moved on", "ana@x", 1, "bob"},
        {"the carousel past the last", "bob@x", 1, "ana"},
        {"the carousel round once", nullptr, 2, "bob"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        fs::remove_all(casa.ruta + "/saves amsn");
        const apoyo::FINAL final = apoyo::enhijo(
            [&] {
                if (caso.elegido)
                    montaje::elige(*g, caso.elegido);
                for (int i = 0; i < caso.avances; ++i)
                    g->siguientecontacto();
                fflush(stdout);
                apoyo::pulsa({SDLK_RETURN});
                SDL_Event cierre = evento(SDL_QUIT);
                SDL_PushEvent(&cierre);
                g->mainmenu(MENU::unsolo);
            },
            15);
        EXPECT_TRUE(final.salio);
        EXPECT_EQ(final.estado, 1);
        EXPECT_EQ(final.errores, "");
        std::vector<std::string> carpetas;
        for (const std::string& nombre : casa.lista("saves amsn"))
            if (fs::is_directory(casa.ruta + "/saves amsn/" + nombre))
                carpetas.push_back(nombre);
        EXPECT_EQ(carpetas, std::vector<std::string>{caso.carpeta});
        std::string salida;
        for (int i = 0; i < caso.avances; ++i)
            salida += "Operador igual Ccadena\nStrcp\nReturn \n";
        // No other contact passed over: the copy's search started at the one copied.
        EXPECT_EQ(final.salida, salida + "Refresco\n100Refresco\n");
    }
}

namespace {

// Processor time (user and system) a process has used so far, in clock ticks.
long tiempocpu(pid_t proceso)
{
    // The command name may itself hold spaces or parentheses, so the last ')' marks its end; + 2
    // also skips the space after it.
    std::ifstream archivo("/proc/" + std::to_string(proceso) + "/stat");
    const std::string linea((std::istreambuf_iterator<char>(archivo)), std::istreambuf_iterator<char>());
    // Fields after the parenthesised command name: state is field 3, utime 14, stime 15.
    std::istringstream campos(linea.substr(linea.rfind(')') + 2));
    std::vector<std::string> valores;
    for (std::string campo; campos >> campo;)
        valores.push_back(campo);
    // valores starts at field 3, so field n is at index n - 3: utime at 11, stime at 12, which
    // takes 13 values. With fewer the result is -1, which a real count cannot be.
    if (valores.size() < 13)
        return -1;
    return std::stol(valores[11]) + std::stol(valores[12]);
}

} // namespace

TEST_F(MenuPrincipal, WaitingForKeysUsesNoMeasurableProcessorTime)
{
    fflush(nullptr);
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        const int nulo = open("/dev/null", O_WRONLY);
        dup2(nulo, 1);
        dup2(nulo, 2);
        apoyo::suelta();
        g->pausas = PAUSAS{}; // the program's own pauses between polls
        g->mainmenu(MENU::normal);
    }
    std::this_thread::sleep_for(500ms);
    const long antes = tiempocpu(hijo);
    const auto desde = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s);
    const long despues = tiempocpu(hijo);
    const double pared = std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
    int estado = 0;
    const pid_t terminado = waitpid(hijo, &estado, WNOHANG);
    kill(hijo, SIGKILL);
    waitpid(hijo, &estado, 0);

    ASSERT_EQ(terminado, 0) << "the menu was still waiting";
    ASSERT_GE(antes, 0);
    const double segundos = static_cast<double>(despues - antes) / static_cast<double>(sysconf(_SC_CLK_TCK));
    EXPECT_LT(segundos, 0.05 * pared) << segundos << " s of processor time in " << pared << " s";
}

// The tests run the screens with no pauses; the program keeps the ones its
// users have always seen: four seconds of the completion screen, three of a
// message, a tenth of a second between the menu's and the picker's polls.
TEST(PausasPantallas, TheProgramsOwnAreThoseItAlwaysHad)
{
    const PAUSAS programa;
    EXPECT_EQ(programa.concluida, 4.0f);
    EXPECT_EQ(programa.mensaje, 3.0f);
    EXPECT_EQ(programa.sondeo, 0.1f);
    EXPECT_EQ(programa.lista, 0.05f);
    EXPECT_EQ(programa.entralista, 0.01f);
    const PAUSAS ninguna = PAUSAS::ninguna();
    EXPECT_EQ(ninguna, (PAUSAS{0, 0, 0, 0, 0}));
    EXPECT_NE(ninguna, programa);
}
