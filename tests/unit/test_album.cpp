// The album's page as the model writes it: escaping, links, order, and how it
// reaches the disk.
#include <expat.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "amsn/album/ALBUM.h"
#include "amsn/album/LIBRETA.h"
#include "apoyo.h"
#include "util/DESCRIPTOR.h"
#include "util/textos.h"

using namespace std::string_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The two checks are
// nested because a compiler without __has_feature could not even parse
// __has_feature(address_sanitizer) in a shared condition. The value decides whether the test that
// measures peak memory runs or is skipped.
constexpr bool conasan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool conasan = true;
#else
constexpr bool conasan = false;
#endif
#else
constexpr bool conasan = false;
#endif

// U+FFFD in UTF-8, three bytes long. That length is why a book of bytes that are not UTF-8 can
// grow to three times its size once mended.
const std::string fffd = "\xEF\xBF\xBD";

// A copy made by default; tests pass another COPIA for a picture without an origin or one that was
// already there. The third member stays empty, which the page takes as a picture of unknown size
// until a test fills in medidas.
COPIAHECHA en(const std::string& titular, time_t fecha, COPIA copia = COPIA::hecha)
{
    return {copia, titular, {}, fecha};
}

// Why a book was not read, as the line that says it ends; empty when it was.
std::string razon(const std::optional<SUCESO>& fallo)
{
    return fallo ? CATALOGO::razon(*fallo) : "";
}

// The whole message with its line break, where razon gives only the part that tells why. Both turn
// "no failure" into an empty string, so a test can compare without looking inside the optional.
std::string linea(const std::optional<SUCESO>& fallo)
{
    return fallo ? CATALOGO::linea(*fallo) : "";
}

// What lies between the first `desde` after `tras` and the next `hasta`.
std::string entre(const std::string& texto, const std::string& desde, const std::string& hasta, size_t tras = 0)
{
    // The search starts at `tras` itself, not after it, so a caller that already knows where a
    // mark begins can pass that place and get that very mark.
    const size_t a = texto.find(desde, tras);
    if (a == std::string::npos)
        return {};
    // If `hasta` does not follow, b is npos and the count below stays far larger than the text, so
    // substr gives everything to the end. A missing `desde` gives an empty string, which looks the
    // same as a mark with nothing inside.
    const size_t b = texto.find(hasta, a + desde.size());
    return texto.substr(a + desde.size(), b - a - desde.size());
}

std::vector<std::string> todas(const std::string& texto, const std::string& desde, const std::string& hasta)
{
    std::vector<std::string> vistas;
    // The next search begins one byte after the start of the last match, not after its end, so a
    // match that begins inside another is found too. Results keep the order of the text, repeated
    // ones included, and tests rely on both the order and the count.
    for (size_t a = texto.find(desde); a != std::string::npos; a = texto.find(desde, a + 1))
        vistas.push_back(entre(texto, desde, hasta, a));
    return vistas;
}

} // namespace

TEST(Album, TextIsEscapedAndIllFormedUtf8BecomesOneReplacementPerMaximalSubpart)
{
    // A sequence cut short counts once for as long as it could still have become a character: E0
    // A0 is a good beginning, so it gives one mark. E0 80 is not, as E0 needs A0 to BF next, so
    // each byte gives its own. By the same rule the surrogate ED A0 80 gives three and F4 90 80
    // 80, beyond U+10FFFF, gives four.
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
    // Works on bytes, not characters: ñ is C3 B1 and becomes %C3%B1, and a lone FF is encoded as
    // it is, so the link still leads to the file of that name. The slash is encoded too, because
    // the argument is one segment and not a path, and so is %, which would otherwise be decoded
    // twice.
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
    // Of zoe's two entries one has no origin, which leaves 1 picture; nadie has none and gets no
    // section; ana#1 has five entries, but ana#1_1.png comes twice, which leaves 4. Hence the 2
    // contacts and 5 pictures in the page's summary.
    const std::vector<RESCATE> rescate = {
        {"zoe@x", {en(raiz + "zoe/zoe_0.png", 100), en("", 0, COPIA::sinorigen)}},
        {"nadie@x", {en("", 0, COPIA::sinorigen)}},
        {"ana#1@x", {en(raiz + "ana#1/ana#1_0.png", 1136073600), en(raiz + "ana#1/ana#1_1.png", 1262304000),
                     en(raiz + "ana#1/ana#1_2.png", 1136073600), en(raiz + "ana#1/ana#1_1.png", 1262304000),
                     en(raiz + "ana#1/mía.png", 1000000000, COPIA::yaestaba)}},
    };
    // Dates are written in local time and several of these stamps are exactly midnight UTC:
    // 1136073600 would read 31/12/2005 in any zone west of it. tzset makes the C library take the
    // new zone. The setting stays for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string html = ALBUM::pagina("yo@x", rescate, raiz, CATALOGO::album(), 1767225600);
    EXPECT_EQ(entre(html, "<title>", "</title>"), "Avatares de los contactos de yo@x");
    EXPECT_EQ(entre(html, "<h1>", "</h1>"), "Avatares de los contactos de yo@x");
    EXPECT_EQ(entre(html, "</h1>\n<p>", "</p>"), "Exportado el 01/01/2026: 2 contactos, 5 imágenes");
    EXPECT_EQ(todas(html, "<h2>", "</h2>"), (std::vector<std::string>{"zoe@x", "ana#1@x"}));
    EXPECT_EQ(todas(html, "</h2>\n<p>", "</p>"), (std::vector<std::string>{"1 imagen", "4 imágenes"}));
    // Within ana#1 the date decides, not the place in the list: _1 of 2010 goes first and mía.png
    // of 2001 last. _0 and _2 share a date and keep the order they were given in. The paths are
    // relative to raiz, with each segment encoded, so # becomes %23.
    EXPECT_EQ(todas(html, "<img src=\"", "\""),
              (std::vector<std::string>{"zoe/zoe_0.png", "ana%231/ana%231_1.png", "ana%231/ana%231_0.png",
                                        "ana%231/ana%231_2.png", "ana%231/m%C3%ADa.png"}));
    // Each picture is wrapped in a link to its own file, so both lists must agree item by item.
    // With a contents list on the page this would not hold, since its entries are links too.
    EXPECT_EQ(todas(html, "<a href=\"", "\""), todas(html, "<img src=\"", "\""));
    EXPECT_EQ(todas(html, "<figcaption>", "</figcaption>"),
              (std::vector<std::string>{"01/01/1970", "01/01/2010", "01/01/2006", "01/01/2006", "09/09/2001"}));
    EXPECT_EQ(entre(html, "alt=\"", "\""), "zoe@x 01/01/1970");
    EXPECT_EQ(html.find("<script"), std::string::npos);

    EXPECT_EQ(ALBUM::pagina("yo@x", {{"nadie@x", {en("", 0, COPIA::sinorigen)}}}, raiz, CATALOGO::album(), 0), "")
        << "no picture, no page";
    // The account's address has to become a single file name directly below raiz, so a slash in it
    // may not open a subfolder.
    EXPECT_EQ(ALBUM::ruta("a/b@x", raiz), raiz + "a_b@x.html");
    EXPECT_EQ(ALBUM::ruta("..", raiz), raiz + "___.html");
    EXPECT_EQ(ALBUM::ruta("a|b@x", raiz), raiz + "a_b@x.html") << "a name every disk takes";
}

