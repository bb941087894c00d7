#include "amsn/CAMINO.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "amsn/perfil/buscaamsn.h"
#include "util/textos.h"

namespace {

// An archive named is unpacked; a folder, or anything else, is read as a folder.
std::shared_ptr<const COPIAPERFIL> abrecopia(const std::optional<std::string>& carpetaperfil, AVISOS& avisos,
                                             const COPIAPERFIL::AVANCE& avance)
{
    if (!carpetaperfil)
        return nullptr;
    auto copia = std::make_shared<const COPIAPERFIL>(*carpetaperfil, avisos, avance);
    // A file that cannot even be read to tell what it is says why; one that
    // is not there is told by the line that finds no profile in it.
    if (copia->clase() == COPIAPERFIL::CLASE::ilegible && copia->error() != ENOENT && copia->error() != ENOTDIR)
        avisos.aviso({SUCESO::QUE::perfilesilegible, *carpetaperfil, copia->error()});
    return copia->escopia() ? copia : nullptr;
}

std::vector<PERFILAMSN> buscados(const std::optional<std::string>& carpetaperfil, const COPIAPERFIL* copia,
                                 AVISOS& avisos)
{
    std::vector<PERFILAMSN> perfiles;
    if (!carpetaperfil) {
        perfiles.emplace_back(std::nullopt, avisos);
    } else {
        const std::vector<LUGARES::HALLADO> hallados = buscaperfiles(copia ? copia->carpeta() : *carpetaperfil);
        // One profile shows its accounts as ever; among several, each says whose it is.
        for (const LUGARES::HALLADO& hallado : hallados)
            perfiles.emplace_back(hallado.carpeta, hallados.size() > 1 ? hallado.usuario : "", avisos);
    }
    std::erase_if(perfiles, [](const PERFILAMSN& perfil) { return !perfil.hay(); });
    return perfiles;
}

// The account folder an archive's path lies in, as the private folder holds it.
std::string cuentade(const COPIAPERFIL& copia, const std::string& ruta)
{
    const std::optional<LUGARES::HALLADO> perfil = LUGARES::perfilde(ruta);
    if (!perfil)
        return {};
    // The part after the profile's is the account's folder.
    const std::vector<std::string_view> partes = partesruta(ruta);
    const size_t suyas = partesruta(perfil->carpeta).size();
    if (partes.size() <= suyas)
        return {};
    return copia.carpeta() + "/" + perfil->carpeta + "/" + std::string(partes[suyas]) + "/";
}

// Every profile's accounts, each with what of it the archive could not unpack;
// what lies in no account offered is left to `sinatribuir`.
std::vector<CUENTA> todas(const std::vector<PERFILAMSN>& perfiles, const COPIAPERFIL* copia, int& sinatribuir)
{
    std::vector<CUENTA> cuentas;
    for (const PERFILAMSN& perfil : perfiles)
        cuentas.insert(cuentas.end(), perfil.cuentas.begin(), perfil.cuentas.end());
    sinatribuir = 0;
    if (!copia)
        return cuentas;
    for (CUENTA& cuenta : cuentas)
        cuenta.cedida = copia->carpeta() + "/";
    for (const std::string& perdida : copia->cualesperdidas()) {
        const std::string carpeta = cuentade(*copia, perdida);
        const auto suya = std::find_if(cuentas.begin(), cuentas.end(),
                                       [&](const CUENTA& cuenta) { return cuenta.carpeta == carpeta; });
        if (suya != cuentas.end())
            ++suya->perdidas;
        else
            ++sinatribuir;
    }
    return cuentas;
}

} // namespace

CAMINO::CAMINO(const std::optional<std::string>& carpetaperfil, AVISOS& avisos, const COPIAPERFIL::AVANCE& avance)
    : copia(abrecopia(carpetaperfil, avisos, avance)), perfiles(buscados(carpetaperfil, copia.get(), avisos)),
      cuentas(todas(perfiles, copia.get(), sinatribuir)), buscada(carpetaperfil.value_or(""))
{
}

std::string CAMINO::lugares() const
{
    // An archive's places are those below its root alone.
    return copia ? LUGARES::descritos() : lugaresbuscados();
}

std::string CAMINO::muestra(size_t i) const
{
    const std::string& carpeta = perfiles[i].carpeta;
    if (!copia || !carpeta.starts_with(copia->carpeta() + "/"))
        return carpeta;
    return buscada + "/" + carpeta.substr(copia->carpeta().size() + 1);
}

std::string CAMINO::carpeta() const
{
    return perfiles.size() == 1 ? perfiles.front().carpeta : buscada;
}

int CAMINO::busca(const std::string& direccion) const
{
    for (int k = 0; k < ncuentas(); ++k)
        if (cuenta(k).direccion == direccion)
            return k;
    return -1;
}

std::shared_ptr<const DIRECTORIOS> CAMINO::lista(int k) const
{
    return std::make_shared<const DIRECTORIOS>(PERFILAMSN::abrecache(cuenta(k)));
}

RECORRIDO::PASO CAMINO::juzga(int k, const DIRECTORIOS& listado, AVISOS& avisos) const
{
    if (!listado.larga.empty())
        avisos.aviso({SUCESO::QUE::rutalarga, listado.larga});
    if (PERFILAMSN::usable(listado))
        return RECORRIDO::PASO::exportada;
    avisos.aviso(PERFILAMSN::rechazo(cuenta(k), listado));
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
