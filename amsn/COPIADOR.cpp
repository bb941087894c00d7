#include "amsn/COPIADOR.h"

#include <utility>

COPIADOR::COPIADOR() : hilo(&COPIADOR::trabaja, this) {}

COPIADOR::~COPIADOR()
{
    fin = true;
    pedido.release();
    hilo.join();
}

void COPIADOR::empieza(std::string de, std::string a)
{
    origen = std::move(de);
    destino = std::move(a);
    pedido.release();
}

COPIA COPIADOR::espera()
{
    hecho.acquire();
    return resultado;
}

void COPIADOR::trabaja()
{
    for (;;) {
        pedido.acquire();
        if (fin)
            return;
        resultado = copiaarchivo(origen, destino);
        hecho.release();
    }
}
