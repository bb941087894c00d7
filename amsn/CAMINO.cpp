#include "amsn/CAMINO.h"

#include <utility>

CAMINO::CAMINO(const std::optional<std::string>& carpetaperfil, AVISOS& avisos) : perfil(carpetaperfil, avisos) {}

int CAMINO::busca(const std::string& direccion) const
{
    for (int k = 0; k < ncuentas(); ++k)
        if (cuenta(k).direccion == direccion)
            return k;
    return -1;
}

std::shared_ptr<const DIRECTORIOS> CAMINO::lista(int k) const
{
    return std::make_shared<const DIRECTORIOS>(perfil.abrecuenta(k));
}

RECORRIDO::PASO CAMINO::juzga(int k, const DIRECTORIOS& listado, AVISOS& avisos) const
{
    if (!listado.larga.empty())
        avisos.aviso({SUCESO::QUE::rutalarga, listado.larga});
    if (PERFILAMSN::usable(listado))
        return RECORRIDO::PASO::exportada;
    avisos.aviso(perfil.rechazo(k, listado));
    return PERFILAMSN::ilegible(listado) ? RECORRIDO::PASO::ilegible : RECORRIDO::PASO::rechazada;
}

std::unique_ptr<TRATARAMSN> CAMINO::carga(int k, const DIRECTORIOS& listado, AVISOS& avisos, TRAZAS* trazas) const
{
    return std::make_unique<TRATARAMSN>(cuenta(k), listado, avisos, trazas);
}

RECORRIDO CAMINO::exporta(const TRATARAMSN& indice, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos,
                          const std::optional<UNCONTACTO>& uno, RESTOS* restos)
{
    return {RECORRIDO::PASO::exportada, ::exporta(indice, ajustes, avisos, uno, restos)};
}

RECORRIDO CAMINO::recorre(int k, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos,
                          const std::optional<std::string>& solo, RESTOS* restos) const
{
    const std::shared_ptr<const DIRECTORIOS> listado = lista(k);
    if (restos)
        restos->push_back(listado);
    RECORRIDO recorrido;
    recorrido.paso = juzga(k, *listado, avisos);
    if (recorrido.paso == RECORRIDO::PASO::ilegible) {
        // Its pictures cannot even be counted: one picture, not copied.
        DESENLACE& perdida = recorrido.desenlace;
        perdida.intentadas = perdida.fallidas = perdida.intentadascontactos = 1;
        perdida.contadas = 1;
        perdida.completa = false;
        return recorrido;
    }
    if (recorrido.paso == RECORRIDO::PASO::rechazada)
        return recorrido;
    std::shared_ptr<const TRATARAMSN> indice = carga(k, *listado, avisos);
    std::optional<UNCONTACTO> uno;
    if (solo)
        uno = UNCONTACTO{indice->lista.primero, *solo};
    recorrido = exporta(*indice, ajustes, avisos, uno, restos);
    if (restos)
        restos->push_back(std::move(indice));
    return recorrido;
}
