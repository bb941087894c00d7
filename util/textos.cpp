#include "util/textos.h"

#include <chrono>
#include <cstring>
#include <thread>

bool concatena(char* destino, size_t capacidad, const char* origen)
{
    const size_t usado = strnlen(destino, capacidad);
    if (usado == capacidad) // no terminator: there is no text to append to
        return false;
    return copiatexto(destino + usado, capacidad - usado, origen);
}

bool copiatexto(char* destino, size_t capacidad, const char* origen)
{
    if (capacidad == 0)
        return false;
    const size_t largo = origen ? strlen(origen) : 0;
    const size_t cabe = largo < capacidad ? largo : capacidad - 1;
    if (cabe > 0)
        memcpy(destino, origen, cabe);
    destino[cabe] = '\0';
    return cabe == largo;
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

std::string motivo(int error)
{
    const char* texto = strerrordesc_np(error);
    return texto ? texto : "Unknown error " + std::to_string(error);
}