// The page reads in the language of messages: its lang, title, counts and
// dates; under C, as it always did.
TEST(Album, ReadsInTheLanguageOfMessages)
{
    const std::string raiz = "/h/saves amsn/";
    // All the stamps are noon UTC. Ana's two pictures are already newest first, so the dates
    // expected below follow this order as it stands.
    const std::vector<RESCATE> rescate = {
        {"zoe@x", {en(raiz + "zoe/zoe_0.png", 1262347200)}},
        {"ana@x", {en(raiz + "ana/ana_0.png", 1136116800), en(raiz + "ana/ana_1.png", 1000036800)}},
    };
    setenv("TZ", "UTC", 1);
    tzset();
    struct CASO {
        const char* nombre;
        std::map<std::string, std::string> variables;
        std::string lengua, titulo, exportado;
        std::vector<std::string> cuantas, dias;
    };
    const CASO casos[] = {
        {"English", apoyo::IDIOMA::ingles(), "en", "Display pictures of the contacts of yo@x",
         "Exported on 1 Jan 2026: 2 contacts, 3 pictures", {"1 picture", "2 pictures"},
         {"1 Jan 2010", "1 Jan 2006", "9 Sep 2001"}},
        {"C", apoyo::IDIOMA::c(), "es", "Avatares de los contactos de yo@x",
         "Exportado el 01/01/2026: 2 contactos, 3 imágenes", {"1 imagen", "2 imágenes"},
         {"01/01/2010", "01/01/2006", "09/09/2001"}},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // It has to exist before CATALOGO::album() is called, since the texts are chosen by the
        // language in force then. It lives for one turn of the loop, so one case's language does
        // not reach the next.
        const apoyo::IDIOMA idioma(caso.variables);
        const std::string html = ALBUM::pagina("yo@x", rescate, raiz, CATALOGO::album(), 1767268800);
        EXPECT_EQ(entre(html, "<html lang=\"", "\""), caso.lengua);
        EXPECT_EQ(entre(html, "<title>", "</title>"), caso.titulo);
        EXPECT_EQ(entre(html, "</h1>\n<p>", "</p>"), caso.exportado);
        EXPECT_EQ(todas(html, "</h2>\n<p>", "</p>"), caso.cuantas);
        EXPECT_EQ(todas(html, "<figcaption>", "</figcaption>"), caso.dias);
    }
}

TEST(Album, WrittenOverTheEarlierPageOrSaidOnceWhenItCannotBe)
{
    apoyo::CASAPRUEBA casa;
    const std::string raiz = casa.ruta + "/saves amsn/";
    casa.archivo("saves amsn/ana/ana_0.png", "foto");
    casa.archivo("saves amsn/yo@x.html", "la anterior");
    // A child that ends at once provides the number of a process that no longer runs. The leftover
    // below carries that number in its name, as a temporary from a run that died halfway would.
    const pid_t muerto = fork();
    if (muerto == 0)
        _exit(0);
    // Until it is waited for, the ended child remains as a zombie and its number still belongs to
    // a process, so the leftover would not count as abandoned.
    waitpid(muerto, nullptr, 0);
    const std::string abandonado = ".retratero-" + std::to_string(muerto) + "-0.tmp";
    casa.archivo("saves amsn/" + abandonado, "a medias");
    const std::vector<RESCATE> rescate = {{"ana@x", {en(raiz + "ana/ana_0.png", 1136073600)}}};

    // The folder is opened once, while it is still writable, and all three calls to escribe use
    // this descriptor, the one in the child included. What the last call is refused is therefore
    // the creation of a file in the folder, not the opening of it.
    const DESCRIPTOR abierta(open(raiz.c_str(), O_RDONLY | O_DIRECTORY));
    std::string destino;
    // Starts at a value that is not success, so the check for 0 below proves that escribe sets it.
    int error = -1;
    EXPECT_EQ(ALBUM::escribe("yo@x", rescate, raiz, CATALOGO::album(), abierta.get(), destino, error), ALBUM::PAGINA::escrita);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(destino, raiz + "yo@x.html");
    EXPECT_NE(casa.lee("saves amsn/yo@x.html").find("<h2>ana@x</h2>"), std::string::npos);
    // The listing shows three things at once: the old page was replaced and not kept beside the
    // new one, the dead process's temporary was removed, and escribe left none of its own.
    EXPECT_EQ(casa.lista("saves amsn"), (std::vector<std::string>{"ana", "yo@x.html"}))
        << "the leftover is gone, no temporary stays";

    std::string ninguno;
    // With no picture to show nothing is written: the path stays empty and a page from an earlier
    // run is neither emptied nor deleted.
    EXPECT_EQ(ALBUM::escribe("yo@x", {{"ana@x", {en("", 0, COPIA::sinorigen)}}}, raiz, CATALOGO::album(), abierta.get(), ninguno, error),
              ALBUM::PAGINA::vacia);
    EXPECT_EQ(ninguno, "");
    EXPECT_NE(casa.lee("saves amsn/yo@x.html").find("<h2>ana@x</h2>"), std::string::npos) << "the earlier one stays";

    // A save root the user cannot write into.
    apoyo::abrecasa(casa);
    // Root is not held back by permission bits, so the attempt runs in a child after comonadie().
    // The change of user ends with that child and the test itself goes on as before.
    chmod(raiz.c_str(), 0555);
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        std::string fallido;
        int razon = 0;
        const bool fallida =
            ALBUM::escribe("otra@x", rescate, raiz, CATALOGO::album(), abierta.get(), fallido, razon) == ALBUM::PAGINA::fallida;
        // The child can only answer with its exit code, so 0 stands for all three conditions
        // together. _exit leaves without running the test program's own exit handlers in the
        // child.
        _exit(fallida && fallido.empty() && razon == EACCES ? 0 : 1);
    });
    // Given back before anything else, because an ordinary user could not delete what is in the
    // folder without write permission on it.
    chmod(raiz.c_str(), 0755);
    EXPECT_EQ(final, (apoyo::FINAL{true, 0, "", ""})) << "no path for a page not written, and the system's reason";
    EXPECT_EQ(casa.lista("saves amsn"), (std::vector<std::string>{"ana", "yo@x.html"}));
}

