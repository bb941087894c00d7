#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "amsn/album/ALBUM.h"
#include "amsn/AVISOSEXPORTACION.h"
#include "amsn/copias/COPIADOR.h"
#include "amsn/DESENLACE.h"
#include "amsn/album/LIBRETA.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/copias/PROPIAS.h"
#include "amsn/copias/RAIZCOPIAS.h"
#include "amsn/copias/RECUENTO.h"
#include "amsn/indice/TRATARAMSN.h"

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
    CURSORGUARDADO(const CURSORGUARDADO&) = delete;
    CURSORGUARDADO& operator=(const CURSORGUARDADO&) = delete;

private:
    TRATARAMSN& trata;
    CNodo* contacto;
    int posicion;
};

} // namespace

// What one export copies, in its order, and where the album tells of each copy.
struct TRATARAMSN::EXPORTACION {
    ENCARGO encargo;
    std::vector<RESCATE> rescate;
    std::vector<size_t> seccion; // of each picture, in rescate
    size_t propiasdesde = 0;     // the first of the owner's pictures
    int propias[PROPIAS::nfuentes] = {};
    bool contodos = false; // of every contact: says when the walk passes the last

    void anadecontacto(const PLANEXPORTACION& plan, const CNodo& contacto)
    {
        const std::string carpeta = plan.carpeta(contacto), &nombre = plan.nombre(contacto);
        rescate.push_back({contacto.contacto, {}});
        for (PASOCOPIA& paso : plan.pasos(contacto)) {
            encargo.anade(std::move(paso), carpeta, nombre, true, nombre, plan.dueno(contacto));
            seccion.push_back(rescate.size() - 1);
        }
        propiasdesde = encargo.tareas.size();
    }

    // The album names each contact as the owner knew them, by the account's book.
    void nombra(const std::string& rutacache, AVISOSEXPORTACION& avisos)
    {
        const std::string carpetacuenta = PROPIAS::cuentadecache(rutacache);
        if (carpetacuenta.empty())
            return;
        std::string aviso;
        const LIBRETA libreta = LIBRETA::lee(carpetacuenta, aviso);
        if (!aviso.empty())
            avisos.aviso(aviso);
        for (RESCATE& contacto : rescate)
            if (!contacto.propio)
                contacto.nombre = libreta.nombre(contacto.contacto);
    }

    // The owner's display pictures head the album, their emoticons close it.
    void anadepropias(const std::string& cuenta, const std::string& raiz, const std::string& rutacache)
    {
        const PROPIAS halladas = PROPIAS::busca(PROPIAS::cuentadecache(rutacache));
        for (int f = 0; f < PROPIAS::nfuentes; ++f)
            propias[f] = halladas.cuantas(static_cast<PROPIAS::FUENTE>(f));
        if (halladas.imagenes.empty())
            return;
        rescate.insert(rescate.begin(), RESCATE{PROPIAS::titulo(PROPIAS::avatares), {}, true});
        for (size_t& s : seccion)
            ++s;
        const size_t secciones[] = {0, rescate.size(), rescate.size() + 1};
        rescate.push_back(RESCATE{PROPIAS::titulo(PROPIAS::emoticonos), {}, true});
        rescate.push_back(RESCATE{PROPIAS::titulo(PROPIAS::recibidos), {}, true});
        for (const PROPIAS::IMAGENPROPIA& imagen : halladas.imagenes) {
            const std::string carpeta = PROPIAS::carpeta(raiz, cuenta, imagen.fuente);
            // Numbered after its own stem; the folder's listing after nothing.
            encargo.anade(PROPIAS::paso(imagen, carpeta), carpeta, "/", false, PROPIAS::raizde(imagen.nombre));
            seccion.push_back(secciones[imagen.fuente]);
        }
    }
};

