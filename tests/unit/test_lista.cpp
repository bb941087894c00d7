#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apoyosdl.h"
#include "ventana/decisiones/PAGINADOR.h"
#include "montaje.h"

namespace {

enum MOVIMIENTO { arriba, abajo, derecha, izquierda };

void mueve(PAGINADOR& pagina, MOVIMIENTO movimiento)
{
    switch (movimiento) {
    case arriba:
        pagina.arriba();
        break;
    case abajo:
        pagina.abajo();
        break;
    case derecha:
        pagina.derecha();
        break;
    case izquierda:
        pagina.izquierda();
        break;
    }
}

} // namespace

TEST(Paginador, RowsAndStepFromTheScreenHeight)
{
    // Both heights fit height / 10 - 1: 47 rows for 480 and 9 for 100. The step is one less than
    // the rows, so neighbouring pages share a name.
    const PAGINADOR pagina(480, 99);
    EXPECT_EQ(pagina.filas, 47);
    EXPECT_EQ(pagina.paso, 46);
    EXPECT_EQ(PAGINADOR(100, 3).filas, 9);
    EXPECT_EQ(pagina.inicio, 0);
    EXPECT_EQ(pagina.fila, 0);
}

TEST(Paginador, KeysMoveTheCursorAndTurnThePages)
{
    // fila counts from inicio, so the two add up to the index of the name under the cursor. ultimo
    // is the last index, not a count: -1 means an empty list.
    struct CASO {
        const char* nombre;
        int ultimo;
        int inicio, fila;
        MOVIMIENTO movimiento;
        int inicioesperado, filaesperada;
    };
    // Down leaves a page from row 45, since name 46 opens the next page; up from there keeps name
    // 46, now on row 46 of page 0. Up from the first of 100 names starts the page at 99 - 46 = 53,
    // so name 99 is on its last row.
    const CASO casos[] = {
        {"down inside the page", 99, 0, 44, abajo, 0, 45},
        {"down on row 45 of the first page", 99, 0, 45, abajo, 46, 0},
        {"up on the top row goes back to the same name", 99, 46, 0, arriba, 0, 46},
        {"down on row 45 of the page at 46 (name 91)", 99, 46, 45, abajo, 92, 0},
        {"down on the last name", 99, 92, 7, abajo, 0, 0},
        {"up on the first name shows 53 to 99", 99, 0, 0, arriba, 53, 46},
        {"up on the top row of the page at 53", 99, 53, 0, arriba, 7, 46},
        {"up on the top row of a page starting below the step", 99, 7, 0, arriba, 0, 46},
        {"up inside the page", 99, 46, 10, arriba, 46, 9},
        {"right turns the page", 99, 0, 10, derecha, 46, 0},
        {"right on the page at 46", 99, 46, 3, derecha, 92, 0},
        {"right on the page that shows the last name", 99, 92, 2, derecha, 92, 7},
        {"left turns back", 99, 92, 5, izquierda, 46, 0},
        {"left to the first page", 99, 46, 5, izquierda, 0, 0},
        {"left on the first page", 99, 0, 5, izquierda, 0, 0},
        {"left on a page starting below the step", 99, 7, 3, izquierda, 7, 0},
        {"few: down on the last goes to the first", 4, 0, 4, abajo, 0, 0},
        {"few: down", 4, 0, 2, abajo, 0, 3},
        {"few: up on the first goes to the last", 4, 0, 0, arriba, 0, 4},
        {"few: right goes to the last", 4, 0, 2, derecha, 0, 4},
        {"few: left goes to row 0", 4, 0, 3, izquierda, 0, 0},
        {"one name: up", 0, 0, 0, arriba, 0, 0},
        {"one name: down", 0, 0, 0, abajo, 0, 0},
        {"one name: right", 0, 0, 0, derecha, 0, 0},
        {"47 names: down on row 45 wraps", 46, 0, 45, abajo, 0, 0},
        {"47 names: up on the first", 46, 0, 0, arriba, 0, 46},
        {"48 names: down on row 45 turns the page", 47, 0, 45, abajo, 46, 0},
        {"48 names: down on the next page", 47, 46, 0, abajo, 46, 1},
        {"empty: up", -1, 0, 0, arriba, 0, 0},
        {"empty: down", -1, 0, 0, abajo, 0, 0},
        {"empty: right", -1, 0, 0, derecha, 0, 0},
        {"empty: left", -1, 0, 0, izquierda, 0, 0},
    };
    for (const CASO& caso : casos) {
        PAGINADOR pagina(480, caso.ultimo);
        pagina.inicio = caso.inicio;
        pagina.fila = caso.fila;
        mueve(pagina, caso.movimiento);
        EXPECT_EQ(pagina.inicio, caso.inicioesperado) << caso.nombre;
        EXPECT_EQ(pagina.fila, caso.filaesperada) << caso.nombre;
    }
}

