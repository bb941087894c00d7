#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "apoyo.h"
#include "util/CCadena.h"
#include "util/textos.h"

TEST(Concatena, JoinsInPlace)
{
    struct CASO {
        const char* destino;
        const char* origen;
        const char* esperado;
    };
    const CASO casos[] = {
        {"/saves amsn/", "ana", "/saves amsn/ana"},
        {"", "ana", "ana"},
        {"/saves amsn/", "", "/saves amsn/"},
        {"", "", ""},
    };
    for (const CASO& caso : casos) {
        char destino[40];
        strcpy(destino, caso.destino);
        EXPECT_TRUE(concatena(destino, caso.origen));
        EXPECT_STREQ(destino, caso.esperado) << caso.destino << " + " << caso.origen;
    }
}

TEST(Concatena, WritesOnlyTheOrigenAndItsTerminator)
{
    char destino[16];
    memset(destino, 'X', sizeof destino);
    strcpy(destino, "ab"); // L = 2
    EXPECT_TRUE(concatena(destino, "cde")); // M = 3: bytes 2..5
    EXPECT_STREQ(destino, "abcde");
    // Two bytes, three more and the terminator fill 0 to 5, so 6 to 15 must still hold the X.
    for (size_t i = 6; i < sizeof destino; ++i)
        EXPECT_EQ(destino[i], 'X') << "byte " << i;
}

TEST(Concatena, CutsAnOverlongOrigenAtTheCapacity)
{
    // Two char arrays in one struct lie side by side without padding, so a write past destino
    // would land in guarda.
    struct {
        char destino[8];
        char guarda[8];
    } memoria;
    memset(&memoria, 'G', sizeof memoria);
    strcpy(memoria.destino, "abc");
    EXPECT_FALSE(concatena(memoria.destino, "0123456789"));
    // Of 8 bytes, 3 are taken and 1 is kept for the terminator, which leaves room for 4 of the 10
    // digits.
    EXPECT_STREQ(memoria.destino, "abc0123");
    EXPECT_EQ(std::string(memoria.guarda, sizeof memoria.guarda), "GGGGGGGG");

    // A full array has no end of text to append after; it must be refused and left as it was.
    char lleno[4] = {'a', 'b', 'c', 'd'}; // no terminator at all
    EXPECT_FALSE(concatena(lleno, "x"));
    EXPECT_EQ(std::string(lleno, 4), "abcd");
}

TEST(Contiene, FindsARunOfBytes)
{
    struct CASO {
        const char* cadena;
        const char* buscada;
        int esperado;
    };
    // A plain search, not a test of the ending: \".png\" is found inside \"a.png.old\". Case
    // matters, and an empty text is found in anything, even in another empty one.
    const CASO casos[] = {
        {"a.png", ".png", 1},     {".png", ".png", 1}, {"a.png.old", ".png", 1}, {"png", ".png", 0},
        {"a.PNG", ".png", 0},     {"", ".png", 0},     {"anything", "", 1},      {"", "", 1},
        {"x.data", ".dat", 1},    {"ab_hotmail_com", "_hotmail_", 1},
    };
    for (const CASO& caso : casos)
        EXPECT_EQ(contiene(caso.cadena, caso.buscada), caso.esperado) << caso.cadena << " / " << caso.buscada;
}

// A text read in pieces: the bytes that may begin a character the next piece
// completes wait for it, and what comes before them is mended as in the whole.
TEST(Utf8, ACharacterCutByThePiecesEndWaitsForTheNext)
{
    const std::pair<std::string, size_t> casos[] = {
        {"", 0},
        {"ana", 0},
        {"\xC3", 1},
        {"a\xC3", 1},
        {"\xC3\xA1", 0},
        {"\xE2", 1},
        {"\xE2\x82", 2},
        {"\xE2\x82\xAC", 0},
        {"\xF0", 1},
        {"\xF0\x9F", 2},
        {"\xF0\x9F\x98", 3},
        {"\xF0\x9F\x98\x80", 0},
        {"\xE0\x80", 0},       // E0 takes A0 to BF next: ill-formed already
        {"\xED\xA0", 0},       // a surrogate
        {"\xF4\x90", 0},       // past U+10FFFF
        {"\xF5", 0},
        {"\xC0", 0},
        {"\x80", 0},
        {"x\x9F\x98", 0},
        {"\xC3\xC3", 1},
        {"\xE2\x82\xE2\x82", 2},
    };
    for (const auto& [texto, cortado] : casos)
        EXPECT_EQ(largocortado(texto), cortado) << testing::PrintToString(texto);

    const std::string textos[] = {
        "ñandú €𝄞", "a\xE2\x82z\xE2\x82\xAC", "\xF0\x9F\x98x\xC3", "\xED\xA0\x80\xF4\x90\x80\x80\xC3\xA1\xA1",
        "\xE0\xA0\xE0\x80\xF0\x9F\x98\x80\xC0\xAF", "\xFF\xFE\xEF\xBB\xBF<\xE2",
    };
    for (const std::string& texto : textos) {
        for (size_t pieza = 1; pieza <= 5; ++pieza) {
            std::string reparado, espera;
            for (size_t i = 0; i < texto.size(); i += pieza) {
                espera += texto.substr(i, pieza);
                const size_t corte = espera.size() - largocortado(espera);
                anadereparado(reparado, std::string_view(espera).substr(0, corte));
                espera.erase(0, corte);
            }
            EXPECT_LT(espera.size(), 4u);
            anadereparado(reparado, espera);
            EXPECT_EQ(reparado, utf8reparado(texto)) << testing::PrintToString(texto) << " in pieces of " << pieza;
        }
    }
}