// The name a contact is shown by, from its fields in the book.
TEST(Libreta, TheNameTheOwnerKnewAContactBy)
{
    struct CASO {
        const char* nombre;
        std::string nick, customnick, esperado;
    };
    const std::string ene = "\xC3\xB1"; // ñ: two bytes, one character
    // 300 characters in 600 bytes, so a cut that counted bytes would give 50 of them where 100 are
    // expected.
    std::string largo;
    for (int i = 0; i < 300; ++i)
        largo += ene;
    // The order of the steps shows in these cases. The variables of the customnick are replaced
    // once, so "$nick" with the nick "gana $psm" keeps that $psm. The result is then cleaned, and
    // only if nothing is left does the nick take its place, which is why "[c=4][/c] [b] [/b]"
    // gives way to Ana although it is not an empty string.
    const CASO casos[] = {
        {"the owner's name first", "Ana", "Ana (uni)", "Ana (uni)"},
        {"the contact's own without one", "Ana", "", "Ana"},
        {"neither", "", "", ""},
        {"the owner's name alone", "", "La vecina", "La vecina"},
        {"$nick, $user_login and $psm as aMSN shows them", "Ana", "$nick de $user_login$psm!", "Ana de ana@x.com!"},
        {"a nick holding $psm is not read again", "gana $psm", "$nick", "gana $psm"},
        {"codes in any case", "[B]Ana[/b] [c=4]♥[/C] [a=#ff0000]roja[/a=#ff0000] [i][u][s]x[/s][/u][/I] [/c=12]y",
         "", "Ana ♥ roja x y"},
        {"a customnick of codes only gives way to the nick", "Ana", "[c=4][/c] [b] [/b]", "Ana"},
        {"codes that taking one out makes", "[[b]b]Ana[/[/i]b]", "", "Ana"},
        {"not codes", "Ana", "[x]Ana[/x] [c]a[/a] [b [c=4", "[x]Ana[/x] [c]a [b [c=4"},
        {"white space at the ends and inside", "  Ana \t\n  María  ", "", "Ana María"},
        {"cut at 100 characters, whole ones", largo, "", [&] {
             std::string cien;
             for (int i = 0; i < 100; ++i)
                 cien += ene;
             return cien;
         }()},
        {"no space left at the cut", std::string(99, 'a') + " b", "", std::string(99, 'a')},
        {"HTML is text here: the page escapes it", "<b>Ana</b> & \"yo\"", "", "<b>Ana</b> & \"yo\""},
        {"a byte of no character as it is", "a\xFF\xF8\xFE\xE2\x82 \xEF\xBF\xBD\xFF", "", "a\xFF\xF8\xFE\xE2\x82 \xEF\xBF\xBD\xFF"},
        {"no character that shows nothing or turns the text", "\u202EAna\u200B  Mar\u00ADía\u2066\uFEFF", "",
         "Ana María"},
        {"a customnick of those alone gives way to the nick", "Ana", "\u200B\u202E \u2060\x7F", "Ana"},
        {"a nick of those alone leaves no name", "\u202E\u200F\u2069\xC2\x85", "", ""},
        {"nor do they hide a code", "[\u200Bb]Ana[/\u202Ec]", "", "Ana"},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(LIBRETA::nombrede(caso.nick, caso.customnick, "ana@x.com"), caso.esperado);
    }
}

namespace {

// The length of the formatting code at texto[i], 0 when none starts there:
// the first ']' after the '[' ends it.
size_t codigoen(const std::string& texto, size_t i)
{
    const size_t fin = texto.find(']', i);
    if (texto[i] != '[' || fin == std::string::npos)
        return 0;
    std::string dentro = texto.substr(i + 1, fin - i - 1);
    // Only A to Z are folded, by hand, so the result does not depend on the locale and the bytes
    // of longer characters stay as they are.
    for (char& c : dentro)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool cierre = dentro.starts_with('/');
    if (cierre)
        dentro.erase(0, 1);
    // b, i, u and s count with or without a slash. A bare c or a counts only when closing, since
    // opening one needs a value: [/c] is a code and [c] is not. Any text after the equals sign
    // will do, even none, and a closing code may carry one too, as in [/c=12].
    const bool codigo = dentro == "b" || dentro == "i" || dentro == "u" || dentro == "s" ||
                        (cierre && (dentro == "c" || dentro == "a")) || dentro.starts_with("c=") ||
                        dentro.starts_with("a=");
    // Counts both brackets: for "[/c=12]" at i = 0 the closing one is at 6, which gives 7, the
    // number of bytes the caller skips.
    return codigo ? fin + 1 - i : 0;
}

// The code point of one well-formed character; -1 for a byte of none.
long puntodecodigo(const std::string& caracter)
{
    // The six bits a continuation byte carries. The mask is a long, so the shifts below are done
    // in that type and not in unsigned char.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(caracter[i]) & 0x3Fl; };
    switch (caracter.size()) {
    case 1:
        // A single byte from 0x80 up is one that largocaracter found no character for. The -1 lies
        // outside the ranges of invisible, so such a byte stays in the text.
        return static_cast<unsigned char>(caracter[0]) < 0x80 ? caracter[0] : -1;
    case 2:
        // For ñ, C3 B1: C3 & 1F is 3, moved six bits is C0, and with the 31 from B1 it makes F1.
        // The size alone chooses the case, so the caller must pass exactly one whole character.
        return (static_cast<unsigned char>(caracter[0]) & 0x1F) << 6 | b(1);
    case 3:
        return (static_cast<unsigned char>(caracter[0]) & 0x0F) << 12 | b(1) << 6 | b(2);
    default:
        return (static_cast<unsigned char>(caracter[0]) & 0x07) << 18 | b(1) << 12 | b(2) << 6 | b(3);
    }
}

// The reverse of puntodecodigo, for building test texts from code points. U+202E takes the
// three-byte form: E0 | 2 is E2, the middle six bits are 0 and give 80, the last are 2E and give
// AE. It does not refuse surrogates, so callers must not pass them.
std::string utf8(long punto)
{
    if (punto < 0x80)
        return std::string(1, static_cast<char>(punto));
    if (punto < 0x800)
        return {static_cast<char>(0xC0 | punto >> 6), static_cast<char>(0x80 | (punto & 0x3F))};
    if (punto < 0x10000)
        return {static_cast<char>(0xE0 | punto >> 12), static_cast<char>(0x80 | (punto >> 6 & 0x3F)),
                static_cast<char>(0x80 | (punto & 0x3F))};
    return {static_cast<char>(0xF0 | punto >> 18), static_cast<char>(0x80 | (punto >> 12 & 0x3F)),
            static_cast<char>(0x80 | (punto >> 6 & 0x3F)), static_cast<char>(0x80 | (punto & 0x3F))};
}

// What a name never shows.
bool invisible(long punto)
{
    // The ranges leave gaps on purpose of the rule being tested: U+2065 lies between two of them
    // and is shown, as are U+2028 and U+2029. Control characters below 0x20 are not here either;
    // tab and line breaks must survive to be treated as white space later.
    return punto == 0xAD || (punto >= 0x200B && punto <= 0x200F) || (punto >= 0x202A && punto <= 0x202E) ||
           (punto >= 0x2060 && punto <= 0x2064) || (punto >= 0x2066 && punto <= 0x2069) || punto == 0xFEFF ||
           (punto >= 0x7F && punto <= 0x9F);
}

// limpia as plainly as it can be written: the characters a name never shows
// out; then pass after pass over the whole text,
// each taking every code it finds from left to right, until one takes none;
// then the words with one space between them, cut at 100 characters.
std::string limpiadelejos(const std::string& original)
{
    std::string texto;
    for (size_t i = 0; i < original.size();) {
        // largocaracter gives 0 where no well-formed character starts; taking at least one byte
        // keeps the loop moving and carries the stray byte over unchanged.
        const size_t largo = std::max<size_t>(largocaracter(original, i), 1);
        if (!invisible(puntodecodigo(original.substr(i, largo))))
            texto += original.substr(i, largo);
        // Invisible characters go before any code is looked for, since one of them may sit inside
        // a code: with U+200B between the bracket and the b, "[b]" would not be recognised.
        i += largo;
    }
    // Stops when a pass changes nothing. Each other pass shortens the text, so it must end.
    // "[[b]b]Ana" becomes "[b]Ana", then "Ana", and a third pass confirms it. A text that is empty
    // from the start skips the loop.
    for (std::string antes; texto != antes;) {
        antes = std::move(texto);
        // A string that has been moved from may hold anything, so it is cleared before the pass
        // adds to it.
        texto.clear();
        for (size_t i = 0; i < antes.size();) {
            // Only the code itself is skipped, and what it joins is not looked at again in this
            // pass. In "[[b]b]" the first bracket has already been copied when [b] is taken out,
            // so the new [b] waits for the next pass.
            if (const size_t largo = codigoen(antes, i))
                i += largo;
            else
                texto += antes[i++];
        }
    }
    std::string juntas;
    bool hueco = false;
    for (const char c : texto) {
        if (std::string(" \t\n\r\f\v").find(c) != std::string::npos) {
            hueco = true;
            continue;
        }
        // A gap is only written once a visible character follows it and something came before, so
        // white space at either end disappears and a run of it inside becomes one space.
        if (hueco && !juntas.empty())
            juntas += ' ';
        hueco = false;
        juntas += c;
    }
    size_t corte = 0;
    // Counts characters while corte moves in bytes, so a character is not split at the limit. A
    // stray byte counts as one character.
    for (size_t caracteres = 0; corte < juntas.size() && caracteres < LIBRETA::largonombre; ++caracteres)
        corte += std::max<size_t>(largocaracter(juntas, corte), 1);
    juntas.resize(corte);
    // The cut can fall just after a space: 99 letters, a space and another letter leave 100
    // characters ending in the space. One check is enough, as there are no two spaces in a row by
    // now.
    if (juntas.ends_with(' '))
        juntas.pop_back();
    return juntas;
}

} // namespace

