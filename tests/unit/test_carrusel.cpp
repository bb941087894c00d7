#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "apoyosdl.h"
#include "ventana/decisiones/CARRUSEL.h"
#include "montaje.h"

namespace {

// One advance writes exactly this text to stdout, so finding it once also proves that a call
// advanced once; the space after Return is part of it.
constexpr const char* trazaavance = "Operador igual Ccadena\nStrcp\nReturn \n";

// Addresses of different lengths, so each label's surface tells whose it is.
const char* const a = "a@x";
const char* const b = "bb@x";
const char* const c = "ccc@x";
const char* const d = "dddd@x";
const char* const e = "eeeee@x";

// The three slots, left to right, and the current contact after an advance.
struct VISTA {
    std::vector<std::string> huecos;
    std::string actual;
    // Zero-based place in the list, which runs in address order and not in the order the cache was
    // made: with contacts c, a, b, contact a is at 0.
    int posicion;
};

struct RONDA {
    const char* nombre;
    std::vector<std::string> contactos;
    VISTA arranque;
    std::vector<VISTA> avances; // what each later advance leaves
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RONDA;
// failures then show the name instead of raw bytes.
void PrintTo(const RONDA& ronda, std::ostream* os)
{
    *os << ronda.nombre;
}

class Carrusel : public ::testing::Test {
protected:
    apoyo::CASAPRUEBA casa;
    VENTANA* g = nullptr;

    void arranca(const std::vector<std::string>& contactos)
    {
        std::vector<apoyo::IMAGENCACHE> imagenes;
        for (const std::string& contacto : contactos)
            imagenes.push_back(montaje::imagen(contacto));
        // The picker refuses a cache without files, so a run with no contacts still needs a
        // picture; huerfana supplies one that leaves the contact list empty.
        if (imagenes.empty())
            imagenes.push_back(montaje::huerfana());
        casa.cuenta("yo_hotmail_com", imagenes);
        g = apoyo::arrancaprograma();
    }

    int anchotexto(const std::string& texto)
    {
        int ancho = 0, alto = 0;
        TTF_SizeUTF8(g->fuente, texto.c_str(), &ancho, &alto);
        return ancho;
    }

    // Every slot holds a picture, and a label as wide as its contact's address.
    void compruebahuecos(const std::vector<std::string>& esperado)
    {
        // Index 0 is the left slot and 2 the right one; esperado needs three entries, as it is
        // indexed without a check. A failed ASSERT leaves just this method, so compruebavista goes
        // on with its other checks.
        SDL_Surface* const imagenes[3] = {g->imgizq, g->imgcen, g->imgder};
        SDL_Surface* const nombres[3] = {g->nomizq, g->nomcen, g->nomder};
        for (int hueco = 0; hueco < 3; ++hueco) {
            SCOPED_TRACE("slot " + std::to_string(hueco));
            ASSERT_NE(imagenes[hueco], nullptr);
            EXPECT_EQ(imagenes[hueco]->w, 98);
            // An empty address has no label surface at all, rather than one of zero width.
            if (esperado[hueco].empty()) {
                EXPECT_EQ(nombres[hueco], nullptr);
            } else {
                ASSERT_NE(nombres[hueco], nullptr);
                EXPECT_EQ(nombres[hueco]->w, anchotexto(esperado[hueco]));
            }
        }
    }