TEST(Numerocar, WritesDecimalDigits)
{
    struct CASO {
        int valor;
        const char* esperado;
    };
    // The largest int has 10 digits and fills the 11 bytes with its terminator. Negative values
    // give an empty text.
    const CASO casos[] = {{0, "0"}, {7, "7"}, {42, "42"}, {100, "100"}, {2147483647, "2147483647"},
                          {-1, ""}, {-2147483647 - 1, ""}};
    for (const CASO& caso : casos) {
        char destino[11];
        memset(destino, 'X', sizeof destino);
        EXPECT_EQ(numerocar(caso.valor, destino), nullptr);
        EXPECT_STREQ(destino, caso.esperado) << caso.valor;
    }
}

TEST(Numerocar, WithoutABufferReturnsANewText)
{
    char* nuevo = numerocar(2024, nullptr);
    ASSERT_NE(nuevo, nullptr);
    EXPECT_STREQ(nuevo, "2024");
    nuevo[254] = 'x'; // 255 bytes are ours
    // The text was allocated with new[] and belongs to the caller.
    delete[] nuevo;
}

TEST(Numerocar, CutsAtASmallBuffer)
{
    char destino[4];
    numerocar(123456, destino);
    EXPECT_STREQ(destino, "123");
}

TEST(Pausas, SleepTheirTime)
{
    using reloj = std::chrono::steady_clock;
    // Times a pause with a clock that does not jump when the system's date is changed.
    auto mide = [](auto&& pausa) {
        const auto antes = reloj::now();
        pausa();
        return std::chrono::duration<double>(reloj::now() - antes).count();
    };
    EXPECT_LT(mide([] { delaya(0); }), 0.005);
    EXPECT_LT(mide([] { delay(0); }), 0.005);
    // delaya counts in tenths of a millisecond: 1000 is 0.1 s. delay takes seconds, fractions
    // included.
    const double cienms = mide([] { delaya(1000); });
    EXPECT_GE(cienms, 0.1);
    EXPECT_LT(cienms, 0.5);
    const double diezms = mide([] { delaya(100); });
    EXPECT_GE(diezms, 0.01);
    EXPECT_LT(diezms, 0.09);
    const double segundo = mide([] { delay(1.2f); });
    EXPECT_GE(segundo, 1.2);
    EXPECT_LT(segundo, 2.0);
}

TEST(CCadena, BuildsFromAText)
{
    const CCadena vacia(nullptr);
    EXPECT_STREQ(vacia.texto, "");
    EXPECT_EQ(vacia.longitud, 0u);
    const CCadena ana("ana");
    EXPECT_STREQ(ana.texto, "ana");
    EXPECT_EQ(ana.longitud, 3u);
    const std::string larga(1500, 'z');
    const CCadena cortada(larga.c_str());
    // Longer texts are cut to 999 characters.
    EXPECT_EQ(cortada.longitud, 999u);
    EXPECT_EQ(std::string(cortada.texto), larga.substr(0, 999));
}

// The carousel traces its label's copy; the record itself prints nothing.
TEST(CCadena, AssignmentCopiesTheTextAlone)
{
    CCadena destino;
    const CCadena origen("b@hotmail.com");
    apoyo::CAPTURA captura;
    destino = origen;
    EXPECT_EQ(captura.salida(), "");
    EXPECT_STREQ(destino.texto, "b@hotmail.com");
    EXPECT_EQ(destino.longitud, 13u);
}
