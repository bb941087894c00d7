#include "util/textos.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

bool concatena(char* destino, size_t capacidad, const char* origen)
{
    const size_t usado = strnlen(destino, capacidad);
    if (usado == capacidad) // no terminator: there is no text to append to
        return false;
    // Only the room left counts: "abc" in 8 bytes leaves 5, so four more characters fit.
    return copiatexto(destino + usado, capacidad - usado, origen);
}

bool copiatexto(char* destino, size_t capacidad, const char* origen)
{
    if (capacidad == 0)
        return false;
    // A null origen copies as an empty text and succeeds.
    const size_t largo = origen ? strlen(origen) : 0;
    const size_t cabe = largo < capacidad ? largo : capacidad - 1;
    if (cabe > 0)
        memcpy(destino, origen, cabe);
    destino[cabe] = '\0';
    return cabe == largo;
}

std::vector<std::string_view> partesruta(std::string_view ruta)
{
    std::vector<std::string_view> partes;
    for (size_t desde = 0; desde <= ruta.size();) {
        const size_t barra = std::min(ruta.find('/', desde), ruta.size());
        const std::string_view parte = ruta.substr(desde, barra - desde);
        if (!parte.empty() && parte != ".")
            partes.push_back(parte);
        desde = barra + 1;
    }
    return partes;
}

int contiene(const char* cadena, const char* buscada)
{
    if (!cadena || !buscada)
        return 0;
    return strstr(cadena, buscada) != nullptr ? 1 : 0;
}

char* numerocar(int valor, char* destino, size_t capacidad)
{
    char cifras[12] = "";
    if (valor >= 0) {
        char alreves[12];
        size_t n = 0;
        // Runs at least once so that 0 gives "0". Digits come out lowest first: 407 is stored as
        // 7, 0, 4, then reversed.
        do {
            alreves[n++] = static_cast<char>('0' + valor % 10);
            valor /= 10;
        } while (valor > 0);
        for (size_t i = 0; i < n; ++i)
            cifras[i] = alreves[n - 1 - i];
        cifras[n] = '\0';
    }
    copiatexto(destino, capacidad, cifras);
    return nullptr;
}

char* numerocar(int valor, std::nullptr_t)
{
    constexpr size_t capacidad = 255;
    char* nuevo = new char[capacidad];
    numerocar(valor, nuevo, capacidad);
    return nuevo;
}

namespace {

void duerme(long double microsegundos)
{
    // Less than a microsecond would truncate to zero, so it does not sleep: delaya(0.005) asks for
    // 0.5.
    if (microsegundos >= 1)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(microsegundos)));
}

} // namespace

void delaya(float tiempo)
{
    duerme(static_cast<long double>(tiempo) * 100);
}

void delay(float tiempo)
{
    duerme(static_cast<long double>(tiempo) * 1000000);
}

namespace {

// How long a well-formed sequence that starts with `b` is, and the range of
// its second byte; 0 when no sequence starts with it.
size_t largoutf8(unsigned char b, unsigned char& desde, unsigned char& hasta)
{
    desde = 0x80;
    hasta = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0)
            desde = 0xA0;
        if (b == 0xED)
            hasta = 0x9F;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0)
            desde = 0x90;
        if (b == 0xF4)
            hasta = 0x8F;
        return 4;
    }
    return 0;
}

// At texto[i]: how many bytes of the sequence it starts are well formed, and
// how long that sequence is (0 when no sequence starts there).
size_t encaja(std::string_view texto, size_t i, size_t& largo)
{
    const auto b = static_cast<unsigned char>(texto[i]);
    if (b < 0x80) {
        largo = 1;
        return 1;
    }
    unsigned char desde, hasta;
    largo = largoutf8(b, desde, hasta);
    size_t bien = largo ? 1 : 0;
    while (bien > 0 && bien < largo && i + bien < texto.size()) {
        const auto c = static_cast<unsigned char>(texto[i + bien]);
        if (!(bien == 1 ? c >= desde && c <= hasta : c >= 0x80 && c <= 0xBF))
            break;
        ++bien;
    }
    return bien;
}

} // namespace

size_t largocaracter(std::string_view texto, size_t i)
{
    size_t largo;
    const size_t bien = encaja(texto, i, largo);
    return largo && bien == largo ? largo : 0;
}

std::string utf8reparado(std::string_view texto)
{
    std::string bueno;
    bueno.reserve(texto.size());
    anadereparado(bueno, texto);
    return bueno;
}

void anadereparado(std::string& destino, std::string_view texto)
{
    for (size_t i = 0; i < texto.size();) {
        size_t largo;
        const size_t bien = encaja(texto, i, largo);
        if (largo && bien == largo) {
            destino.append(texto, i, largo);
            i += largo;
        } else {
            destino += "\xEF\xBF\xBD";
            i += std::max<size_t>(bien, 1);
        }
    }
}

size_t largocortado(std::string_view texto)
{
    // Such a character is a lead byte and continuation bytes up to the end: going
    // back, any other byte ends the search.
    for (size_t atras = 1; atras <= 3 && atras <= texto.size(); ++atras) {
        const size_t i = texto.size() - atras;
        size_t largo;
        const size_t bien = encaja(texto, i, largo);
        if (largo > atras && bien == atras)
            return atras;
        if (!escontinuacion(texto[i]))
            return 0;
    }
    return 0;
}

namespace {

char32_t decodifica(const std::string& texto, size_t i, size_t largo)
{
    const auto b = static_cast<unsigned char>(texto[i]);
    char32_t c = largo == 1 ? b : largo == 2 ? b & 0x1F : largo == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < largo; ++k)
        c = (c << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3F);
    return c;
}

void codifica(std::string& destino, char32_t c)
{
    if (c < 0x80) {
        destino += static_cast<char>(c);
    } else if (c < 0x800) {
        destino += static_cast<char>(0xC0 | (c >> 6));
        destino += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        destino += static_cast<char>(0xE0 | (c >> 12));
        destino += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        destino += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        destino += static_cast<char>(0xF0 | (c >> 18));
        destino += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        destino += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        destino += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The C library's Unicode tables, whatever locale the program runs under.
locale_t unicode()
{
    static const locale_t tablas = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return tablas;
}

} // namespace

std::string plegado(const std::string& texto)
{
    const locale_t tablas = unicode();
    std::string plegada;
    plegada.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) {
        const size_t largo = largocaracter(texto, i);
        const auto b = static_cast<unsigned char>(texto[i]);
        if (b < 0x80 || largo == 0 || !tablas) {
            plegada += b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : texto[i];
            ++i;
            continue;
        }
        // Upper then lower: the forms a disk's upcase table folds together
        // (ς and σ, K and the Kelvin sign) come out as one.
        const auto c = static_cast<wint_t>(decodifica(texto, i, largo));
        const wint_t doblada = towlower_l(towupper_l(c, tablas), tablas);
        codifica(plegada, doblada < 0x110000 && (doblada < 0xD800 || doblada > 0xDFFF) ? doblada : c);
        i += largo;
    }
    return plegada;
}