    void compruebavista(const VISTA& vista)
    {
        compruebahuecos(vista.huecos);
        EXPECT_EQ(montaje::actual(*g), vista.actual);
        EXPECT_EQ(g->actual.posicion, vista.posicion);
        EXPECT_STREQ(g->nombreactual, vista.actual.c_str());
    }
};

class CarruselRonda : public Carrusel, public ::testing::WithParamInterface<RONDA> {};

} // namespace

TEST_P(CarruselRonda, StartUpFillsTheSlotsAndEachAdvanceShiftsThem)
{
    const RONDA& ronda = GetParam();
    arranca(ronda.contactos);
    const apoyo::FOTOINDICE cargado(g->trata->lista);
    {
        SCOPED_TRACE("after start-up");
        compruebavista(ronda.arranque);
    }
    for (size_t i = 0; i < ronda.avances.size(); ++i) {
        SCOPED_TRACE("advance " + std::to_string(i + 1));
        apoyo::CAPTURA captura;
        g->siguientecontacto();
        EXPECT_EQ(captura.salida(), trazaavance);
        EXPECT_EQ(captura.errores(), "");
        compruebavista(ronda.avances[i]);
        EXPECT_EQ(apoyo::FOTOINDICE(g->trata->lista), cargado) << "the index is as loaded";
        EXPECT_EQ(g->color.color.r, 255) << "left yellow";
        EXPECT_EQ(g->color.color.g, 255) << "left yellow";
        EXPECT_EQ(g->color.color.b, 0) << "left yellow";
    }
}

// Start-up leaves the position at 3 modulo the number of contacts: 5 give 3, 2 give 1, 3 give 0.
// An advance drops the left slot, shifts the others and puts the new current contact on the right,
// wrapping after the last: {c, d, e} becomes {d, e, a} at position 0.
INSTANTIATE_TEST_SUITE_P(
    Contactos, CarruselRonda,
    ::testing::Values(
        RONDA{"FiveContacts",
              {a, b, c, d, e},
              {{b, c, d}, d, 3},
              {{{c, d, e}, e, 4}, {{d, e, a}, a, 0}, {{e, a, b}, b, 1}}},
        RONDA{"OneContact", {a}, {{a, a, a}, a, 0}, {{{a, a, a}, a, 0}}},
        RONDA{"TwoContacts", {b, a}, {{b, a, b}, b, 1}, {{{a, b, a}, a, 0}, {{b, a, b}, b, 1}}},
        RONDA{"ThreeContacts", {c, a, b}, {{b, c, a}, a, 0}, {{{c, a, b}, b, 1}}},
        RONDA{"EmptyAddress", {"", b}, {{b, "", b}, b, 1}, {{{"", b, ""}, "", 0}}}),
    [](const ::testing::TestParamInfo<RONDA>& info) { return info.param.nombre; });

TEST_F(Carrusel, EmptyIndexShowsPicturesWithoutLabels)
{
    arranca({});
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta ? "after one more advance" : "after start-up");
        EXPECT_NE(g->imgizq, nullptr);
        EXPECT_NE(g->imgcen, nullptr);
        EXPECT_NE(g->imgder, nullptr);
        EXPECT_EQ(g->nomizq, nullptr);
        EXPECT_EQ(g->nomcen, nullptr);
        EXPECT_EQ(g->nomder, nullptr);
        EXPECT_EQ(g->actual.contactoac, nullptr);
        apoyo::CAPTURA captura;
        g->siguientecontacto();
        EXPECT_EQ(captura.salida(), trazaavance);
    }
}

TEST_F(Carrusel, AdvanceGoesOnFromTheContactChosenInTheList)
{
    arranca({a, b, c, d, e});
    struct CASO {
        const char* elegido;
        const char* siguiente;
        int posicion;
    };
    const CASO casos[] = {{b, c, 2}, {e, a, 0}, {a, b, 1}};
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.elegido);
        montaje::elige(*g, caso.elegido);
        apoyo::CAPTURA captura;
        g->siguientecontacto();
        captura.salida();
        EXPECT_EQ(montaje::actual(*g), caso.siguiente);
        EXPECT_EQ(g->actual.posicion, caso.posicion);
        ASSERT_NE(g->nomder, nullptr);
        EXPECT_EQ(g->nomder->w, anchotexto(caso.siguiente));
    }
}

