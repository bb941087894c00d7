#include "amsn/exporta.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "amsn/album/ALBUM.h"
#include "amsn/album/LIBRETA.h"
#include "amsn/album/PAGINAALBUM.h"
#include "amsn/copias/COPIADOR.h"
#include "amsn/copias/PLANEXPORTACION.h"
#include "amsn/copias/PROPIAS.h"
#include "amsn/copias/RAIZCOPIAS.h"
#include "amsn/copias/RECUENTO.h"
#include "util/ENPARALELO.h"
#include "util/textos.h"

namespace {

// What one export copies, in its order, and where the album tells of each copy.
struct EXPORTACION {
    ENCARGO encargo;
    std::vector<RESCATE> rescate;
    std::vector<size_t> seccion; // of each picture, in rescate
    std::vector<size_t> lugar;   // of each picture collected, in its section
    size_t propiasdesde = 0;     // the first of the owner's pictures
    int propias[PROPIAS::nfuentes] = {};
    int rechazadas = 0;          // the owner's pictures found and not taken
    bool contodos = false; // of every contact: says when the walk passes the last
    bool perdidas = false;  // a copy told was lost when its folder could not be put in place

    // Room for every contact's pictures at once: tens of thousands of them are
    // not moved again and again as the lists grow.
    void reserva(size_t contactos, size_t imagenes)
    {
        rescate.reserve(contactos + PROPIAS::nfuentes);
        encargo.carpetas.reserve(contactos + PROPIAS::nfuentes);
        encargo.tareas.reserve(imagenes);
        seccion.reserve(imagenes);
        lugar.reserve(imagenes);
    }

    // A contact and its pictures' steps, which the plan gave.
    void anadecontacto(const PLANEXPORTACION& plan, const CNodo& contacto, std::vector<PASOCOPIA> pasos)
    {
        const std::string carpeta = plan.carpeta(contacto);
        const std::string &nombre = plan.nombre(contacto), &relativa = plan.relativa(contacto),
                          &dueno = plan.dueno(contacto);
        const bool nueva = plan.nueva(contacto);
        rescate.push_back({contacto.contacto, {}});
        for (PASOCOPIA& paso : pasos) {
            encargo.anade(std::move(paso), carpeta, relativa, nombre, nombre, &dueno, nueva);
            seccion.push_back(rescate.size() - 1);
        }
        propiasdesde = encargo.tareas.size();
    }

    // The album names each contact as the owner knew them, by the account's
    // book; the book is read while the first copies run, and said where it
    // always was, once they have ended.
    const CUENTA* cuentaalbum = nullptr;
    const PALABRASALBUM* palabras = nullptr;
    LIBRETA libreta;
    std::optional<SUCESO> avisolibreta;
    std::optional<PAGINAALBUM> pagina;

    // Each contact's section is made as soon as its last copy is told, while
    // the copies of the contacts after it run.
    void empiezapagina(const std::string& raiz)
    {
        if (!cuentaalbum)
            return;
        libreta = LIBRETA::lee(cuentaalbum->carpeta, avisolibreta);
        pagina.emplace(raiz, *palabras);
    }

    void seccionhecha(size_t i)
    {
        if (!pagina || i >= propiasdesde || (i + 1 < propiasdesde && seccion[i + 1] == seccion[i]))
            return;
        RESCATE& contacto = rescate[seccion[i]];
        contacto.nombre = libreta.nombre(contacto.contacto);
        pagina->anade(contacto);
    }

    // The page once every copy is told. The owner's pictures lie in folders of
    // their own, so none of their files is among a contact's: their sections
    // go around the contacts' as they are. A copy lost after it was told
    // changes a section already made: then the page is made again.
    std::string paginahecha(const std::string& raiz, AVISOS& avisos)
    {
        if (avisolibreta)
            avisos.aviso(*avisolibreta);
        if (perdidas) {
            for (RESCATE& contacto : rescate)
                if (!contacto.propio)
                    contacto.nombre = libreta.nombre(contacto.contacto);
            return ALBUM::pagina(cuentaalbum->mostrada(), rescate, raiz, *palabras, time(nullptr));
        }
        if (!rescate.empty() && rescate.front().propio) {
            pagina->antepone(rescate.front());
            for (size_t s = rescate.size() - 2; s < rescate.size(); ++s)
                pagina->anade(rescate[s]);
        }
        return pagina->termina(cuentaalbum->mostrada(), time(nullptr));
    }

