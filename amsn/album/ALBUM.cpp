#include "amsn/album/ALBUM.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "amsn/album/PAGINAALBUM.h"
#include "amsn/copias/CARPETAPREVIA.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/copias/TEMPORAL.h"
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
    codifica(segmento, codificado);
    return codificado;
}

void ALBUM::codifica(std::string_view segmento, std::string& destino)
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

std::string ALBUM::ruta(const std::string& cuenta, const std::string& raiz)
{
    return raiz + partesegura(cuenta) + ".html";
}

std::string ALBUM::pagina(const std::string& cuenta, const std::vector<RESCATE>& rescate, const std::string& raiz,
                          const PALABRASALBUM& palabras, time_t hoy)
{
    PAGINAALBUM pagina(raiz, palabras);
    for (const RESCATE& seccion : rescate)
        pagina.anade(seccion);
    return pagina.termina(cuenta, hoy);
}

ALBUM::PAGINA ALBUM::escribe(const std::string& cuenta, const std::vector<RESCATE>& rescate, const std::string& raiz,
                             const PALABRASALBUM& palabras, int carpeta, std::string& destino, int& error)
{
    return escribe(cuenta, pagina(cuenta, rescate, raiz, palabras, time(nullptr)), raiz, carpeta, destino, error);
}

ALBUM::PAGINA ALBUM::escribe(const std::string& cuenta, const std::string& html, const std::string& raiz, int carpeta,
                             std::string& destino, int& error)
{
    if (html.empty())
        return PAGINA::vacia;
    const std::string ruta = ALBUM::ruta(cuenta, raiz), nombre = ruta.substr(raiz.size());
    borraabandonados(carpeta);
    TEMPORAL temporal(carpeta);
    bool escrita = temporal.abierto() && temporal.escribe(html.data(), html.size());
    error = escrita ? 0 : errno;
    // The page is made anew every time: it replaces the earlier one.
    if (escrita && !temporal.reemplaza(nombre)) {
        escrita = false;
        error = errno;
    }
    if (escrita)
        destino = ruta;
    return escrita ? PAGINA::escrita : PAGINA::fallida;
}