// The characters a name never shows, one by one, and their neighbours, which
// it shows.
TEST(Libreta, NoCharacterThatShowsNothingOrTurnsTheText)
{
    const long fuera[] = {0x7F,   0x80,   0x85,   0x9F,   0xAD,   0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A,
                          0x202B, 0x202C, 0x202D, 0x202E, 0x2060, 0x2061, 0x2064, 0x2066, 0x2067, 0x2069, 0xFEFF};
    // Neighbours of the ranges, and characters that might be mistaken for white space: U+00A0,
    // U+2028 and U+202F come out as they went in, since only the ASCII blanks are joined or
    // trimmed.
    const long dentro[] = {0x7E,   0xA0,   0xA1,   0xAC,   0xAE,   0x200A, 0x2010, 0x2028, 0x2029,
                           0x202F, 0x205F, 0x2065, 0x206A, 0xFEFE, 0xFFFD, 0x1F600, 0x10FFFF};
    for (const long punto : fuera) {
        EXPECT_EQ(LIBRETA::limpia("a" + utf8(punto) + "b"), "ab") << std::hex << punto;
        EXPECT_EQ(LIBRETA::nombrede(utf8(punto), "", "ana@x.com"), "") << std::hex << punto;
    }
    for (const long punto : dentro)
        EXPECT_EQ(LIBRETA::limpia("a" + utf8(punto) + "b"), "a" + utf8(punto) + "b") << std::hex << punto;
}

// One run over the text takes out the codes that pass after pass over it
// would: where taking one joins others, nested, in any order of passes.
TEST(Libreta, CodesGoAsPassAfterPassWouldTakeThem)
{
    const std::string cien = std::string(LIBRETA::largonombre, 'x');
    struct CASO {
        std::string texto, esperado;
    };
    // A code runs to the first closing bracket after its opening one. In "[c=[[b]b]" that makes
    // "[c=[[b]" a single code and leaves "b]". In "[c[b]=1]"-like texts the first bracket has no
    // code up to that point, so [b] goes first and the outer one appears a pass later.
    const CASO casos[] = {
        {"[[b]b]Ana", "Ana"},
        {"[[[b]b]b]", ""},
        {std::string(300, '[') + [] {
             std::string cierres;
             for (int i = 0; i < 300; ++i)
                 cierres += "b]";
             return cierres;
         }() + "Ana",
         "Ana"},
        {"[c[b]=x[b]", "[c=x"}, // the second [b] goes in the first pass: no [c=…] is left
        {"[c=[b]", ""},          // the longest code at a ']' is the one taken
        {"[c[b]=[[b]b]", ""},    // what two codes of one pass left goes on together
        {"[c[[b]b]=[[b]b]", "[c="}, // [c goes in the second pass, =[ in the first
        {"[c=[[b]b]", "b]"},
        {"[[c=x]b]", ""},
        {"[c=a[/c]b]", "b]"},
        {"[/[/c]c]x", "x"},
        {"[/[b]c]x", "x"},
        {"[[/[b]b]b]", ""},
        {"[c=[c=[c=]]]", "]]"},
        {"[c=[b][b]]", "]"},
        {"[c[b][b]=1]Ana", "Ana"},
        {"[c[b]=[b]]Ana", "Ana"},
        {"[[b]c[b]=1]Ana", "Ana"},
        {"[c=]", ""},
        {"[c=", "[c="},
        {"[/c=12]", ""},
        {"[/]", "[/]"},
        {"[]", "[]"},
        {"][b]]", "]]"},
        {"[B][/B][C=1][/C][A=x][/A][I][/i][U][/u][S][/s]", ""},
        {"[c][a][/x][x][b ][c =1]", "[c][a][/x][x][b ][c =1]"},
        {"[b] Ana [c=4 x] María", "Ana María"},
        {"[[b] b]", "[ b]"},
        {"[c=ñ]añ[[b]b]ñ", "aññ"},
        {"[c=\xFF]\xE2[b]\x82\xAC", "€"}, // what is around a code may join into a character
        {cien + "[b]y", cien},
        {std::string(98, 'x') + " [b] y", std::string(98, 'x') + " y"},
        {std::string(99, 'x') + " [b] y", std::string(99, 'x')},
    };
    for (const CASO& caso : casos) {
        // The reference is held to the answers written by hand before it is trusted, because the
        // generated texts below have no other judge.
        EXPECT_EQ(limpiadelejos(caso.texto), caso.esperado) << "the reference itself: " << caso.texto;
        EXPECT_EQ(LIBRETA::limpia(caso.texto), caso.esperado) << caso.texto;
    }

    // Every text of up to 6 of these; then codes put into texts at random
    // places, into other codes too, so that they go in many passes.
    const std::string letras = "[]/bc=x ";
    std::vector<std::string> textos = {""};
    // Grows by length: each round adds the 8 letters to the texts of the last length, which lie
    // between desde and hasta. hasta is fixed before the list grows. Six rounds give 1 + 8 + 64 +
    // ... + 262144 = 299593 texts.
    for (size_t desde = 0; textos.back().size() < 6;) {
        const size_t hasta = textos.size();
        for (size_t i = desde; i < hasta; ++i)
            for (const char c : letras)
                textos.push_back(textos[i] + c);
        desde = hasta;
    }
    // A fixed seed gives the same sequence of numbers each time, so a text that fails can be met
    // again.
    std::mt19937 azar(20240101);
    const std::string piezas[] = {"[b]",   "[B]",  "[/i]",    "[u]",     "[S]",     "[/c]",       "[/A]",
                                  "[c=1]", "[a=]", "[C=x y]", "\u200B", "\u202E", "\xC2\xAD", "\xE2\x80"};
    // Picked byte by byte, so the two halves of ñ can come apart or meet by chance, which mixes
    // broken characters into the texts.
    const std::string sueltas = "xñ [=c/]b\xFF\xF8";
    for (int i = 0; i < 20000; ++i) {
        std::string texto;
        for (size_t k = azar() % 6; k > 0; --k)
            texto += sueltas[azar() % sueltas.size()];
        // Most texts get 1 to 12 pieces. The last 100 get up to 200, for deep nesting, and are few
        // because the reference is slow on them.
        for (size_t k = 1 + azar() % (i < 19900 ? 12 : 200); k > 0; --k)
            texto.insert(azar() % (texto.size() + 1), piezas[azar() % std::size(piezas)]);
        textos.push_back(texto);
    }
    int distintos = 0;
    for (const std::string& texto : textos) {
        const std::string limpio = LIBRETA::limpia(texto);
        // Counts each difference but prints only the first ten, so that one broken rule does not
        // bury the output under thousands of lines.
        if (limpio != limpiadelejos(texto) && ++distintos <= 10)
            ADD_FAILURE() << testing::PrintToString(texto) << " gives " << testing::PrintToString(limpio)
                          << ", passes give " << testing::PrintToString(limpiadelejos(texto));
    }
    EXPECT_EQ(distintos, 0) << "of " << textos.size();

    // A customnick is cleaned as the whole text it shows, whatever its $nick and
    // $user_login join, halves of a character too.
    distintos = 0;
    // The lone $ is there to join with what follows it, for instance a "nick" left by another
    // insertion or nothing at all.
    const std::string variables[] = {"$nick", "$user_login", "$psm", "$nick$nick", "$"};
    // Takes one text in seven as nick and the one after it as customnick, hence the i + 1 in the
    // condition.
    for (size_t i = 0; i + 1 < textos.size(); i += 7) {
        const std::string& nick = textos[i];
        // Not an address anyone has: it begins a three-byte character with E2 and leaves it open,
        // so what follows $user_login in the customnick may complete it.
        const std::string direccion = "a\x80\xE2";
        std::string customnick = textos[i + 1];
        for (size_t k = azar() % 4; k > 0; --k)
            customnick.insert(azar() % (customnick.size() + 1), variables[azar() % std::size(variables)]);
        std::string propio;
        // Reads the customnick once from left to right and adds what each variable stands for to
        // propio, which is not read again. A $nick that comes with the nick therefore stays as
        // text. $psm adds nothing.
        for (size_t j = 0; j < customnick.size();) {
            const auto es = [&](const std::string& variable) { return customnick.compare(j, variable.size(), variable) == 0; };
            if (es("$nick")) {
                propio += nick;
                j += 5;
            } else if (es("$user_login")) {
                propio += direccion;
                j += 11;
            } else if (es("$psm")) {
                j += 4;
            } else {
                propio += customnick[j++];
            }
        }
        // Cleaned only after the variables are in, since a code may be formed by a piece of the
        // customnick and a piece of the nick. Whether the nick takes over is decided by the
        // cleaned text, not by the raw one.
        const std::string esperado = limpiadelejos(propio).empty() ? limpiadelejos(nick) : limpiadelejos(propio);
        const std::string nombre = LIBRETA::nombrede(nick, customnick, direccion);
        if (nombre != esperado && ++distintos <= 10)
            ADD_FAILURE() << testing::PrintToString(nick) << ", " << testing::PrintToString(customnick) << " give "
                          << testing::PrintToString(nombre) << ", not " << testing::PrintToString(esperado);
    }
    EXPECT_EQ(distintos, 0);
}

