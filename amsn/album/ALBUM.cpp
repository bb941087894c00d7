#include "amsn/album/ALBUM.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

#include "amsn/copias/CARPETAPREVIA.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "util/interrupcion.h"
#include "util/textos.h"

namespace {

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

void anade(std::string& destino, std::initializer_list<std::string_view> partes)
{
    for (const std::string_view parte : partes)
        destino += parte;
}

// A file under the save root, as a link from a page in the save root.
std::string enlace(std::string_view titular, size_t raiz)
{
    std::string relativo;
    relativo.reserve(titular.size() * 2);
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
figure img { max-width: 96px; max-height: 96px; width: auto; height: auto; }
nav ol { columns: 20em; column-gap: 2em; padding-left: 0; list-style-position: inside; }
nav li { break-inside: avoid; overflow-wrap: anywhere; }
.iniciales { font-size: 1.2em; word-spacing: 0.4em; }
figcaption { font-size: 0.8em; color: #555; }
</style>
)";

} // namespace

std::string ALBUM::escapa(const std::string& texto)
{
    std::string html;
    html.reserve(texto.size());
    for (const char c : utf8reparado(texto))
        anadeescapado(html, c);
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
    std::string secciones, indice, letras;
    std::unordered_set<std::string> iniciales;
    size_t contactos = 0, imagenes = 0, todas = 0;
    for (const RESCATE& contacto : rescate)
        todas += contacto.imagenes.size();
    secciones.reserve(todas * 256);
    std::unordered_set<std::string_view> mostrados;
    mostrados.reserve(todas);
    for (const RESCATE& contacto : rescate) {
        std::vector<const COPIAHECHA*> suyas;
        for (const COPIAHECHA& imagen : contacto.imagenes)
            if (!imagen.titular.empty() && mostrados.insert(imagen.titular).second)
                suyas.push_back(&imagen);
        if (suyas.empty())
            continue;
        std::stable_sort(suyas.begin(), suyas.end(),
                         [](const COPIAHECHA* a, const COPIAHECHA* b) { return a->fecha > b->fecha; });
        const std::string direccion = escapa(contacto.contacto);
        const std::string encabezado = contacto.nombre.empty() ? direccion : escapa(contacto.nombre) + " — " + direccion;
        const std::string cuantassuyas = cuantas(suyas.size(), "imagen", "imágenes");
        // A contact's section is known by its place among them, never by its address.
        const std::string id = std::to_string(contactos);
        if (contacto.propio)
            anade(secciones, {"<section>"});
        else
            anade(secciones, {"<section id=\"c", id, "\">"});
        anade(secciones, {"\n<h2>", encabezado, "</h2>\n<p>", cuantassuyas, "</p>\n"});
        if (!contacto.propio) {
            anade(indice, {"<li><a href=\"#c", id, "\">", encabezado, "</a> (", cuantassuyas, ")</li>\n"});
            const std::string inicial = contacto.contacto.substr(0, std::max<size_t>(largocaracter(contacto.contacto, 0), 1));
            if (!contacto.contacto.empty() && iniciales.insert(inicial).second)
                anade(letras, {letras.empty() ? "" : " ", "<a href=\"#c", id, "\">", escapa(inicial), "</a>"});
        }
        for (const COPIAHECHA* imagen : suyas) {
            const std::string dia = fechacorta(imagen->fecha), destino = enlace(imagen->titular, raiz.size());
            const MEDIDAS medidas = imagen->medidas.conocidas() ? imagen->medidas : MEDIDAS{96, 96};
            const std::string ancho = std::to_string(medidas.ancho), alto = std::to_string(medidas.alto);
            anade(secciones, {"<figure><a href=\"", destino, "\"><img src=\"", destino, "\" width=\"", ancho, "\" height=\"",
                              alto, "\" loading=\"lazy\" alt=\"", direccion, " ", dia, "\"></a><figcaption>", dia,
                              "</figcaption></figure>\n"});
        }
        secciones += "</section>\n";
        contactos += !contacto.propio;
        imagenes += suyas.size();
    }
    if (imagenes == 0)
        return {};
    // Among many, a contact is reached from a list at the top, by its initial or by name.
    const std::string contenido = contactos > contactosindice
                                      ? "<nav>\n<p class=\"iniciales\">" + letras + "</p>\n<ol>\n" + indice + "</ol>\n</nav>\n"
                                      : std::string();
    const std::string titulo = "Avatares de los contactos de " + escapa(cuenta);
    return cabecera + ("<title>" + titulo + "</title>\n</head>\n<body>\n<h1>" + titulo + "</h1>\n<p>Exportado el " +
                       fechacorta(hoy) + ": " + cuantas(contactos, "contacto", "contactos") + ", " +
                       cuantas(imagenes, "imagen", "imágenes") + "</p>\n") +
           contenido + secciones + "</body>\n</html>\n";
}

ALBUM::PAGINA ALBUM::escribe(const std::string& cuenta, const std::vector<RESCATE>& rescate, const std::string& raiz,
                             int carpeta, std::string& destino, int& error)
{
    const std::string html = pagina(cuenta, rescate, raiz, time(nullptr));
    if (html.empty())
        return PAGINA::vacia;
    const std::string ruta = ALBUM::ruta(cuenta, raiz), nombre = ruta.substr(raiz.size());
    borraabandonados(carpeta);
    std::string temporal;
    const int fd = abretemporal(carpeta, temporal);
    bool escrita = fd >= 0 && escribetodo(fd, html.data(), html.size());
    error = escrita ? 0 : errno;
    if (fd >= 0 && close(fd) != 0 && escrita) {
        escrita = false;
        error = errno;
    }
    if (escrita && renameat(carpeta, temporal.c_str(), carpeta, nombre.c_str()) != 0) {
        escrita = false;
        error = errno;
    }
    if (!escrita && fd >= 0)
        unlinkat(carpeta, temporal.c_str(), 0);
    olvidatemporal();
    if (escrita)
        destino = ruta;
    return escrita ? PAGINA::escrita : PAGINA::fallida;
}
