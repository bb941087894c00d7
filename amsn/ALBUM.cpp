/*
 * Builds the HTML page that shows an export's pictures and puts it on the disk in one step.
 * escribe asks pagina for the whole text in memory and, when there is some, writes it to a
 * temporary file and renames that over the earlier page. pagina drops repeated files, sorts each
 * contact's pictures newest first and joins the sections under a fixed head. Two encodings are
 * kept apart on the way: escapa for text the browser shows, anadecodificado for the path segments
 * of links.
 */
#include "amsn/ALBUM.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

#include "amsn/CARPETAPREVIA.h"
#include "amsn/PLANEXPORTACION.h"
#include "util/interrupcion.h"

namespace {

const char reemplazo[] = "\xEF\xBF\xBD";

// How long a well-formed sequence that starts with `b` is, and the range of
// its second byte; 0 when no sequence starts with it.
size_t largoutf8(unsigned char b, unsigned char& desde, unsigned char& hasta)
{
    desde = 0x80;
    hasta = 0xBF;
    // C0 and C1 are left out: they could only start an overlong form of a byte below 0x80.
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF) {
        // The narrower ranges shut out overlong forms (E0 80 to E0 9F) and the surrogates U+D800
        // to U+DFFF (ED A0 to ED BF).
        if (b == 0xE0)
            desde = 0xA0;
        if (b == 0xED)
            hasta = 0x9F;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would
        // pass U+10FFFF, the last code point.
        if (b == 0xF0)
            desde = 0x90;
        if (b == 0xF4)
            hasta = 0x8F;
        return 4;
    }
    return 0;
}

// Quotes are escaped as well as the markup signs, so that the result can also stand inside an
// attribute, as pagina puts it in alt.
void anadeescapado(std::string& html, char c)
{
    switch (c) {
    case '&': html += "&amp;"; break;
    case '<': html += "&lt;"; break;
    case '>': html += "&gt;"; break;
    case '"': html += "&quot;"; break;
    case '\'': html += "&#39;"; break;
    default: html += c;
    }
}

// tm_mon counts from 0 and tm_year from 1900: 5 March 2024 is held as 5, 2, 124 and comes out as
// 05/03/2024, in local time.
std::string fechacorta(time_t fecha)
{
    tm local{};
    localtime_r(&fecha, &local);
    char texto[48];
    snprintf(texto, sizeof texto, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return texto;
}

std::string cuantas(size_t n, const char* una, const char* varias)
{
    return std::to_string(n) + " " + (n == 1 ? una : varias);
}

// Works on bytes, not characters: é in UTF-8 is C3 A9 and becomes %C3%A9. A '/' is encoded too, so
// a path has to be split before it comes here.
void anadecodificado(std::string& destino, std::string_view segmento)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : segmento) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            destino += c;
        } else {
            destino += '%';
            destino += hex[b >> 4];
            destino += hex[b & 15];
        }
    }
}

// A file under the save root, as a link from a page in the save root.
std::string enlace(std::string_view titular, size_t raiz)
{
    std::string relativo;
    relativo.reserve(titular.size() * 2);
    // Starts past the root: with /fotos/ (7 characters), /fotos/ana/ana 1.png gives
    // ana/ana%201.png. On the last segment barra is npos, and substr cuts the huge length to what
    // is left.
    for (size_t desde = raiz;;) {
        const size_t barra = titular.find('/', desde);
        anadecodificado(relativo, titular.substr(desde, barra - desde));
        if (barra == std::string_view::npos)
            return relativo;
        relativo += '/';
        desde = barra + 1;
    }
}

const char cabecera[] = R"(<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="script-src 'none'; object-src 'none'">
<style>
body { font-family: sans-serif; margin: 1em auto; max-width: 60em; padding: 0 1em; color: #222; background: #fafafa; }
h1 { font-size: 1.4em; overflow-wrap: anywhere; }
section { display: flex; flex-wrap: wrap; gap: 0.8em; margin: 1.5em 0; padding-top: 0.5em; border-top: 1px solid #ddd; }
section h2, section p { flex-basis: 100%; margin: 0; }
h2 { font-size: 1.1em; overflow-wrap: anywhere; }
figure { margin: 0; width: 96px; text-align: center; }
figure a { display: flex; width: 96px; height: 96px; align-items: center; justify-content: center; }
figure img { max-width: 96px; max-height: 96px; }
figcaption { font-size: 0.8em; color: #555; }
</style>
)";

} // namespace

std::string ALBUM::escapa(const std::string& texto)
{
    std::string html;
    html.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        if (b < 0x80) {
            anadeescapado(html, texto[i++]);
            continue;
        }
        unsigned char desde, hasta;
        const size_t largo = largoutf8(b, desde, hasta);
        size_t bien = largo ? 1 : 0;
        // Counts in bien the bytes that fit; the first that does not is read again as a start. E2
        // 82 41 stops at 2 and gives one U+FFFD, then A. ED A0 80 stops at 1, and as A0 and 80
        // start nothing, it gives three.
        while (bien > 0 && bien < largo && i + bien < texto.size()) {
            const auto c = static_cast<unsigned char>(texto[i + bien]);
            const bool cabe = bien == 1 ? c >= desde && c <= hasta : c >= 0x80 && c <= 0xBF;
            if (!cabe)
                break;
            ++bien;
        }
        if (largo && bien == largo) {
            html.append(texto, i, largo);
            i += largo;
        } else {
            html += reemplazo;
            // A byte that starts no sequence has bien at 0; without the minimum of 1 the loop
            // would stay on it for ever.
            i += std::max<size_t>(bien, 1);
        }
    }
    return html;
}