namespace {

// A book as aMSN 0.98 writes it, standalone before encoding, with `contactos`
// inside.
std::string libreta(const std::string& contactos)
{
    return "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>\n"
           "<AMSN_AddressBook time=\"1262304000\">\n" +
           contactos + "</AMSN_AddressBook>\n";
}

} // namespace

// What the parser is given: aMSN's own declaration, entities and numeric
// references, bytes that are not UTF-8, control characters XML forbids,
// fields in any order, and nothing but a contact's three fields read.
TEST(Libreta, ReadsTheBookAsAmsnWritesIt)
{
    // Ana's customnick comes before her nick and still wins, so the choice does not hang on the
    // order of the fields. Bob's nick has two control characters that vanish, two stray bytes that
    // become one U+FFFD each, and a C3 with no continuation byte that becomes another, while the
    // parenthesis after it stays.
    const std::string bytes = libreta(
        "<contact name=\"ana@x.com\">\n\t<group>0</group>\n\t<customnick>Ana &amp; &lt;Pablo&gt; &#9829; &#x41;"
        "</customnick>\n\t<nick>no se usa</nick>\n\t<phh>+34 600</phh>\n</contact>\n"
        "<contact name=\"bob@x.com\">\n\t<nick>Bob\x01\x1f \xff\xfe [b]el\xc3\x28[/b]</nick>\n</contact>\n"
        "<contact name=\"luz@x.com\">\n\t<phh>+34 611</phh>\n\t<psm>Luz</psm>\n</contact>\n"
        "<contact name=\"ana@x.com\">\n\t<nick>la segunda</nick>\n</contact>\n"
        "<contact name=\"Sol@x.com\">\n\t<nick><b>sol</b> Sol</nick>\n</contact>\n");
    std::optional<SUCESO> error;
    const LIBRETA leida = LIBRETA::analiza(bytes, error);
    EXPECT_EQ(razon(error), "");
    EXPECT_EQ(leida.nombre("ana@x.com"), "Ana & <Pablo> ♥ A") << "the first contact of an address";
    EXPECT_EQ(leida.nombre("bob@x.com"), "Bob " + fffd + fffd + " el" + fffd + "(");
    EXPECT_EQ(leida.nombre("luz@x.com"), "") << "no name: other fields are never read";
    EXPECT_EQ(leida.nombre("sol@x.com"), "") << "addresses byte for byte";
    EXPECT_EQ(leida.nombre("Sol@x.com"), "Sol") << "an element inside a field is no text of it";
    EXPECT_EQ(leida.nombre("nadie@x.com"), "");
    EXPECT_EQ(LIBRETA::analiza("\xEF\xBB\xBF" + libreta("<contact name=\"a@x\"><nick>A</nick></contact>"), error)
                  .nombre("a@x"),
              "A")
        << "a byte order mark before the declaration";
    EXPECT_EQ(razon(error), "");
}

// A book of several megabytes of nested codes is read in one run over it.
TEST(Libreta, NestedCodesAreReadInTimeProportionalToThem)
{
    // With "[", "b]" and 3 it gives "[[[b]b]b]", where only the innermost pair is a code until it
    // is gone. `demas` adds opening marks without a partner: one more leaves a "[" in the name.
    const auto anidado = [](const std::string& abre, const std::string& cierra, size_t veces, size_t demas = 0) {
        std::string texto;
        for (size_t i = 0; i < veces + demas; ++i)
            texto += abre;
        for (size_t i = 0; i < veces; ++i)
            texto += cierra;
        return texto;
    };
    // Pass after pass this would take 300000 runs over each nick. The four nicks come to 3, 5, 4
    // and 3 bytes a level, about 4.5 million in all, which the ASSERT below checks so that the
    // time measured means something.
    const size_t veces = 300000;
    const std::string bytes = libreta("<contact name=\"a@x\"><nick>" + anidado("[", "b]", veces) + "Ana</nick></contact>\n" +
                                      "<contact name=\"b@x\"><nick>" + anidado("[", "c=1]", veces) + "Bea</nick></contact>\n" +
                                      "<contact name=\"c@x\"><nick>" + anidado("[/", "c]", veces) + "Eva</nick></contact>\n" +
                                      "<contact name=\"d@x\"><nick>" + anidado("[", "b]", veces, 1) + "Sol</nick></contact>\n");
    ASSERT_GT(bytes.size(), 4000000u);
    std::optional<SUCESO> error;
    const auto antes = std::chrono::steady_clock::now();
    const LIBRETA leida = LIBRETA::analiza(bytes, error);
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - antes).count();
    EXPECT_EQ(razon(error), "");
    EXPECT_EQ(leida.nombre("a@x"), "Ana");
    EXPECT_EQ(leida.nombre("b@x"), "Bea");
    EXPECT_EQ(leida.nombre("c@x"), "Eva");
    EXPECT_EQ(leida.nombre("d@x"), "[Sol");
    // A wide margin for slow machines; work that grew with the square of the nesting would still
    // go far beyond it.
    EXPECT_LT(segundos, 5) << bytes.size() << " bytes";
}