TEST_F(Carrusel, SlideEndsOnTheBareBackgroundWithTheNextContactNamed)
{
    arranca({a, b, c, d, e});
    char nombre[255] = "antes";
    SDL_WM_SetCaption("otro", nullptr);
    apoyo::CAPTURA captura;
    g->deslizacarrusel(nombre);
    EXPECT_EQ(captura.salida(), trazaavance) << "one advance";
    EXPECT_STREQ(nombre, e);
    compruebavista({{c, d, e}, e, 4});

    char* titulo = nullptr;
    SDL_WM_GetCaption(&titulo, nullptr);
    ASSERT_NE(titulo, nullptr);
    EXPECT_STREQ(titulo, "RETRATERO  -> Men\xc3\xba Principal <-");

    // The carousel is not left on the screen: it shows the background alone.
    int distintos = 0;
    SDL_LockSurface(g->screen);
    SDL_LockSurface(g->fondo);
    for (int y = 0; y < g->screen->h; ++y)
        for (int x = 0; x < g->screen->w; ++x) {
            // Pixels are copied by their byte size into zeroed integers and turned into RGB, since
            // the two surfaces may differ in format and pitch. The bounds are the screen's, so the
            // background must be at least as large.
            Uint32 p = 0, q = 0;
            memcpy(&p, static_cast<Uint8*>(g->screen->pixels) + y * g->screen->pitch + x * g->screen->format->BytesPerPixel,
                   g->screen->format->BytesPerPixel);
            memcpy(&q, static_cast<Uint8*>(g->fondo->pixels) + y * g->fondo->pitch + x * g->fondo->format->BytesPerPixel,
                   g->fondo->format->BytesPerPixel);
            Uint8 r1, g1, b1, r2, g2, b2;
            SDL_GetRGB(p, g->screen->format, &r1, &g1, &b1);
            SDL_GetRGB(q, g->fondo->format, &r2, &g2, &b2);
            distintos += r1 != r2 || g1 != g2 || b1 != b2;
        }
    SDL_UnlockSurface(g->fondo);
    SDL_UnlockSurface(g->screen);
    EXPECT_EQ(distintos, 0);
}

// The third is an integer division: 601 / 3 is 200, so offsets 0 to 198 give 100 frames, and a
// width of 2 gives none.
TEST(CarruselPlano, SlideFrameCount)
{
    // Offsets 0, 2, 4, … while below a third of the width.
    const std::pair<int, int> casos[] = {{600, 100}, {0, 0}, {2, 0}, {3, 1}, {6, 1}, {9, 2}, {12, 2}, {601, 100}};
    for (const auto& [ancho, marcos] : casos)
        EXPECT_EQ(CARRUSEL::nmarcos(ancho), marcos) << ancho;
}

TEST(CarruselPlano, SlotPositionsOn600By480)
{
    struct CASO {
        CARRUSEL::HUECO hueco;
        CARRUSEL::PUNTO imagen, etiqueta;
    };
    // Pictures stand 200 apart, a third of 600; each label starts 10 to the left of its picture's
    // x and 110 below its y.
    const CASO casos[] = {{CARRUSEL::izquierdo, {100, 185}, {90, 295}},
                          {CARRUSEL::central, {300, 185}, {290, 295}},
                          {CARRUSEL::derecho, {500, 185}, {490, 295}}};
    for (const CASO& caso : casos) {
        const CARRUSEL::PUNTO imagen = CARRUSEL::posicionimagen(caso.hueco, 600, 480);
        const CARRUSEL::PUNTO etiqueta = CARRUSEL::posicionetiqueta(caso.hueco, 600, 480);
        EXPECT_EQ(imagen.x, caso.imagen.x) << caso.hueco;
        EXPECT_EQ(imagen.y, caso.imagen.y) << caso.hueco;
        EXPECT_EQ(etiqueta.x, caso.etiqueta.x) << caso.hueco;
        EXPECT_EQ(etiqueta.y, caso.etiqueta.y) << caso.hueco;
    }
}

namespace {

// A plain index of these addresses, one picture each.
struct INDICE {
    CLista lista;
    explicit INDICE(const std::vector<std::string>& contactos)
    {
        for (size_t k = 0; k < contactos.size(); ++k)
            lista.insertar(new CNodo(contactos[k], apoyo::imagen(static_cast<int>(k) + 1)));
    }
    const CNodo* nodo(int k) const
    {
        const CNodo* nodo = lista.primero;
        for (int i = 0; i < k && nodo; ++i)
            nodo = nodo->sig;
        return nodo;
    }
};

std::string direccion(const CNodo* nodo)
{
    return nodo ? nodo->contacto : "(ninguno)";
}

} // namespace

