// Text, number and pause helpers. Every write is bounded by the destination's
// capacity: a text that does not fit is cut there and the call returns false.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

bool concatena(char* destino, size_t capacidad, const char* origen);

template <size_t N>
bool concatena(char (&destino)[N], const char* origen)
{
    return concatena(destino, N, origen);
}

// Bounded strcpy: the destination always ends up terminated.
bool copiatexto(char* destino, size_t capacidad, const char* origen);

template <size_t N>
bool copiatexto(char (&destino)[N], const char* origen)
{
    return copiatexto(destino, N, origen);
}

// A UTF-8 continuation byte: it takes no column and must not start a cut.
inline bool escontinuacion(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at texto[i], 0 when none
// starts there.
size_t largocaracter(std::string_view texto, size_t i);
// texto with every maximal ill-formed UTF-8 subsequence as U+FFFD.
std::string utf8reparado(std::string_view texto);
// The same, appended to `destino`.
void anadereparado(std::string& destino, std::string_view texto);
// How many of texto's last bytes (0 to 3) begin a character that its end cuts
// short, well formed as far as it goes. Whatever text follows, the bytes before
// them read the same, each whole character or ill-formed run; so a text that
// comes in pieces is read up to them, and they wait for the next piece.
size_t largocortado(std::string_view texto);

// texto as a disk that ignores letter case sees it: ASCII letters and every
// well-formed UTF-8 character case-folded, other bytes as they are. Two names
// with the same folding are one name there.
std::string plegado(const std::string& texto);

// The parts of a '/'-separated path, without empty ones and ".": "./a//b" is
// a, b; ".." is kept.
std::vector<std::string_view> partesruta(std::string_view ruta);

// 1 when buscada occurs in cadena, byte for byte; an empty buscada is in every text.
int contiene(const char* cadena, const char* buscada);

// Decimal text of valor (empty for a negative one). With no buffer, returns a new
// 255-byte text that the caller releases with delete[]; otherwise returns null.
char* numerocar(int valor, char* destino, size_t capacidad);
char* numerocar(int valor, std::nullptr_t);

template <size_t N>
char* numerocar(int valor, char (&destino)[N])
{
    return numerocar(valor, destino, N);
}

// Sleep tiempo × 100 µs, and tiempo seconds.
void delaya(float tiempo);
void delay(float tiempo);