namespace {

// What the parser says of a whole book given at once, mended whole first.
std::string errordelejos(const std::string& bytes)
{
    // The order matters: mending comes first, so that what follows sees only well-formed UTF-8,
    // and the byte order mark goes before the declaration, which is only looked for at the very
    // start.
    std::string texto = utf8reparado(bytes);
    if (texto.starts_with("\xEF\xBB\xBF"))
        texto.erase(0, 3);
    // Removes the declaration whole, as the parser would refuse aMSN's order of attributes. One
    // that is not closed takes the rest of the text with it. Line breaks inside it go uncounted in
    // the line reported later, while the one after it still counts.
    if (texto.starts_with("<?xml"))
        texto.erase(0, texto.find("?>") == std::string::npos ? texto.size() : texto.find("?>") + 2);
    std::string xml;
    for (size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        // XML forbids these characters, so they are dropped instead of making the book fail. Since
        // this comes after the declaration was looked for, a book that starts with \x01 keeps its
        // declaration and fails on it.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters. The loop's own step adds
        // the third byte to the two skipped here.
        if (texto.compare(i, 3, "\xEF\xBF\xBE") == 0 || texto.compare(i, 3, "\xEF\xBF\xBF") == 0)
            i += 2;
        else
            xml += texto[i];
    }
    const XML_Parser parser = XML_ParserCreate("UTF-8");
    std::string error;
    // The last argument says that there is no more to come, so an unfinished book is an error here
    // and not a wait for the rest. The reason and the line are asked for while the parser still
    // exists.
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK)
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + ", línea " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return error;
}

} // namespace

// A book read a few bytes at a time reads as the whole: the same names, the
// same reason and line when it is not XML, wherever the pieces cut a
// character, the declaration, a tag or a line's end.
TEST(Libreta, ABookInPiecesReadsAsTheWhole)
{
    // Characters of two, three and four bytes in a row, and an entity and a reference after the
    // variable, so that small pieces cut each kind somewhere in the middle.
    const std::string ana = "<contact name=\"ana@x.com\"><nick>[b]Ana[/b] \xC3\xB1\xE2\x82\xAC\xF0\x9D\x84\x9E</nick>"
                            "<customnick>$nick \xE2\x80\xAE&amp;&#x41;</customnick></contact>\n";
    // \x62 is a plain b: written as a letter after \xB1 or \xBE it would be read as one more digit
    // of the escape. The nick gives Bob, then one U+FFFD for each of FF, E2 82 and F0 9F 98, three
    // for the surrogate, and the y of the CDATA section without its code; the comment adds
    // nothing.
    const std::string bob = "<contact name=\"b\xC3\xB1\x62@x.com\">\r\n<nick>B\x01o\xEF\xBF\xBE\x62 \xFF\xE2\x82"
                            "\xF0\x9F\x98 \xED\xA0\x80<![CDATA[ [c=4]y]]><!-- " + std::string(300, 'c') + " --></nick>"
                            "</contact>\r\n";
    // Longer than most of the piece sizes, so its end arrives several pieces after its beginning,
    // and with a line break inside to test the count of lines.
    const std::string declaracion = "<?xml version=\"1.0\" standalone=\"yes\"" + std::string(100, ' ') +
                                    "\n encoding=\"UTF-8\"?>\n";
    // The first ones are good books that differ in how they begin. Then come beginnings that stop
    // or go on too soon: a run of question marks before the real end of the declaration, one with
    // no end, and "<?xm", which may still become one. The rest break in the middle, in a tag, an
    // attribute, an entity, a reference or a comment, so that the line reported is tested far from
    // the start.
    const std::string libros[] = {
        libreta(ana + bob),
        "\xEF\xBB\xBF" + libreta(ana + bob),
        "\xEF\xBB\xBF<AMSN_AddressBook>" + ana + "</AMSN_AddressBook>",
        declaracion + "<AMSN_AddressBook>" + ana + bob + "</AMSN_AddressBook>\n",
        "<?xml version=\"1.0\"?" + std::string(70, '?') + "><AMSN_AddressBook>" + bob + "</AMSN_AddressBook>",
        "<?xml?><AMSN_AddressBook>" + ana + "</AMSN_AddressBook>",
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\" <AMSN_AddressBook>" + ana,
        "\x01<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><AMSN_AddressBook/>",
        "\xEF\xBB\xBF\xEF\xBB\xBF<a/>",
        "",
        "<a/>",
        "<?xm",
        "\xEF\xBB",
        "\xFF\xFE<\x00a\x00/\x00>\x00"s,
        libreta(ana + bob).substr(0, 250),
        libreta(ana) + "<otro/>",
        libreta(ana + "<contact name=\"c@x\"><nick>a</nik></contact>\n"),
        libreta(ana + "<contact name=\"c@x\" name=\"d@x\"/>\n"),
        libreta("\r\n\r\n" + bob + "<contact name=\"c@x\"><nick>&nada;</nick></contact>"),
        libreta(bob + "<contact name=\"c@x\"><nick>&#0;</nick></contact>"),
        libreta(ana + "<!-- sin cerrar"),
        libreta("<contact name=\"" + std::string(500, '\xFF') + "\"><nick>larga</nick></contact>" + ana),
    };
    // The literal is split in two so that the b is not taken as part of the escape before it.
    const std::string direcciones[] = {"ana@x.com", "b\xC3\xB1" "b@x.com", "c@x", std::string(500, '\xFF')};
    for (const std::string& bytes : libros) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 80)));
        std::optional<SUCESO> entero;
        const LIBRETA leida = LIBRETA::analiza(bytes, entero);
        EXPECT_EQ(razon(entero), errordelejos(bytes)) << "the whole book at once, as before";
        // One byte at a time cuts at each possible place. The odd sizes shift the cuts from one
        // piece to the next, and 1000 gives the shorter books in a single piece.
        for (const size_t alavez : {1, 2, 3, 4, 5, 7, 13, 64, 1000}) {
            std::optional<SUCESO> error;
            const LIBRETA apedazos = LIBRETA::analiza(bytes, error, alavez);
            EXPECT_EQ(razon(error), razon(entero)) << alavez << " bytes at a time";
            for (const std::string& direccion : direcciones)
                EXPECT_EQ(apedazos.nombre(direccion), leida.nombre(direccion)) << alavez << " bytes at a time";
        }
    }
    std::optional<SUCESO> error;
    // Compared with names written by hand, because the loop above would also pass if whole and
    // pieces were mistaken in the same way.
    const LIBRETA leida = LIBRETA::analiza(libros[3], error, 1);
    EXPECT_EQ(leida.nombre("ana@x.com"), "Ana ñ€𝄞 &A");
    EXPECT_EQ(leida.nombre("bñb@x.com"), "Bob " + fffd + fffd + fffd + " " + fffd + fffd + fffd + " y");
}

