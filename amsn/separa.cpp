#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "amsn/AVISOSEXPORTACION.h"
#include "amsn/CARPETAPREVIA.h"
#include "amsn/COPIADOR.h"
#include "amsn/PLANEXPORTACION.h"
#include "amsn/PROPIAS.h"
#include "amsn/RAIZCOPIAS.h"
#include "amsn/RECUENTO.h"
#include "amsn/TRATARAMSN.h"
#include "amsn/exportacion.h"
#include "app/config.h"
#include "util/DIRECTORIOS.h"
#include "util/textos.h"

namespace {

// Saves the current contact and the list's position and puts both back when the
// export ends, whichever way it returns.
class CURSORGUARDADO {
public:
    explicit CURSORGUARDADO(TRATARAMSN& trata)
        : trata(trata), contacto(trata.contactoac), posicion(trata.lista.posicion)
    {
    }
    ~CURSORGUARDADO()
    {
        trata.contactoac = contacto;
        trata.lista.posicion = posicion;
    }
    // A copy would put the saved position back a second time, perhaps in the middle of another
    // walk.
    CURSORGUARDADO(const CURSORGUARDADO&) = delete;
    CURSORGUARDADO& operator=(const CURSORGUARDADO&) = delete;

private:
    TRATARAMSN& trata;
    CNodo* contacto;
    int posicion;
};

// What each contact folder held before this export first wrote into it: what
// the export itself copies there is never taken for an earlier copy.
class CARPETASPREVIAS {
public:
    const CARPETAPREVIA& de(const PLANEXPORTACION& plan, const CNodo& contacto)
    {
        std::string carpeta = plan.carpeta(contacto);
        if (const auto vista = previas.find(carpeta); vista != previas.end())
            return vista->second;
        CARPETAPREVIA previa = mkdir(carpeta.c_str(), 0777) == 0 ? CARPETAPREVIA(carpeta, plan.nombre(contacto))
                                                                 : CARPETAPREVIA::lee(carpeta, plan.nombre(contacto));
        return previas.emplace(std::move(carpeta), std::move(previa)).first->second;
    }

private:
    std::unordered_map<std::string, CARPETAPREVIA> previas;
};

// One picture copied and counted; the front end hears of it while it is being
// copied, its frame at `porcentaje`, or at the tally's own when none is given.
COPIAHECHA copiauna(const PASOCOPIA& paso, const CARPETAPREVIA& previa, AVISOSEXPORTACION& avisos,
                    COPIADOR& copiador, RECUENTO& recuento, std::optional<int> porcentaje = std::nullopt)
{
    const int hecho = recuento.siguiente();
    copiador.empieza(paso, previa);
    avisos.imagen(porcentaje.value_or(hecho), paso.archivo);
    const COPIAHECHA copia = copiador.espera([&] { avisos.copiando(); });
    recuento.anota(copia.copia);
    avisos.hecha(copia);
    return copia;
}

// Copies every picture of a contact as the plan says.
void copiacontacto(const PLANEXPORTACION& plan, const CNodo& contacto, AVISOSEXPORTACION& avisos,
                   COPIADOR& copiador, RECUENTO& recuento, CARPETASPREVIAS& previas, std::vector<RESCATE>& rescate)
{
    const CARPETAPREVIA& previa = previas.de(plan, contacto);
    RESCATE& suyo = rescate.emplace_back(RESCATE{contacto.contacto, {}});
    for (const PASOCOPIA& paso : plan.pasos(contacto))
        suyo.imagenes.push_back(copiauna(paso, previa, avisos, copiador, recuento));
}

} // namespace

