#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "amsn/CARPETAPREVIA.h"
#include "amsn/COPIADOR.h"
#include "amsn/PLANEXPORTACION.h"
#include "amsn/RECUENTO.h"
#include "amsn/TRATARAMSN.h"
#include "amsn/exportacion.h"
#include "app/config.h"
#include "graphics/PANTALLAPROGRESO.h"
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
    CURSORGUARDADO(const CURSORGUARDADO&) = delete;
    CURSORGUARDADO& operator=(const CURSORGUARDADO&) = delete;

private:
    TRATARAMSN& trata;
    CNodo* contacto;
    int posicion;
};

void sincontactos()
{
    fprintf(stderr, "Error o no hay contactos :-(\n");
}

std::string raizcopias()
{
    std::string raiz = raizguardado();
    mkdir(raiz.c_str(), 0777);
    return raiz;
}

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

// Copies every picture of a contact as the plan says, with a progress frame each,
// drawn while that picture is being copied.
void copiacontacto(const PLANEXPORTACION& plan, const CNodo& contacto, PANTALLAPROGRESO& progreso,
                   COPIADOR& copiador, RECUENTO& recuento, CARPETASPREVIAS& previas)
{
    const CARPETAPREVIA& previa = previas.de(plan, contacto);
    for (const PASOCOPIA& paso : plan.pasos(contacto)) {
        const int hecho = recuento.siguiente();
        copiador.empieza(paso, previa);
        if (hecho <= 100)
            progreso.marco(hecho, paso.archivo);
        progreso.restaura();
        recuento.anota(copiador.espera().copia);
    }
}

int imagenesindexadas(const CLista& lista)
{
    int total = 0;
    for (const CNodo* nodo = lista.primero; nodo; nodo = nodo->sig)
        total += nodo->nimagenes;
    return total;
}

} // namespace

int TRATARAMSN::separaarchivos(int, int, SDL_Surface* screen, COLOR* color, TTF_Font* fuente, int ancho)
{
    CURSORGUARDADO guardado(*this);
    contactoac = lista.primero;
    lista.posicion = 0;
    SDL_WM_SetCaption("RETRATERO: ->Redistribullendo imágenes<-", nullptr);
    PANTALLAPROGRESO progreso(screen, color, fuente, ancho);
    if (!contactoac)
        sincontactos();
    const PLANEXPORTACION plan(lista, cache, raizcopias());
    // No ".png" entry was counted, yet the index has pictures: count those instead.
    RECUENTO recuento(nimagenes > 0 ? nimagenes : imagenesindexadas(lista));
    COPIADOR copiador;
    CARPETASPREVIAS previas;
    while (contactoac) {
        copiacontacto(plan, *contactoac, progreso, copiador, recuento, previas);
        lista.devsiguiente(&contactoac, 0);
        if (!contactoac)
            sincontactos();
    }
    return termina(recuento);
}

int TRATARAMSN::separauncontac(const char* direccion, SDL_Surface* screen, COLOR* color, TTF_Font* fuente,
                               int ancho)
{
    CURSORGUARDADO guardado(*this);
    char titulo[255] = "";
    concatena(titulo, "RETRATERO: ->copiando ");
    concatena(titulo, direccion);
    concatena(titulo, "<-");
    SDL_WM_SetCaption(titulo, nullptr);
    PANTALLAPROGRESO progreso(screen, color, fuente, ancho);
    const PLANEXPORTACION plan(lista, cache, raizcopias());
    RECUENTO recuento(0);
    COPIADOR copiador;
    CARPETASPREVIAS previas;
    while (contactoac) {
        if (strcmp(contactoac->contacto.c_str(), direccion) == 0) {
            recuento.total = contactoac->nimagenes;
            copiacontacto(plan, *contactoac, progreso, copiador, recuento, previas);
            return termina(recuento);
        }
        printf("%s No es : %s\n", contactoac->contacto.c_str(), direccion);
        lista.devsiguiente(&contactoac, 0);
        if (!contactoac)
            sincontactos();
    }
    return termina(recuento);
}

int TRATARAMSN::termina(const RECUENTO& recuento)
{
    intentadas = recuento.procesadas;
    fallidas = recuento.procesadas - recuento.copiadas;
    return recuento.resultado();
}