// A book as large as one may be, of bytes that are not UTF-8, is read in far
// less than three times its size: never held whole nor mended whole, and a
// field of them kept a byte for each U+FFFD. Each is read in a child, whose
// peak beyond what it started with is its own.
TEST(Libreta, ALargeBookOfBytesThatAreNotUtf8IsReadInLittleMemory)
{
    if (conasan)
        GTEST_SKIP() << "AddressSanitizer keeps what is freed a while and shadows the rest: a peak measures it";
    apoyo::CASAPRUEBA casa;
    const std::string cabeza = "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>\n<AMSN_AddressBook>\n"
                               "<contact name=\"a@x\"><nick>",
                      cola = "</nick></contact>\n</AMSN_AddressBook>\n";
    const auto libro = [&](const std::string& antes, const std::string& despues) {
        // Fills the middle so that the book is exactly LIBRETA::mayor bytes long, the largest size
        // still read. Each FF becomes a U+FFFD of its own.
        return antes + std::string(static_cast<size_t>(LIBRETA::mayor) - antes.size() - despues.size(), '\xFF') +
               despues;
    };
    // With the limit of 100 characters, the plain nick gives three U+FFFD and these 97. After
    // "[c=", which is text here because no bracket closes it, there is room for just these 97.
    std::string fffds;
    for (int i = 0; i < 97; ++i)
        fffds += fffd;
    struct CASO {
        const char* nombre;
        // A function and not the bytes themselves, so that only one of these large books is in
        // memory at a time, and only while it is written to disk.
        std::function<std::string()> bytes;
        long megas; // at most, beyond the start
        std::string leido; // the line, or the name of a@x
    };
    // Three times the book, in MB: what holding it mended would take on its own.
    const long tres = 3 * LIBRETA::mayor / (1024 * 1024);
    const CASO casos[] = {
        {"not XML", [&] { return libro("", ""); }, 16, "not well-formed (invalid token), línea 1\n"},
        {"a nick", [&] { return libro(cabeza, cola); }, tres, fffd + fffd + fffd + fffds},
        {"a nick after an open [c=", [&] { return libro(cabeza + "[c[b]=", cola); }, tres, "[c=" + fffds},
    };
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        casa.archivo("cuenta/abook.xml", caso.bytes());
        const apoyo::FINAL final = apoyo::enhijo([&] {
            rusage antes {}, despues {};
            // ru_maxrss is the highest point reached so far and does not come down, so the
            // difference shows how far reading went beyond the peak before it. Linux gives it in
            // KB, hence the division by 1024 when it is printed.
            getrusage(RUSAGE_SELF, &antes);
            std::optional<SUCESO> aviso;
            const LIBRETA leida = LIBRETA::lee(casa.ruta + "/cuenta", aviso);
            getrusage(RUSAGE_SELF, &despues);
            const std::string leido = aviso ? razon(aviso) + "\n" : leida.nombre("a@x");
            // The child's memory is not shared with the test, so its results travel as text: the
            // MB on the first line and what was read after it, which the parent splits at the
            // first line break.
            printf("%ld\n%s", (despues.ru_maxrss - antes.ru_maxrss) / 1024, leido.c_str());
        }, 100);
        ASSERT_TRUE(final.salio) << final.errores;
        const size_t linea = final.salida.find('\n');
        const long megas = std::stol(final.salida.substr(0, linea));
        EXPECT_EQ(final.salida.substr(linea + 1), caso.leido);
        EXPECT_GE(megas, 0);
        EXPECT_LE(megas, caso.megas) << "MB more at the peak, for a book of " << LIBRETA::mayor / (1024 * 1024) << " MB";
    }
}

// A book that cannot be read gives no names and one line; a missing one, none.
TEST(Libreta, ABookThatCannotBeReadIsSaidOnce)
{
    apoyo::CASAPRUEBA casa;
    const std::string bien = libreta("<contact name=\"ana@x.com\"><nick>Ana</nick></contact>\n");
    struct CASO {
        const char* nombre;
        std::function<void(const std::string& relativa)> prepara; // the book's path below the home
        std::string razon; // empty: no line
    };
    const CASO casos[] = {
        {"missing", [](const std::string&) {}, ""},
        {"empty", [&](const std::string& r) { casa.archivo(r, ""); }, "no element found, línea 1"},
        {"truncated", [&](const std::string& r) { casa.archivo(r, bien.substr(0, bien.size() - 20)); },
         "no element found, línea 4"},
        {"not XML", [&](const std::string& r) { casa.archivo(r, "no es XML\n"); }, "syntax error, línea 1"},
        {"a folder", [&](const std::string& r) { casa.carpeta(r); }, "Is a directory"},
        {"larger than the limit", [&](const std::string& r) {
             casa.archivo(r, bien);
             // Only the size changes: the file is extended by a hole, so it passes the limit by
             // one byte or more without that much being written.
             truncate((casa.ruta + "/" + r).c_str(), LIBRETA::mayor + 1);
         }, "File too large"},
    };
    int n = 0;
    for (const CASO& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A folder of its own for each case, so that no book is left over from the one before.
        const std::string relativa = "cuenta" + std::to_string(n++);
        casa.carpeta(relativa);
        caso.prepara(relativa + "/abook.xml");
        const std::string cuenta = casa.ruta + "/" + relativa;
        std::optional<SUCESO> aviso;
        const LIBRETA leida = LIBRETA::lee(cuenta, aviso);
        EXPECT_EQ(linea(aviso), caso.razon.empty() ? "" : "No se pudieron leer los nombres de " + cuenta + "/abook.xml: " +
                                                       caso.razon + "\n");
        // Holds for the truncated book too, although Ana's entry in it is complete: a book that
        // fails gives no names at all rather than some of them.
        EXPECT_EQ(leida.nombre("ana@x.com"), "");
    }
    // One the user may not read.
    const std::string cuenta = casa.ruta + "/cerrada";
    casa.archivo("cerrada/abook.xml", bien);
    apoyo::abrecasa(casa);
    chmod((cuenta + "/abook.xml").c_str(), 0);
    const apoyo::FINAL final = apoyo::enhijo([&] {
        apoyo::comonadie();
        std::optional<SUCESO> aviso;
        const LIBRETA leida = LIBRETA::lee(cuenta, aviso);
        // stderr is not buffered, so the line is out before _exit, which would not flush it.
        fputs(linea(aviso).c_str(), stderr);
        _exit(leida.nombre("ana@x.com").empty() ? 0 : 1);
    });
    EXPECT_EQ(final, (apoyo::FINAL{true, 0, "",
                                   "No se pudieron leer los nombres de " + cuenta + "/abook.xml: Permission denied\n"}));
    casa.archivo("buena/abook.xml", bien);
    std::optional<SUCESO> aviso;
    // The same bytes that failed above for lack of permission give the name here, which shows that
    // the book itself was not the cause.
    EXPECT_EQ(LIBRETA::lee(casa.ruta + "/buena", aviso).nombre("ana@x.com"), "Ana");
    EXPECT_EQ(aviso, std::nullopt);
}

