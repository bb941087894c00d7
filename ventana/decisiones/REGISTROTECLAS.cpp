#include "ventana/decisiones/REGISTROTECLAS.h"

TECLAS REGISTROTECLAS::toma(const EVENTO& evento, const std::array<bool, nteclas>& perdidas)
{
    for (std::size_t k = 0; k < retenidas.size(); ++k)
        retenidas[k] = retenidas[k] && !perdidas[k];
    if ((evento.tipo == EVENTO::pulsa || evento.tipo == EVENTO::suelta) && evento.tecla >= 0 &&
        evento.tecla < nteclas)
        retenidas[static_cast<std::size_t>(evento.tecla)] = evento.tipo == EVENTO::pulsa;
    return {retenidas[retorno], retenidas[arriba], retenidas[abajo], retenidas[derecha], retenidas[izquierda],
            evento.tipo == EVENTO::cierre};
}