    // The owner's display pictures head the album, their emoticons close it.
    void anadepropias(const CUENTA& cuenta, const std::string& raiz, AVISOS& avisos)
    {
        const PROPIAS halladas = PROPIAS::busca(cuenta.carpeta);
        for (const SUCESO& rechazo : halladas.rechazos)
            avisos.aviso(rechazo);
        rechazadas = static_cast<int>(halladas.rechazos.size());
        for (int f = 0; f < PROPIAS::nfuentes; ++f)
            propias[f] = halladas.cuantas(static_cast<PROPIAS::FUENTE>(f));
        if (halladas.imagenes.empty())
            return;
        rescate.insert(rescate.begin(), RESCATE{palabras->seccion(PROPIAS::avatares), {}, true});
        for (size_t& s : seccion)
            ++s;
        const size_t secciones[] = {0, rescate.size(), rescate.size() + 1};
        rescate.push_back(RESCATE{palabras->seccion(PROPIAS::emoticonos), {}, true});
        rescate.push_back(RESCATE{palabras->seccion(PROPIAS::recibidos), {}, true});
        for (const PROPIAS::IMAGENPROPIA& imagen : halladas.imagenes) {
            const std::string carpeta = PROPIAS::carpeta(raiz, cuenta.direccion, imagen.fuente);
            // Numbered after its own stem; the folder's listing after nothing.
            encargo.anade(PROPIAS::paso(imagen, carpeta), carpeta, carpeta.substr(raiz.size()), "/",
                          PROPIAS::raizde(imagen.nombre));
            seccion.push_back(secciones[imagen.fuente]);
        }
    }