// A name read from the book heads its contact with its letters in their order
// whatever turns them in the nick (U+202E would show the address backwards
// too); one of nothing that shows leaves the address alone.
TEST(Album, TheHeadingOfANickThatTurnsTheTextReadsInOrder)
{
    // The marks come both as characters and as numeric references, which only turn into characters
    // in the parser, so cleaning has to follow parsing. The third contact's customnick holds only
    // a mark, a space and $psm, so nothing is left of it and Bea is used.
    const std::string bytes = libreta(
        "<contact name=\"c00000@hotmail.com\"><nick>\u202Eanirak</nick></contact>\n"
        "<contact name=\"c00001@hotmail.com\"><nick>\u2066\u200B\u00AD</nick><customnick>\u202E\u200F</customnick>"
        "</contact>\n"
        "<contact name=\"c00002@hotmail.com\"><nick>Bea</nick><customnick>\u202D $psm</customnick></contact>\n"
        "<contact name=\"c00003@hotmail.com\"><nick>&#x202E;Luz&#x2069;&#xFEFF;&#x85;</nick></contact>\n");
    std::optional<SUCESO> error;
    const LIBRETA leida = LIBRETA::analiza(bytes, error);
    ASSERT_EQ(razon(error), "");
    std::vector<RESCATE> rescate;
    for (const std::string direccion : {"c00000@hotmail.com", "c00001@hotmail.com", "c00002@hotmail.com",
                                        "c00003@hotmail.com"})
        rescate.push_back({direccion, {en("/h/" + direccion + "/0.png", 0)}, false, leida.nombre(direccion)});
    const std::string pagina = ALBUM::pagina("yo@x", rescate, "/h/", CATALOGO::album(), 0);
    EXPECT_EQ(todas(pagina, "<h2>", "</h2>"),
              (std::vector<std::string>{"anirak — c00000@hotmail.com", "c00001@hotmail.com", "Bea — c00002@hotmail.com",
                                        "Luz — c00003@hotmail.com"}));
    // Looks through the whole page, not just the headings, since the name could also reach the
    // alternative text or a link.
    for (const char* marca : {"\u202E", "\u202D", "\u2066", "\u2069", "\u200B", "\u200F", "\u00AD", "\uFEFF", "\u0085"})
        EXPECT_EQ(pagina.find(marca), std::string::npos) << testing::PrintToString(std::string(marca));
}

// Headings by name and address, sections known by their place, a contents
// list above 30 contacts, and every picture's size.
TEST(Album, NamesTheContactsListsThemWhenManyAndSizesEveryPicture)
{
    const std::string raiz = "/h/saves amsn/";
    COPIAHECHA png = en(raiz + "ana/ana_0.png", 1136073600);
    png.medidas = {120, 40};
    // The members after the pictures are the flag for the owner's own pictures and the name. Bob
    // leaves them out and is headed by his address alone.
    std::vector<RESCATE> pocos = {{"ana@x", {png}, false, "Ana <uni>"}, {"bob@x", {en(raiz + "bob/bob_0.png", 0)}}};
    const std::string pagina = ALBUM::pagina("yo@x", pocos, raiz, CATALOGO::album(), 0);
    EXPECT_EQ(todas(pagina, "<h2>", "</h2>"), (std::vector<std::string>{"Ana &lt;uni&gt; — ana@x", "bob@x"}));
    EXPECT_EQ(todas(pagina, "<section id=\"", "\""), (std::vector<std::string>{"c0", "c1"}));
    EXPECT_EQ(todas(pagina, "width=\"", "\""), (std::vector<std::string>{"120", "96"}));
    EXPECT_EQ(todas(pagina, "height=\"", "\""), (std::vector<std::string>{"40", "96"})) << "unknown: 96 × 96";
    EXPECT_EQ(pagina.find("<nav>"), std::string::npos) << "two contacts need no list";

    // The flag marks the owner's own pictures: this section counts its picture, which makes 32,
    // but not as a contact, which leaves 31. It has no id and no entry in the contents, so c0 is
    // the first contact after it.
    std::vector<RESCATE> muchos = {{"Tus avatares", {en(raiz + "yo/a.png", 0)}, true}};
    const char* direcciones[] = {"ana@x", "abel@x", "bea@x", "Bob@x", "\xC3\xB1u@x", "\xC3\xB1o@x"};
    for (int i = 0; i < 31; ++i) {
        // i = 12 gives "1ana@x12": the tens digit comes first, so the initials change at contacts
        // 0, 10, 20 and 30, and the number at the end keeps the addresses apart.
        const std::string direccion = std::to_string(i / 10) + direcciones[i % 6] + std::to_string(i);
        muchos.push_back({direccion, {en(raiz + direccion + "/0.png", 0)}, false, i == 1 ? "Abel" : ""});
    }
    const std::string grande = ALBUM::pagina("yo@x", muchos, raiz, CATALOGO::album(), 0);
    const size_t nav = grande.find("<nav>");
    ASSERT_NE(nav, std::string::npos);
    EXPECT_LT(nav, grande.find("<section>")) << "before Tus avatares";
    // Initials are taken from the address, not the name: contact 1 is shown as Abel, yet there is
    // no A among them.
    EXPECT_EQ(todas(entre(grande, "<p class=\"iniciales\">", "</p>"), "\">", "</a>"),
              (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(todas(entre(grande, "<p class=\"iniciales\">", "</p>"), "href=\"", "\""),
              (std::vector<std::string>{"#c0", "#c10", "#c20", "#c30"}));
    const std::vector<std::string> lista = todas(entre(grande, "<ol>", "</ol>"), "<li>", "</li>");
    ASSERT_EQ(lista.size(), 31u);
    EXPECT_EQ(lista[0], "<a href=\"#c0\">0ana@x0</a> (1 imagen)");
    EXPECT_EQ(lista[1], "<a href=\"#c1\">Abel — 0abel@x1</a> (1 imagen)");
    EXPECT_EQ(lista[4], "<a href=\"#c4\">0\xC3\xB1u@x4</a> (1 imagen)");
    EXPECT_EQ(todas(grande, "<section id=\"", "\"").back(), "c30");
    EXPECT_EQ(entre(grande, "<p>Exportado el ", "</p>"), "01/01/1970: 31 contactos, 32 imágenes");
}

// Initials are whole characters, each once, in the index's order.
TEST(Album, TheContentsListsEachInitialOnceLinkedToItsFirstContact)
{
    const std::string raiz = "/h/";
    std::vector<RESCATE> rescate;
    const char* direcciones[] = {"Bob@x", "_a@x", "ana@x", "abel@x", "bea@x", "\xC3\xB1u@x", "\xC3\xB1o@x", "\xFFz@x"};
    for (int i = 0; i < 32; ++i) {
        // i * 8 / 32 gives each of the eight addresses to four contacts in a row, so they start at
        // 0, 4, 8, 12, 16, 20, 24 and 28. ana and abel share an initial, as do ñu and ño, so 12
        // and 24 get no link of their own.
        const std::string direccion = direcciones[i * 8 / 32] + std::to_string(i);
        rescate.push_back({direccion, {en(raiz + "c" + std::to_string(i) + "/0.png", 0)}});
    }
    const std::string pagina = ALBUM::pagina("yo@x", rescate, raiz, CATALOGO::album(), 0);
    const std::string iniciales = entre(pagina, "<p class=\"iniciales\">", "</p>");
    // B and b remain two initials, as case is not folded. ñ is kept whole with its two bytes, and
    // the FF that starts the last address appears as U+FFFD.
    EXPECT_EQ(todas(iniciales, "\">", "</a>"), (std::vector<std::string>{"B", "_", "a", "b", "\xC3\xB1", fffd}));
    EXPECT_EQ(todas(iniciales, "href=\"", "\""),
              (std::vector<std::string>{"#c0", "#c4", "#c8", "#c16", "#c20", "#c28"}));
}
