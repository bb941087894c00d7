// Which of an export's progress frames reach the display, and when. This
// binary's own SDL_UpdateRects, SDL_UpdateRect and SDL_Flip stand in for
// SDL's (which do nothing on the dummy driver) and note the bar each update
// shows. No check needs a call to be quick: where a frame must be due, well
// over the pause is let pass; where frames come quickly, as many may be shown
// as the time those calls took allows.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ventana/decisiones/MARCOPROGRESO.h"
#include "amsn/DESENLACE.h"
#include "config.h"
#include "ventana/COLOR.h"
#include "ventana/PANTALLAPROGRESO.h"

namespace {

// The width of the bar in each update, in order.
std::vector<int> mostradas;

bool rojo(SDL_Surface* pantalla, int x, int y)
{
    Uint32 valor = 0;
    const auto* fila = static_cast<const Uint8*>(pantalla->pixels) + y * pantalla->pitch;
    memcpy(&valor, fila + x * pantalla->format->BytesPerPixel, pantalla->format->BytesPerPixel);
    Uint8 r = 0, v = 0, a = 0;
    SDL_GetRGB(valor, pantalla->format, &r, &v, &a);
    return r == 255 && v == 0 && a == 0;
}

// The bar's right end: the last column red on most of its 10 rows (the texts
// cross it in the middle).
void anota(SDL_Surface* pantalla)
{
    SDL_LockSurface(pantalla);
    int ancho = 0;
    for (int x = 10; x < pantalla->w; ++x) {
        int filas = 0;
        for (int y = 50; y < 60; ++y)
            filas += rojo(pantalla, x, y);
        if (filas >= 5)
            ancho = x - 9;
    }
    SDL_UnlockSurface(pantalla);
    mostradas.push_back(ancho);
}

} // namespace

extern "C" void SDL_UpdateRects(SDL_Surface* screen, int, SDL_Rect*)
{
    anota(screen);
}

extern "C" void SDL_UpdateRect(SDL_Surface* screen, Sint32, Sint32, Uint32, Uint32)
{
    anota(screen);
}

extern "C" int SDL_Flip(SDL_Surface* screen)
{
    anota(screen);
    return 0;
}

namespace {

std::string archivo(int porcentaje)
{
    return "ana_" + std::to_string(porcentaje) + ".png";
}

// The bar the frame of that picture draws.
int barra(int porcentaje)
{
    return MARCOPROGRESO::calcula(porcentaje, resolX, archivo(porcentaje).size()).anchobarra;
}

void dejapasar()
{
    std::this_thread::sleep_for(3 * PANTALLAPROGRESO::pausa);
}

// A black window with the font of the program, and its progress frames.
class Progreso : public ::testing::Test {
protected:
    SDL_Surface* screen = nullptr;
    TTF_Font* fuente = nullptr;
    COLOR color;
    std::unique_ptr<PANTALLAPROGRESO> progreso;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        screen = SDL_SetVideoMode(resolX, resolY, 32, SDL_SWSURFACE);
        fuente = TTF_OpenFont("comic.ttf", 12);
        ASSERT_TRUE(screen && fuente) << SDL_GetError();
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        progreso = std::make_unique<PANTALLAPROGRESO>(screen, &color, fuente, resolX);
        progreso->empieza();
        mostradas.clear();
    }

    void TearDown() override
    {
        progreso.reset();
        TTF_CloseFont(fuente);
        TTF_Quit();
        SDL_Quit();
    }

    void imagen(int porcentaje) { progreso->imagen(porcentaje, archivo(porcentaje)); }
};

} // namespace

TEST_F(Progreso, FramesThatComeQuicklyWaitAndTheLastIsShownAtTheEnd)
{
    const auto antes = std::chrono::steady_clock::now();
    for (int porcentaje = 20; porcentaje < 70; ++porcentaje) {
        imagen(porcentaje);
        progreso->copiando();
    }
    const auto tardaron = std::chrono::steady_clock::now() - antes;
    const std::vector<int> entretanto = mostradas;
    ASSERT_FALSE(entretanto.empty());
    EXPECT_EQ(entretanto.front(), barra(20)) << "the first frame is shown at once";
    EXPECT_LE(static_cast<long long>(entretanto.size()), 1 + tardaron / PANTALLAPROGRESO::pausa)
        << "50 frames in " << std::chrono::duration<double, std::milli>(tardaron).count() << " ms";
    progreso->termina();
    EXPECT_EQ(mostradas.back(), barra(69)) << "the last frame is shown as the export ends";
    EXPECT_LE(mostradas.size(), entretanto.size() + 1);
}

TEST_F(Progreso, AFrameIsShownByItsPictureWhenDueElseByTheCopyStillRunning)
{
    imagen(20);
    dejapasar();
    imagen(30);
    EXPECT_EQ(mostradas, (std::vector<int>{barra(20), barra(30)})) << "no update for the pause: shown at once";
    imagen(40);
    dejapasar();
    progreso->copiando();
    EXPECT_EQ(mostradas, (std::vector<int>{barra(20), barra(30), barra(40)}));
    progreso->copiando();
    progreso->termina();
    EXPECT_EQ(mostradas, (std::vector<int>{barra(20), barra(30), barra(40)})) << "each frame is shown once";
}

TEST_F(Progreso, FramesPastAHundredAreNeverShownAndLeaveTheOneWaiting)
{
    imagen(90);
    imagen(100);
    imagen(101);
    imagen(102);
    dejapasar();
    progreso->copiando();
    progreso->termina();
    EXPECT_EQ(mostradas, (std::vector<int>{barra(90), barra(100)}));
}