    // The one export loop: the pictures copied side by side, told in the export's order.
    void copia(const CLista& lista, RAIZCOPIAS& raiz, AVISOSEXPORTACION& avisos, RECUENTO& recuento,
               DESENLACE& desenlace)
    {
        const std::vector<ENCARGO::TAREA>& tareas = encargo.tareas;
        COPIADOR copiador(encargo, raiz.descriptor(), raiz.colocador, raiz.enmemoria());
        empiezapagina(raiz.ruta);
        for (size_t i = 0;; ++i) {
            if (i == propiasdesde && contodos && lista.primero)
                avisos.sincontactos();
            if (i == tareas.size())
                break;
            if (i == propiasdesde) {
                avisos.propias();
                recuento.total += static_cast<int>(tareas.size() - i);
            }
            const int hecho = recuento.siguiente();
            const bool propia = i >= propiasdesde;
            avisos.imagen(propia ? 100 : hecho, tareas[i].paso.archivo);
            COPIAHECHA hecha = copiador.espera(i, [&] { avisos.copiando(); });
            recuento.anota(hecha.copia);
            desenlace.propiascopiadas += propia && (hecha.copia == COPIA::hecha || hecha.copia == COPIA::yaestaba);
            desenlace.registrada = desenlace.registrada && hecha.copia != COPIA::sinregistro;
            avisos.hecha(hecha);
            lugar.push_back(rescate[seccion[i]].imagenes.size());
            rescate[seccion[i]].imagenes.push_back(std::move(hecha));
            seccionhecha(i);
        }
        // A new folder that could not be put in place takes its pictures with it.
        for (COPIADOR::PERDIDA& perdida : copiador.cierra()) {
            perdidas = true;
            recuento.pierde();
            for (const SUCESO& suceso : perdida.copia.avisos)
                avisos.aviso(suceso);
            rescate[seccion[perdida.imagen]].imagenes[lugar[perdida.imagen]] = std::move(perdida.copia);
        }
        std::copy(std::begin(propias), std::end(propias), desenlace.propias);
    }
};

// The plan over the save root as the lock holds it: listed once, each
// folder's record read from it when a contact's rule asks.
PLANEXPORTACION planea(const CLista& lista, const CACHEAMSN& cache, const RAIZCOPIAS& raiz)
{
    return PLANEXPORTACION(lista, cache, raiz.ruta, raiz.carpetas(), [&](const std::string& nombre) {
        return REGISTROCARPETA::lee(raiz.descriptor(), nombre);
    });
}

DESENLACE termina(const RECUENTO& recuento, const RAIZCOPIAS& raiz, AVISOSEXPORTACION& avisos, DESENLACE desenlace)
{
    // Written out before the success is shown; nothing to write out of a root never made.
    desenlace.asegurada = !raiz.hecha() || raiz.asegura(avisos);
    desenlace.raiz = raiz.ruta;
    desenlace.intentadas = recuento.procesadas;
    desenlace.contadas = recuento.total;
    desenlace.fallidas = recuento.procesadas - recuento.copiadas;
    desenlace.intentadascontactos = desenlace.intentadas - desenlace.propiastotal();
    desenlace.copiadascontactos = recuento.copiadas - desenlace.propiascopiadas;
    desenlace.completa = raiz.hecha() && desenlace.fallidas == 0 && desenlace.registrada &&
                         desenlace.paginaalbum != ALBUM::PAGINA::fallida && desenlace.asegurada;
    const bool cabal = desenlace.asegurada && desenlace.registrada;
    desenlace.resultado = cabal ? recuento.resultado() : std::min(recuento.resultado(), 99);
    avisos.termina();
    return desenlace;
}

DESENLACE exportatodos(const TRATARAMSN& indice, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos, RESTOS* restos)
{
    const CLista& lista = indice.lista;
    // No ".png" entry was counted, yet the index has pictures: count those instead.
    RECUENTO recuento(indice.nimagenes > 0 ? indice.nimagenes : lista.imagenes());
    avisos.cifras(lista.imagenes(), recuento.total);
    if (!lista.primero)
        avisos.sincontactos();
    RAIZCOPIAS raiz(ajustes.raiz(), avisos);
    DESENLACE desenlace;
    desenlace.contactos = lista.contactos();
    if (!raiz.hecha())
        return termina(recuento.sinraiz(lista.imagenes() + indice.ilegibles), raiz, avisos, desenlace);
    auto plan = std::make_unique<const PLANEXPORTACION>(planea(lista, indice.cache, raiz));
    auto suya = std::make_unique<EXPORTACION>();
    EXPORTACION& exportacion = *suya;
    exportacion.contodos = true;
    exportacion.encargo.cache = indice.cache.ruta();
    exportacion.encargo.cedida = indice.cuenta.cedida;
    exportacion.reserva(static_cast<size_t>(desenlace.contactos), static_cast<size_t>(lista.imagenes()));
    // Tens of thousands of paths: made side by side, then taken in order.
    std::vector<const CNodo*> contactos;
    contactos.reserve(static_cast<size_t>(desenlace.contactos));
    for (const CNodo* contacto = lista.primero; contacto; contacto = contacto->sig)
        contactos.push_back(contacto);
    std::vector<std::vector<PASOCOPIA>> pasos(contactos.size());
    enparalelo(contactos.size(), trabajadores(), [&](size_t k) { pasos[k] = plan->pasos(*contactos[k]); });
    for (size_t k = 0; k < contactos.size(); ++k)
        exportacion.anadecontacto(*plan, *contactos[k], std::move(pasos[k]));
    exportacion.palabras = &ajustes.palabras;
    exportacion.anadepropias(indice.cuenta, raiz.ruta, avisos);
    exportacion.cuentaalbum = &indice.cuenta;
    avisos.empieza();
    exportacion.copia(lista, raiz, avisos, recuento, desenlace);
    // A metadata file that could not be read is a picture lost, and so is one
    // of the owner's not taken.
    recuento.total += exportacion.rechazadas;
    recuento.fallan(indice.ilegibles + exportacion.rechazadas);
    const std::string pagina = exportacion.paginahecha(raiz.ruta, avisos);
    int error = 0;
    desenlace.paginaalbum =
        ALBUM::escribe(indice.cuenta.mostrada(), pagina, raiz.ruta, raiz.descriptor(), desenlace.album, error);
    if (desenlace.paginaalbum == ALBUM::PAGINA::fallida)
        avisos.aviso({SUCESO::QUE::albumfallido, ALBUM::ruta(indice.cuenta.mostrada(), raiz.ruta), error});
    if (restos) {
        restos->push_back(std::move(plan));
        restos->push_back(std::move(suya));
    }
    return termina(recuento, raiz, avisos, desenlace);
}

DESENLACE exportauno(const TRATARAMSN& indice, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos,
                     const UNCONTACTO& uno)
{
    const CNodo* hallado = uno.desde;
    while (hallado && strcmp(hallado->contacto.c_str(), uno.direccion.c_str()) != 0)
        hallado = hallado->sig;
    RECUENTO recuento(hallado ? hallado->nimagenes : 0);
    avisos.cifras(indice.lista.imagenes(), recuento.total);
    RAIZCOPIAS raiz(ajustes.raiz(), avisos);
    DESENLACE desenlace;
    if (indice.trazas)
        for (const CNodo* otro = uno.desde; otro != hallado; otro = otro->sig)
            indice.trazas->noes(otro->contacto, uno.direccion);
    if (!hallado) {
        if (uno.desde)
            avisos.sincontactos();
        return termina(recuento, raiz, avisos, desenlace);
    }
    desenlace.contactos = 1;
    if (!raiz.hecha())
        return termina(recuento.sinraiz(recuento.total), raiz, avisos, desenlace);
    EXPORTACION exportacion;
    exportacion.encargo.cache = indice.cache.ruta();
    exportacion.encargo.cedida = indice.cuenta.cedida;
    const PLANEXPORTACION plan = planea(indice.lista, indice.cache, raiz);
    exportacion.anadecontacto(plan, *hallado, plan.pasos(*hallado));
    avisos.empieza();
    exportacion.copia(indice.lista, raiz, avisos, recuento, desenlace);
    return termina(recuento, raiz, avisos, desenlace);
}

} // namespace

DESENLACE exporta(const TRATARAMSN& indice, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos,
                  const std::optional<UNCONTACTO>& uno, RESTOS* restos)
{
    return uno ? exportauno(indice, ajustes, avisos, *uno) : exportatodos(indice, ajustes, avisos, restos);
}
