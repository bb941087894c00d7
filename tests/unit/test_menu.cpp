#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apoyo.h"
#include "menu/MENU.h"
#include "montaje.h"

using namespace std::chrono_literals;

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

TEST(Menu, EntryTextsWithAndWithoutTheMark)
{
    const char* const marcadas[] = {"> Modo Normal", "> Sigueinte Contacto ", "> Copiar solo avatares de: ",
                                    "> Lista de contactos", "> Salir"};
    const char* const llanas[] = {"Modo Normal", "Sigueinte Contacto", "Copiar solo avatares de: ",
                                  "Lista de contactos", "Salir"};
    for (int seleccion = 0; seleccion < MENU::nentradas; ++seleccion) {
        const MENU menu(seleccion);
        for (int entrada = 0; entrada < MENU::nentradas; ++entrada)
            EXPECT_STREQ(menu.texto(entrada), entrada == seleccion ? marcadas[entrada] : llanas[entrada])
                << "entry " << entrada << " with " << seleccion << " selected";
        EXPECT_EQ(menu.xnombre(), seleccion == MENU::unsolo ? 165 : 153) << seleccion;
    }
}

namespace {

class MenuPrincipal : public ::testing::Test {
protected:
    apoyo::CASAPRUEBA casa;
    IMAGENES* g = nullptr;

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
        std::this_thread::sleep_for(400ms);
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
    EXPECT_TRUE(final.salio);
    EXPECT_EQ(final.estado, 1);
    EXPECT_EQ(final.errores, "");
    EXPECT_EQ(final.salida, "");
}

// Each case holds keys for one event and then Return for the next: the program
// ends there only if the selection is "Salir" by then.
TEST_F(MenuPrincipal, HeldKeysMoveTheSelectionOncePerEvent)
{
    struct CASO {
        const char* nombre;
        int inicial;
        std::vector<SDLKey> teclas;
        std::string salida;
    };
    const CASO casos[] = {
        {"up and down together", MENU::salir, {SDLK_UP, SDLK_DOWN}, "UPDOWNRefresco\n"},
        {"up on the first entry", MENU::normal, {SDLK_UP}, "UPRefresco\n"},
        {"down onto the last entry", MENU::lista, {SDLK_DOWN}, "DOWNRefresco\n"},
        {"no key: the first event only draws the menu", MENU::salir, {}, "Refresco\n"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const apoyo::FINAL final = apoyo::enhijo(
            [&] {
                apoyo::suelta();
                for (SDLKey tecla : caso.teclas)
                    SDL_GetKeyState(nullptr)[tecla] = 1;
                apoyo::encola(1);
                pulsaretornodespues();
                g->mainmenu(caso.inicial);
            },
            15);
        EXPECT_TRUE(final.salio);
        EXPECT_EQ(final.estado, 1);
        EXPECT_EQ(final.salida, caso.salida);
        EXPECT_EQ(final.errores, "");
    }
}

TEST_F(MenuPrincipal, CompletionScreenShowsTheNoteBelowOneHundred)
{
    const std::pair<int, std::string> casos[] = {{100, "Refresco\n100"}, {99, "Refresco\n99Refresco\n"}};
    for (const auto& [resultado, salida] : casos) {
        SDL_WM_SetCaption("otro", nullptr);
        const auto antes = std::chrono::steady_clock::now();
        apoyo::CAPTURA captura;
        g->pantallafinal(resultado);
        EXPECT_EQ(captura.salida(), salida) << resultado;
        EXPECT_EQ(captura.errores(), "") << resultado;
        EXPECT_GE(std::chrono::steady_clock::now() - antes, 3900ms) << "the screen stays four seconds";
        char* titulo = nullptr;
        SDL_WM_GetCaption(&titulo, nullptr);
        ASSERT_NE(titulo, nullptr);
        EXPECT_STREQ(titulo, "RETRATERO  -> Men\xc3\xba Principal <-");
    }
}

namespace {

// Processor time (user and system) a process has used so far, in clock ticks.
long tiempocpu(pid_t proceso)
{
    std::ifstream archivo("/proc/" + std::to_string(proceso) + "/stat");
    const std::string linea((std::istreambuf_iterator<char>(archivo)), std::istreambuf_iterator<char>());
    // Fields after the parenthesised command name: state is field 3, utime 14, stime 15.
    std::istringstream campos(linea.substr(linea.rfind(')') + 2));
    std::vector<std::string> valores;
    for (std::string campo; campos >> campo;)
        valores.push_back(campo);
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
