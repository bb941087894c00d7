// The album's page as the model writes it: escaping, links, order, and how it
// reaches the disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "amsn/ALBUM.h"
#include "apoyo.h"

using namespace std::string_literals;

namespace {

const std::string fffd = "\xEF\xBF\xBD";

// One copy result as the page sees it: `titular` is the path of the picture under the save root
// and `fecha` its time. The cases with no picture pass an empty path and 0.
COPIAHECHA en(const std::string& titular, time_t fecha, COPIA copia = COPIA::hecha)
{
    return {copia, titular, "", fecha};
}

// What lies between the first `desde` after `tras` and the next `hasta`.
std::string entre(const std::string& texto, const std::string& desde, const std::string& hasta, size_t tras = 0)
{
    const size_t a = texto.find(desde, tras);
    if (a == std::string::npos)
        return {};
    // When `hasta` is missing, b is npos and the count below still exceeds what is left, so substr
    // returns the rest of the text instead of failing.
    const size_t b = texto.find(hasta, a + desde.size());
    return texto.substr(a + desde.size(), b - a - desde.size());
}

std::vector<std::string> todas(const std::string& texto, const std::string& desde, const std::string& hasta)
{
    std::vector<std::string> vistas;
    // Advancing by one character finds the next `desde`; passing `a` to entre makes it start on
    // the very occurrence just found.
    for (size_t a = texto.find(desde); a != std::string::npos; a = texto.find(desde, a + 1))
        vistas.push_back(entre(texto, desde, hasta, a));
    return vistas;
}

} // namespace

TEST(Album, TextIsEscapedAndIllFormedUtf8BecomesOneReplacementPerMaximalSubpart)
{
    // A truncated but so far valid sequence gives one U+FFFD, and a byte that cannot continue the
    // sequence starts anew. E0 must be followed by A0 to BF, so "\xE0\xA0" is one replacement and
    // "\xE0\x80" two; F4 90 goes beyond the last code point, so each of its four bytes gets its
    // own.
    const std::pair<std::string, std::string> casos[] = {
        {"ana@x.es", "ana@x.es"},
        {"<img src=x onerror=alert(1)>@x.com", "&lt;img src=x onerror=alert(1)&gt;@x.com"},
        {"a&b\"c'd", "a&amp;b&quot;c&#39;d"},
        {"ñandú €𝄞", "ñandú €𝄞"},
        {"\x80", fffd},
        {"\xC3", fffd},
        {"\xC0\xAF", fffd + fffd},
        {"\xE0\x80", fffd + fffd},
        {"\xE0\xA0", fffd},
        {"\xED\xA0\x80", fffd + fffd + fffd},
        {"\xF0\x9F\x98", fffd},
        {"\xF0\x9F\x98x", fffd + "x"},
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"\xF5\xFF", fffd + fffd},
        {"a\xE2\x82z\xE2\x82\xAC", "a" + fffd + "z€"},
        {"\xC3\xA1\xA1", "á" + fffd},
    };
    for (const auto& [texto, html] : casos)
        EXPECT_EQ(ALBUM::escapa(texto), html) << texto;
}

TEST(Album, PathSegmentsKeepOnlyUnreservedBytes)
{
    // Encoding goes byte by byte, so ñ becomes %C3%B1 and a stray FF, which is no UTF-8, still
    // gives a usable link. The slash is encoded too, because the input is a single segment and not
    // a path.
    const std::pair<std::string, std::string> casos[] = {
        {"ana_0.png", "ana_0.png"},
        {"A-z.~9", "A-z.~9"},
        {"a b#c?d%e", "a%20b%23c%3Fd%25e"},
        {"\"'<>&/", "%22%27%3C%3E%26%2F"},
        {"ana@hotmail.com", "ana%40hotmail.com"},
        {"ñ\xFF", "%C3%B1%FF"},
    };
    for (const auto& [segmento, codificado] : casos)
        EXPECT_EQ(ALBUM::codifica(segmento), codificado) << segmento;
}