void TRATARAMSN::copia(EXPORTACION& exportacion, COLOCADOR& colocador, AVISOSEXPORTACION& avisos,
                       RECUENTO& recuento, DESENLACE& desenlace) const
{
    const std::vector<ENCARGO::TAREA>& tareas = exportacion.encargo.tareas;
    COPIADOR copiador(exportacion.encargo, colocador);
    for (size_t i = 0;; ++i) {
        if (i == exportacion.propiasdesde && exportacion.contodos && lista.primero)
            avisos.sincontactos();
        if (i == tareas.size())
            break;
        if (i == exportacion.propiasdesde) {
            avisos.propias();
            recuento.total += static_cast<int>(tareas.size() - i);
        }
        const int hecho = recuento.siguiente();
        const bool propia = i >= exportacion.propiasdesde;
        avisos.imagen(propia ? 100 : hecho, tareas[i].paso.archivo);
        COPIAHECHA hecha = copiador.espera(i, [&] { avisos.copiando(); });
        recuento.anota(hecha.copia);
        desenlace.propiascopiadas += propia && (hecha.copia == COPIA::hecha || hecha.copia == COPIA::yaestaba);
        desenlace.registrada = desenlace.registrada && !hecha.sinregistro;
        avisos.hecha(hecha);
        exportacion.rescate[exportacion.seccion[i]].imagenes.push_back(std::move(hecha));
    }
    std::copy(std::begin(exportacion.propias), std::end(exportacion.propias), desenlace.propias);
}

int TRATARAMSN::separaarchivos(AVISOSEXPORTACION& avisos, const std::string& cuenta)
{
    CURSORGUARDADO guardado(*this);
    contactoac = lista.primero;
    lista.posicion = 0;
    if (!contactoac)
        avisos.sincontactos();
    RAIZCOPIAS raiz(avisos);
    // No ".png" entry was counted, yet the index has pictures: count those instead.
    RECUENTO recuento(nimagenes > 0 ? nimagenes : lista.imagenes());
    DESENLACE desenlace;
    if (!raiz.hecha())
        return termina(recuento.sinraiz(lista.imagenes() + ilegibles), raiz, avisos, desenlace);
    const PLANEXPORTACION plan(lista, cache, raiz.ruta);
    EXPORTACION exportacion;
    exportacion.contodos = true;
    for (; contactoac; lista.devsiguiente(&contactoac, 0))
        exportacion.anadecontacto(plan, *contactoac);
    exportacion.anadepropias(cuenta, raiz.ruta, listado.ruta);
    avisos.empieza(recuento.total);
    copia(exportacion, raiz.colocador, avisos, recuento, desenlace);
    // A metadata file that could not be read is a picture lost.
    recuento.fallan(ilegibles);
    exportacion.nombra(listado.ruta, avisos);
    desenlace.paginaalbum = ALBUM::escribe(cuenta, exportacion.rescate, raiz.ruta, desenlace.album);
    return termina(recuento, raiz, avisos, desenlace);
}

int TRATARAMSN::separauncontac(const char* direccion, AVISOSEXPORTACION& avisos)
{
    CURSORGUARDADO guardado(*this);
    RAIZCOPIAS raiz(avisos);
    RECUENTO recuento(0);
    DESENLACE desenlace;
    while (contactoac) {
        if (strcmp(contactoac->contacto.c_str(), direccion) == 0) {
            recuento.total = contactoac->nimagenes;
            if (!raiz.hecha())
                return termina(recuento.sinraiz(recuento.total), raiz, avisos, desenlace);
            EXPORTACION exportacion;
            exportacion.anadecontacto(PLANEXPORTACION(lista, cache, raiz.ruta), *contactoac);
            avisos.empieza(recuento.total);
            copia(exportacion, raiz.colocador, avisos, recuento, desenlace);
            return termina(recuento, raiz, avisos, desenlace);
        }
        if (trazas)
            printf("%s No es : %s\n", contactoac->contacto.c_str(), direccion);
        lista.devsiguiente(&contactoac, 0);
        if (!contactoac)
            avisos.sincontactos();
    }
    return termina(recuento, raiz, avisos, desenlace);
}

int TRATARAMSN::termina(const RECUENTO& recuento, const RAIZCOPIAS& raiz, AVISOSEXPORTACION& avisos,
                        DESENLACE& desenlace) const
{
    // Written out before the success is shown; nothing to write out of a root never made.
    desenlace.asegurada = !raiz.hecha() || raiz.asegura(avisos);
    desenlace.intentadas = recuento.procesadas;
    desenlace.fallidas = recuento.procesadas - recuento.copiadas;
    desenlace.completa = raiz.hecha() && desenlace.fallidas == 0 && desenlace.registrada &&
                         desenlace.paginaalbum != ALBUM::PAGINA::fallida && desenlace.asegurada;
    const bool cabal = desenlace.asegurada && desenlace.registrada;
    desenlace.resultado = cabal ? recuento.resultado() : std::min(recuento.resultado(), 99);
    avisos.termina(desenlace);
    return desenlace.resultado;
}