void TRATARAMSN::copiapropias(const std::string& cuenta, const std::string& raiz, AVISOSEXPORTACION& avisos,
                              COPIADOR& copiador, RECUENTO& recuento)
{
    const PROPIAS halladas = PROPIAS::busca(PROPIAS::cuentadecache(listado.ruta));
    for (int f = 0; f < PROPIAS::nfuentes; ++f)
        propias[f] = halladas.cuantas(static_cast<PROPIAS::FUENTE>(f));
    if (halladas.imagenes.empty())
        return;
    avisos.propias();
    recuento.total += static_cast<int>(halladas.imagenes.size());
    std::vector<RESCATE> secciones;
    for (int f = 0; f < PROPIAS::nfuentes; ++f)
        secciones.push_back({PROPIAS::titulo(static_cast<PROPIAS::FUENTE>(f)), {}, true});
    // Each source's folder as it was when the export reached it, made by its first copy.
    CARPETAPREVIA previa("", "");
    for (const PROPIAS::IMAGENPROPIA& imagen : halladas.imagenes) {
        const std::string carpeta = PROPIAS::carpeta(raiz, cuenta, imagen.fuente);
        if (previa.carpeta != carpeta)
            previa = CARPETAPREVIA::lee(carpeta, "/");
        // Numbered after its own stem; each copy is collected before the next starts.
        previa.nombre = PROPIAS::raizde(imagen.nombre);
        const COPIAHECHA copia = copiauna(PROPIAS::paso(imagen, carpeta), previa, avisos, copiador, recuento, 100);
        propiascopiadas += copia.copia == COPIA::hecha || copia.copia == COPIA::yaestaba;
        secciones[imagen.fuente].imagenes.push_back(copia);
    }
    // The owner's display pictures head the album, their emoticons close it.
    rescate.insert(rescate.begin(), std::move(secciones[PROPIAS::avatares]));
    rescate.push_back(std::move(secciones[PROPIAS::emoticonos]));
    rescate.push_back(std::move(secciones[PROPIAS::recibidos]));
}

int TRATARAMSN::separaarchivos(AVISOSEXPORTACION& avisos, const std::string& cuenta)
{
    CURSORGUARDADO guardado(*this);
    contactoac = lista.primero;
    lista.posicion = 0;
    if (!contactoac)
        avisos.sincontactos();
    olvidaexportacion();
    const RAIZCOPIAS raiz(avisos);
    // No ".png" entry was counted, yet the index has pictures: count those instead.
    RECUENTO recuento(nimagenes > 0 ? nimagenes : lista.imagenes());
    if (!raiz.hecha())
        return termina(recuento.sinraiz(lista.imagenes() + ilegibles), raiz, avisos);
    const PLANEXPORTACION plan(lista, cache, raiz.ruta);
    avisos.empieza(recuento.total);
    COPIADOR copiador;
    CARPETASPREVIAS previas;
    while (contactoac) {
        copiacontacto(plan, *contactoac, avisos, copiador, recuento, previas, rescate);
        lista.devsiguiente(&contactoac, 0);
        if (!contactoac)
            avisos.sincontactos();
    }
    copiapropias(cuenta, raiz.ruta, avisos, copiador, recuento);
    // A metadata file that could not be read is a picture lost.
    recuento.fallan(ilegibles);
    paginaalbum = ALBUM::escribe(cuenta, rescate, raiz.ruta, album);
    return termina(recuento, raiz, avisos);
}

int TRATARAMSN::separauncontac(const char* direccion, AVISOSEXPORTACION& avisos)
{
    CURSORGUARDADO guardado(*this);
    olvidaexportacion();
    const RAIZCOPIAS raiz(avisos);
    const PLANEXPORTACION plan(lista, cache, raiz.ruta);
    RECUENTO recuento(0);
    COPIADOR copiador;
    CARPETASPREVIAS previas;
    while (contactoac) {
        if (strcmp(contactoac->contacto.c_str(), direccion) == 0) {
            recuento.total = contactoac->nimagenes;
            if (!raiz.hecha())
                return termina(recuento.sinraiz(recuento.total), raiz, avisos);
            avisos.empieza(recuento.total);
            copiacontacto(plan, *contactoac, avisos, copiador, recuento, previas, rescate);
            return termina(recuento, raiz, avisos);
        }
        if (trazas)
            printf("%s No es : %s\n", contactoac->contacto.c_str(), direccion);
        lista.devsiguiente(&contactoac, 0);
        if (!contactoac)
            avisos.sincontactos();
    }
    return termina(recuento, raiz, avisos);
}

void TRATARAMSN::olvidaexportacion()
{
    rescate.clear();
    album.clear();
    paginaalbum = ALBUM::PAGINA::vacia;
    std::fill(std::begin(propias), std::end(propias), 0);
    propiascopiadas = 0;
}

int TRATARAMSN::termina(const RECUENTO& recuento, const RAIZCOPIAS& raiz, AVISOSEXPORTACION& avisos)
{
    // Written out before the success is shown; nothing to write out of a root never made.
    const bool asegurada = !raiz.hecha() || raiz.asegura(avisos);
    intentadas = recuento.procesadas;
    fallidas = recuento.procesadas - recuento.copiadas;
    completa = raiz.hecha() && fallidas == 0 && paginaalbum != ALBUM::PAGINA::fallida && asegurada;
    avisos.termina(recuento);
    return asegurada ? recuento.resultado() : std::min(recuento.resultado(), 99);
}