TEST(Album, ContactsInIndexOrderPicturesNewestFirstEachFileOnce)
{
    const std::string raiz = "/h/saves amsn/";
    // Covers a contact with no picture, one file listed twice, two files with the same time, a
    // picture that was already there, and names that need encoding in links.
    const std::vector<RESCATE> rescate = {
        {"zoe@x", {en(raiz + "zoe/zoe_0.png", 100), en("", 0, COPIA::sinorigen)}},
        {"nadie@x", {en("", 0, COPIA::sinorigen)}},
        {"ana#1@x", {en(raiz + "ana#1/ana#1_0.png", 1136073600), en(raiz + "ana#1/ana#1_1.png", 1262304000),
                     en(raiz + "ana#1/ana#1_2.png", 1136073600), en(raiz + "ana#1/ana#1_1.png", 1262304000),
                     en(raiz + "ana#1/mía.png", 1000000000, COPIA::yaestaba)}},
    };
    // The page shows calendar dates, so the zone is fixed: 1136073600 is midnight of 01/01/2006 in
    // UTC and would fall on the day before further west.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string html = ALBUM::pagina("yo@x", rescate, raiz, 1767225600);
    EXPECT_EQ(entre(html, "<title>", "</title>"), "Avatares de los contactos de yo@x");
    EXPECT_EQ(entre(html, "<h1>", "</h1>"), "Avatares de los contactos de yo@x");
    // nadie@x has no picture and is not counted. The five entries of ana#1@x name four files, as
    // ana#1_1.png comes twice, and with zoe's one they make 5.
    EXPECT_EQ(entre(html, "</h1>\n<p>", "</p>"), "Exportado el 01/01/2026: 2 contactos, 5 imágenes");
    EXPECT_EQ(todas(html, "<h2>", "</h2>"), (std::vector<std::string>{"zoe@x", "ana#1@x"}));
    EXPECT_EQ(todas(html, "</h2>\n<p>", "</p>"), (std::vector<std::string>{"1 imagen", "4 imágenes"}));
    // Within ana#1@x the 2010 picture leads and the 2001 one closes; _0 and _2 share a time and
    // keep the order they were given in.
    EXPECT_EQ(todas(html, "<img src=\"", "\""),
              (std::vector<std::string>{"zoe/zoe_0.png", "ana%231/ana%231_1.png", "ana%231/ana%231_0.png",
                                        "ana%231/ana%231_2.png", "ana%231/m%C3%ADa.png"}));
    EXPECT_EQ(todas(html, "<a href=\"", "\""), todas(html, "<img src=\"", "\""));
    EXPECT_EQ(todas(html, "<figcaption>", "</figcaption>"),
              (std::vector<std::string>{"01/01/1970", "01/01/2010", "01/01/2006", "01/01/2006", "09/09/2001"}));
    EXPECT_EQ(entre(html, "alt=\"", "\""), "zoe@x 01/01/1970");
    EXPECT_EQ(html.find("<script"), std::string::npos);

    EXPECT_EQ(ALBUM::pagina("yo@x", {{"nadie@x", {en("", 0, COPIA::sinorigen)}}}, raiz, 0), "")
        << "no picture, no page";
    // The address becomes a single file name: a slash turns into an underscore, and ".." gets one
    // in front so that it cannot name the parent folder.
    EXPECT_EQ(ALBUM::ruta("a/b@x", raiz), raiz + "a_b@x.html");
    EXPECT_EQ(ALBUM::ruta("..", raiz), raiz + "_...html");
}

TEST(Album, WrittenOverTheEarlierPageOrSaidOnceWhenItCannotBe)
{
    apoyo::CASAPRUEBA casa;
    const std::string raiz = casa.ruta + "/saves amsn/";
    casa.archivo("saves amsn/ana/ana_0.png", "foto");
    casa.archivo("saves amsn/yo@x.html", "la anterior");
    // A child that has exited and been reaped supplies a process number that no longer belongs to
    // a running process, so the temporary file named after it counts as abandoned.
    const pid_t muerto = fork();
    if (muerto == 0)
        _exit(0);
    waitpid(muerto, nullptr, 0);
    const std::string abandonado = ".retratero-" + std::to_string(muerto) + "-0.tmp";
    casa.archivo("saves amsn/" + abandonado, "a medias");
    const std::vector<RESCATE> rescate = {{"ana@x", {en(raiz + "ana/ana_0.png", 1136073600)}}};

    std::string destino;
    EXPECT_EQ(ALBUM::escribe("yo@x", rescate, raiz, destino), ALBUM::PAGINA::escrita);
    EXPECT_EQ(destino, raiz + "yo@x.html");
    EXPECT_NE(casa.lee("saves amsn/yo@x.html").find("<h2>ana@x</h2>"), std::string::npos);
    EXPECT_EQ(casa.lista("saves amsn"), (std::vector<std::string>{"ana", "yo@x.html"}))
        << "the leftover is gone, no temporary stays";

    std::string ninguno;
    EXPECT_EQ(ALBUM::escribe("yo@x", {{"ana@x", {en("", 0, COPIA::sinorigen)}}}, raiz, ninguno),
              ALBUM::PAGINA::vacia);
    EXPECT_NE(casa.lee("saves amsn/yo@x.html").find("<h2>ana@x</h2>"), std::string::npos) << "the earlier one stays";

    // A save root the user cannot write into.
    apoyo::abrecasa(casa);
    chmod(raiz.c_str(), 0555);
    // Mode bits do not stop a privileged user, so the attempt is made in a child after comonadie.
    // The child's exit status carries the result, and its standard error must hold the message
    // exactly once.
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        std::string fallido;
        _exit(ALBUM::escribe("otra@x", rescate, raiz, fallido) == ALBUM::PAGINA::fallida ? 0 : 1);
    });
    chmod(raiz.c_str(), 0755);
    EXPECT_EQ(final, (apoyo::FINAL{true, 0, "", "No se pudo escribir el álbum: " + raiz + "otra@x.html\n"}));
    // The failed attempt leaves neither a page nor a temporary file, and the page of the other
    // account is still there.
    EXPECT_EQ(casa.lista("saves amsn"), (std::vector<std::string>{"ana", "yo@x.html"}));
}