TEST(Paginador, KeysAtAnEventChooseOrHaveThePageDrawn)
{
    constexpr TECLAS nada{}, retorno{.retorno = true}, abajo{.abajo = true},
        retornoabajo{.retorno = true, .abajo = true}, abajoderecha{.abajo = true, .derecha = true},
        cierre{.retorno = true, .abajo = true, .cierre = true};
    struct PASO {
        TECLAS teclas;
        bool elige, redibuja;
        int inicio, fila;
        bool cierra = false;
    };
    struct CASO {
        const char* nombre;
        int ultimo;
        std::vector<PASO> pasos;
    };
    // Down and right held together act in that order: row 1, then the page at 46 with row 0; the
    // other order would end on row 1. Return at the first event chooses and skips the drawing that
    // was due.
    const CASO casos[] = {
        {"the first event draws the first page, idle ones nothing",
         99, {{nada, false, true, 0, 0}, {nada, false, false, 0, 0}}},
        {"an arrow moves the cursor and draws the page", 99, {{nada, false, true, 0, 0}, {abajo, false, true, 0, 1}}},
        {"each arrow on what the one before left", 99, {{abajoderecha, false, true, 46, 0}}},
        {"return chooses the first name", 99, {{retorno, true, false, 0, 0}}},
        {"the arrows move before return chooses", 99, {{nada, false, true, 0, 0}, {retornoabajo, true, false, 0, 1}}},
        {"an empty index: return ends the browser", -1, {{nada, false, true, 0, 0}, {retorno, true, false, 0, 0}}},
        {"a close request ends the program: nothing moves, nothing is chosen", 99,
         {{nada, false, true, 0, 0}, {cierre, false, false, 0, 0, true}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PAGINADOR pagina(480, caso.ultimo);
        for (const PASO& paso : caso.pasos) {
            const PAGINADOR::JUGADA jugada = pagina.pulsa(paso.teclas);
            EXPECT_EQ(jugada.cierra, paso.cierra);
            EXPECT_EQ(jugada.elige, paso.elige);
            EXPECT_EQ(jugada.redibuja, paso.redibuja);
            EXPECT_EQ(pagina.inicio, paso.inicio);
            EXPECT_EQ(pagina.fila, paso.fila);
        }
    }
}

// Walks the states as a graph: each one taken from pendientes is tried with the four moves, and
// estados keeps a state from being queued twice, so the walk ends. The sizes lie around the page
// limits: 46 is the last index on the first page, 92 (46 + 46) the last on the page at 46.
TEST(Paginador, CursorAlwaysOnANameAndEveryNameReachable)
{
    // Every state the keys can lead to from the opening one.
    for (int ultimo : {0, 1, 2, 45, 46, 47, 48, 92, 93, 99}) {
        std::set<std::pair<int, int>> estados{{0, 0}};
        std::vector<std::pair<int, int>> pendientes{{0, 0}};
        std::set<int> nombres;
        while (!pendientes.empty()) {
            const auto [inicio, fila] = pendientes.back();
            pendientes.pop_back();
            for (MOVIMIENTO movimiento : {arriba, abajo, derecha, izquierda}) {
                PAGINADOR pagina(480, ultimo);
                pagina.inicio = inicio;
                pagina.fila = fila;
                mueve(pagina, movimiento);
                ASSERT_GE(pagina.inicio, 0) << ultimo;
                ASSERT_GE(pagina.fila, 0) << ultimo;
                ASSERT_LE(pagina.fila, pagina.paso) << ultimo;
                ASSERT_LE(pagina.elegido(), ultimo) << ultimo;
                nombres.insert(pagina.elegido());
                if (estados.insert({pagina.inicio, pagina.fila}).second)
                    pendientes.push_back({pagina.inicio, pagina.fila});
            }
        }
        // No name recorded exceeds ultimo and the set holds no duplicates, so ultimo + 1 entries
        // mean that every index was reached.
        EXPECT_EQ(nombres.size(), static_cast<size_t>(ultimo) + 1) << ultimo;
    }
}

namespace {

class Lista : public ::testing::Test {
protected:
    apoyo::CASAPRUEBA casa;
    VENTANA* g = nullptr;
    std::string salida, errores;

    void arranca(const std::vector<apoyo::IMAGENCACHE>& imagenes)
    {
        casa.cuenta("yo_hotmail_com", imagenes);
        g = apoyo::arrancaprograma();
    }

    // Opens the browser on these keys, queued before it opens: pressed and held
    // in this order, or tapped one after another.
    void abre(const std::vector<SDLKey>& teclas, char (&nombre)[255], bool toques = false)
    {
        apoyo::suelta();
        if (toques)
            apoyo::toca(teclas);
        else
            apoyo::pulsa(teclas);
        // Capturing starts after the keys are queued, so it holds the text of this run of the list
        // alone.
        apoyo::CAPTURA captura;
        g->listacontactos(nombre);
        salida = captura.salida();
        errores = captura.errores();
        apoyo::suelta();
    }
};

} // namespace

TEST_F(Lista, ChoosingMakesTheNameCurrent)
{
    arranca({montaje::imagen("dddd@x"), montaje::imagen("bb@x"), montaje::imagen("a@x"), montaje::imagen("ccc@x")});
    struct CASO {
        const char* nombre;
        std::vector<SDLKey> teclas;
        bool toques;
        std::string elegido;
        int posicion;
    };
    const CASO casos[] = {
        {"Return typed ahead: the first name", {SDLK_RETURN}, false, "a@x", 0},
        {"a tap of down, then Return", {SDLK_DOWN, SDLK_RETURN}, true, "bb@x", 1},
        {"down held: it acts again at Return's press", {SDLK_DOWN, SDLK_RETURN}, false, "ccc@x", 2},
        {"up on the first name: the last", {SDLK_UP, SDLK_RETURN}, true, "dddd@x", 3},
        {"right: the last", {SDLK_RIGHT, SDLK_RETURN}, true, "dddd@x", 3},
        // Several arrows held act in the order up, down, right, left, each on what the one before left.
        {"down, then left", {SDLK_LEFT, SDLK_DOWN, SDLK_RETURN}, false, "a@x", 0},
        {"up, then right", {SDLK_RIGHT, SDLK_UP, SDLK_RETURN}, false, "dddd@x", 3},
        {"right, then left", {SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN}, false, "a@x", 0},
    };
    const apoyo::FOTOINDICE cargado(g->trata->lista);
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        montaje::elige(*g, "ccc@x");
        char nombre[255] = "antes";
        abre(caso.teclas, nombre, caso.toques);
        EXPECT_EQ(salida, "Devuelvo: " + caso.elegido + "\nContactoac: " + caso.elegido + "\n");
        EXPECT_EQ(errores, "");
        EXPECT_EQ(nombre, caso.elegido);
        EXPECT_EQ(montaje::actual(*g), caso.elegido);
        EXPECT_EQ(g->actual.posicion, caso.posicion);
        EXPECT_EQ(apoyo::FOTOINDICE(g->trata->lista), cargado) << "the index is as loaded";
    }
}

TEST_F(Lista, EmptyIndexChoosesNothing)
{
    arranca({montaje::huerfana()});
    char nombre[255] = "antes";
    abre({SDLK_RETURN}, nombre);
    EXPECT_STREQ(nombre, "antes");
    EXPECT_EQ(salida, "");
    EXPECT_EQ(errores, "");
    EXPECT_EQ(g->actual.contactoac, nullptr);
}
