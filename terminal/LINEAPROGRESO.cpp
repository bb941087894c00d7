/*
 * Draws an account's export progress on one terminal row and prints notices between redraws. hecha
 * advances hechas, and dibuja records in dibujadas the count it showed, which tells aviso whether
 * a row needs clearing and termina whether a last redraw is due. cifras has to come before
 * empieza, or the first line is drawn with a total of 0 and reads 100%.
 */
#include "terminal/LINEAPROGRESO.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "amsn/copias/exportacion.h"
#include "catalogo/CATALOGO.h"
#include "util/textos.h"

namespace {

// Characters as a terminal counts them: UTF-8 continuation bytes take no column.
size_t anchura(const std::string& texto)
{
    return static_cast<size_t>(std::count_if(texto.begin(), texto.end(), [](char c) { return !escontinuacion(c); }));
}

// The end of texto that fits in `cabe` columns, "..." first when cut.
std::string recortaprincipio(const std::string& texto, size_t cabe)
{
    if (anchura(texto) <= cabe)
        return texto;
    if (cabe < 3)
        return std::string(cabe, '.');
    size_t desde = texto.size();
    // Steps back from the end and counts a column only at a character's first byte, so the cut
    // never splits one.
    for (size_t columnas = 0; desde > 0 && columnas < cabe - 3;) {
        --desde;
        if (!escontinuacion(texto[desde]))
            ++columnas;
    }
    return "..." + texto.substr(desde);
}

} // namespace

LINEAPROGRESO::LINEAPROGRESO(std::string direccion, bool enterminal, int columnas)
    : direccion(std::move(direccion)), enterminal(enterminal), columnas(columnas)
{
}

std::string LINEAPROGRESO::linea(const std::string& direccion, int hechas, int total, int columnas)
{
    const int hecho = total > 0 ? porcentaje(hechas, total) : 100;
    char numeros[64];
    snprintf(numeros, sizeof numeros, " %3d%% %d/%d", hecho, hechas, total);
    const size_t ancho = static_cast<size_t>(std::max(columnas - 1, 1));
    const size_t cola = anchura(numeros);
    // The bar takes what the address leaves, and never less than ten.
    const size_t barramin = 10 + 2;
    // Past this check sitio is at least 13, so the unsigned subtractions below can't wrap.
    if (cola + barramin + 2 > ancho)
        return recortaprincipio(direccion + numeros, ancho);
    const size_t sitio = ancho - cola - 1;
    const std::string nombre = recortaprincipio(direccion, std::max(sitio - barramin, sitio / 2));
    const size_t barra = sitio - anchura(nombre) - 2;
    // With columnas 80, numeros 11 wide, a 20-wide address and hecho 25: sitio is 67, barra 45,
    // llena 11, and the line fills 79 columns.
    const size_t llena = barra * static_cast<size_t>(hecho) / 100;
    return nombre + " [" + std::string(llena, '#') + std::string(barra - llena, '-') + "]" + numeros;
}

int LINEAPROGRESO::columnasde(int fd)
{
    winsize tamano{};
    if (ioctl(fd, TIOCGWINSZ, &tamano) != 0 || tamano.ws_col == 0)
        return 80;
    return tamano.ws_col;
}

void LINEAPROGRESO::dibuja()
{
    fprintf(stderr, "\r%s", linea(direccion, hechas, total, columnas).c_str());
    fflush(stderr);
    dibujadas = hechas;
    ultima = std::chrono::steady_clock::now();
}

void LINEAPROGRESO::borra()
{
    // Blanks the row except its last column, so the cursor doesn't wrap to the next one.
    fprintf(stderr, "\r%*s\r", std::max(columnas - 1, 0), "");
}

void LINEAPROGRESO::empieza()
{
    if (enterminal)
        dibuja();
}

void LINEAPROGRESO::aviso(const SUCESO& suceso)
{
    const bool conlinea = enterminal && dibujadas >= 0;
    if (conlinea)
        borra();
    fputs(CATALOGO::linea(suceso).c_str(), stderr);
    fflush(stderr);
    if (conlinea)
        dibuja();
}

void LINEAPROGRESO::hecha(const COPIAHECHA& copia)
{
    hechas += contando;
    for (const SUCESO& suceso : copia.avisos)
        aviso(suceso);
    // A notice has already redrawn the line with the new count, so only a picture without one
    // draws here.
    if (copia.avisos.empty() && contando && enterminal &&
        (hechas == total || std::chrono::steady_clock::now() - ultima >= pausa))
        dibuja();
}

void LINEAPROGRESO::termina()
{
    // No line was drawn for an export that copied nothing: its save root failed.
    if (!enterminal || dibujadas < 0)
        return;
    // When the export ends short of total, pausa may have held back the last count.
    if (dibujadas != hechas)
        dibuja();
    fputs("\n", stderr);
    fflush(stderr);
}