// The window's place in the index after each advance or choice: the contact,
// and its index, which must stay the index of that contact.
TEST(ContactoActual, AdvancesAndChoicesMoveTheWindowsPlace)
{
    struct PASO {
        const char* elige; // null: an advance
        std::string actual;
        int posicion;
    };
    struct CASO {
        const char* nombre;
        std::vector<std::string> contactos;
        std::vector<PASO> pasos;
    };
    const CASO casos[] = {
        {"five: the first advance brings in the second, the sixth wraps",
         {e, c, a, d, b},
         {{nullptr, b, 1}, {nullptr, c, 2}, {nullptr, d, 3}, {nullptr, e, 4}, {nullptr, a, 0}, {nullptr, b, 1}}},
        {"two", {b, a}, {{nullptr, b, 1}, {nullptr, a, 0}, {nullptr, b, 1}}},
        {"one: every advance makes it current again", {a}, {{nullptr, a, 0}, {nullptr, a, 0}}},
        {"empty: nothing becomes current", {}, {{nullptr, "(ninguno)", 0}, {a, "(ninguno)", 0}, {nullptr, "(ninguno)", 0}}},
        {"the next advance goes on from the choice",
         {a, b, c, d, e},
         {{c, c, 2}, {nullptr, d, 3}, {e, e, 4}, {nullptr, a, 0}, {a, a, 0}, {nullptr, b, 1}}},
        {"a choice before any advance", {a, b, c}, {{c, c, 2}, {nullptr, a, 0}}},
        {"an absent name before any advance leaves none current", {a, b, c}, {{"x@x", "(ninguno)", 0}, {nullptr, b, 1}}},
        {"an absent name, or one in other case, leaves the place",
         {a, b, c},
         {{nullptr, b, 1}, {"BB@X", b, 1}, {"bb@x ", b, 1}, {"", b, 1}, {nullptr, c, 2}}},
        {"an empty address is a contact like any other",
         {"", b},
         {{nullptr, b, 1}, {"", "", 0}, {nullptr, b, 1}, {nullptr, "", 0}}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const INDICE indice(caso.contactos);
        CONTACTOACTUAL actual;
        for (size_t i = 0; i < caso.pasos.size(); ++i) {
            const PASO& paso = caso.pasos[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + (paso.elige ? std::string(" chooses ") + paso.elige : " advances"));
            if (paso.elige)
                actual.elige(indice.lista, CCadena(paso.elige));
            else
                actual.avanzacontacto(indice.lista);
            EXPECT_EQ(direccion(actual.contactoac), paso.actual);
            EXPECT_EQ(actual.posicion, paso.posicion);
            if (actual.contactoac) {
                EXPECT_EQ(indice.nodo(actual.posicion), actual.contactoac) << "the index is that contact's";
            }
        }
    }
}

// Each walker of the index keeps its own place: one moving leaves the other
// where it was, and the index as it was.
TEST(ContactoActual, TwoPlacesInOneIndexMoveApart)
{
    const INDICE indice({a, b, c, d, e});
    const apoyo::FOTOINDICE antes(indice.lista);
    CONTACTOACTUAL uno, otro;
    otro.elige(indice.lista, CCadena(d));
    for (int vuelta = 0; vuelta < 7; ++vuelta)
        uno.avanzacontacto(indice.lista);
    EXPECT_EQ(direccion(uno.contactoac), c);
    EXPECT_EQ(uno.posicion, 2);
    EXPECT_EQ(direccion(otro.contactoac), d);
    EXPECT_EQ(otro.posicion, 3);
    otro.avanzacontacto(indice.lista);
    EXPECT_EQ(direccion(otro.contactoac), e);
    uno.avanzacontacto(indice.lista);
    EXPECT_EQ(direccion(uno.contactoac), d);
    EXPECT_EQ(apoyo::FOTOINDICE(indice.lista), antes);
}
