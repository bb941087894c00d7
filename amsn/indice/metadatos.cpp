#include "amsn/indice/metadatos.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

class LECTOR {
public:
    LECTOR(int descriptor, bool& fallo) : descriptor(descriptor), fallo(fallo) { fallo = false; }

    int siguiente()
    {
        if (usado == leidos) {
            do
                leidos = read(descriptor, bloque, sizeof bloque);
            while (leidos < 0 && errno == EINTR);
            usado = 0;
            if (leidos <= 0) {
                fallo = fallo || leidos < 0;
                leidos = 0;
                return EOF;
            }
        }
        return bloque[usado++];
    }

    // Hands every byte of the line to `visita` and returns what ended it: a line
    // feed, the end of the file or, with `nulfinal`, a NUL byte. A carriage
    // return is held back until the next byte shows it does not end the line.
    template <class VISITA>
    int linea(bool nulfinal, VISITA visita)
    {
        bool retorno = false;
        int c;
        while ((c = siguiente()) != EOF && c != '\n' && !(nulfinal && c == '\0')) {
            if (retorno)
                visita('\r');
            retorno = c == '\r';
            if (!retorno)
                visita(c);
        }
        return c;
    }

private:
    int descriptor;
    bool& fallo;
    unsigned char bloque[512];
    ssize_t leidos = 0, usado = 0;
};

} // namespace

METADATOS leemetadatos(int descriptor, time_t ahora, bool& fallo)
{
    LECTOR lector(descriptor, fallo);
    METADATOS metadatos;

    const time_t ultima = ahora + 24 * 60 * 60;
    time_t valor = 0;
    bool numero = true;
    const int fin = lector.linea(false, [&](unsigned char c) {
        const int cifra = c - '0';
        // Past the last time taken it can be nothing else, so it never overflows.
        numero = numero && cifra >= 0 && cifra <= 9 && valor <= (ultima - cifra) / 10;
        if (numero)
            valor = valor * 10 + cifra;
    });
    // An empty line leaves 0, below any time taken.
    if (numero && valor >= primerarecibida)
        metadatos.recibida = valor;

    if (fin != EOF)
        lector.linea(true, [&](unsigned char c) {
            if (metadatos.direccion.size() < largodireccion)
                metadatos.direccion.push_back(static_cast<char>(c));
        });
    return metadatos;
}