std::string ALBUM::codifica(const std::string& segmento)
{
    std::string codificado;
    anadecodificado(codificado, segmento);
    return codificado;
}

std::string ALBUM::ruta(const std::string& cuenta, const std::string& raiz)
{
    return raiz + partesegura(cuenta) + ".html";
}

std::string ALBUM::pagina(const std::string& cuenta, const std::vector<RESCATE>& rescate, const std::string& raiz,
                          time_t hoy)
{
    std::string secciones;
    size_t contactos = 0, imagenes = 0, todas = 0;
    for (const RESCATE& contacto : rescate)
        todas += contacto.imagenes.size();
    secciones.reserve(todas * 256);
    // Holds views into rescate's own strings, which outlive it. A file listed twice, even under
    // two contacts, is shown once, where it comes first.
    std::unordered_set<std::string_view> mostrados;
    mostrados.reserve(todas);
    for (const RESCATE& contacto : rescate) {
        std::vector<const COPIAHECHA*> suyas;
        for (const COPIAHECHA& imagen : contacto.imagenes)
            if (!imagen.titular.empty() && mostrados.insert(imagen.titular).second)
                suyas.push_back(&imagen);
        if (suyas.empty())
            continue;
        // The stable sort keeps the export's order among pictures with the same time.
        std::stable_sort(suyas.begin(), suyas.end(),
                         [](const COPIAHECHA* a, const COPIAHECHA* b) { return a->fecha > b->fecha; });
        const std::string direccion = escapa(contacto.contacto);
        secciones += "<section>\n<h2>" + direccion + "</h2>\n<p>" + cuantas(suyas.size(), "imagen", "imágenes") +
                     "</p>\n";
        for (const COPIAHECHA* imagen : suyas) {
            const std::string dia = fechacorta(imagen->fecha), destino = enlace(imagen->titular, raiz.size());
            for (const std::string_view parte : std::initializer_list<std::string_view>{
                     "<figure><a href=\"", destino, "\"><img src=\"", destino, "\" loading=\"lazy\" alt=\"", direccion, " ",
                     dia, "\"></a><figcaption>", dia, "</figcaption></figure>\n"})
                secciones += parte;
        }
        secciones += "</section>\n";
        // The owner's own sources get a section and their pictures are counted, but not as
        // contacts.
        contactos += !contacto.propio;
        imagenes += suyas.size();
    }
    if (imagenes == 0)
        return {};
    const std::string titulo = "Avatares de los contactos de " + escapa(cuenta);
    // The parentheses build a std::string first: cabecera and the literal after it are both
    // character arrays, which + cannot join.
    return cabecera + ("<title>" + titulo + "</title>\n</head>\n<body>\n<h1>" + titulo + "</h1>\n<p>Exportado el " +
                       fechacorta(hoy) + ": " + cuantas(contactos, "contacto", "contactos") + ", " +
                       cuantas(imagenes, "imagen", "imágenes") + "</p>\n") +
           secciones + "</body>\n</html>\n";
}

ALBUM::PAGINA ALBUM::escribe(const std::string& cuenta, const std::vector<RESCATE>& rescate, const std::string& raiz,
                             std::string& destino)
{
    const std::string html = pagina(cuenta, rescate, raiz, time(nullptr));
    if (html.empty())
        return PAGINA::vacia;
    // Set before anything is written, so the caller has the path after a failure too; with an
    // empty page it is left untouched.
    destino = ruta(cuenta, raiz);
    const std::string carpeta = raiz.substr(0, raiz.size() - 1);
    borraabandonados(carpeta);
    std::string temporal;
    // Made in the page's own folder because rename cannot cross file systems. Until the rename
    // succeeds, the earlier page stays whole.
    const int fd = abretemporal(carpeta, temporal);
    bool escrita = fd >= 0 && escribetodo(fd, html.data(), html.size());
    // close may be the first to report a write that failed late, and a page cut short must not
    // replace the earlier one.
    if (fd >= 0 && close(fd) != 0)
        escrita = false;
    escrita = escrita && rename(temporal.c_str(), destino.c_str()) == 0;
    if (!escrita) {
        if (fd >= 0)
            unlink(temporal.c_str());
        fprintf(stderr, "No se pudo escribir el álbum: %s\n", destino.c_str());
        fflush(stderr);
    }
    olvidatemporal();
    return escrita ? PAGINA::escrita : PAGINA::fallida;
}
