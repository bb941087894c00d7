#include "terminal/exportaterminal.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>

#include "amsn/CAMINO.h"
#include "amsn/exporta.h"
#include "amsn/perfil/buscaamsn.h"
#include "catalogo/ERRORESTANDAR.h"
#include "catalogo/idioma.h"
#include "terminal/LINEAPROGRESO.h"
#include "util/DIRECTORIOS.h"
#include "terminal/salida.h"

namespace {

bool nombrada(const std::vector<std::string>& cuentas, const std::string& direccion)
{
    return cuentas.empty() || std::find(cuentas.begin(), cuentas.end(), direccion) != cuentas.end();
}

std::string juntas(const std::vector<std::string>& direcciones)
{
    std::string todas;
    for (const std::string& direccion : direcciones)
        todas += (todas.empty() ? "" : ", ") + direccion;
    return todas;
}

// What the road reports of one account, on standard output: its line for the
// contacts' pictures (an unreadable cache is one picture not copied), the
// owner's line, the album; or that it had no pictures.
void dilinea(const std::string& direccion, const RECORRIDO& recorrido)
{
    if (recorrido.paso == RECORRIDO::PASO::rechazada) {
        printf(_("%s: sin imágenes\n"), direccion.c_str());
        vaciasalida();
        return;
    }
    const DESENLACE& d = recorrido.desenlace;
    const int avatares = d.propias[PROPIAS::avatares], emoticonos = d.propias[PROPIAS::emoticonos],
              recibidos = d.propias[PROPIAS::recibidos], propias = d.propiastotal();
    const auto n = [](int cuantos) { return static_cast<unsigned long>(cuantos); };
    // The account's line tells of the contacts' pictures; the owner's have one of their own.
    printf(plural("%s: %d de %d imágenes copiadas (%d contacto)\n", "%s: %d de %d imágenes copiadas (%d contactos)\n",
                  n(d.contactos)),
           direccion.c_str(), d.copiadascontactos, d.intentadascontactos, d.contactos);
    if (propias > 0) {
        const std::string deavatares = compone(plural("%d avatar", "%d avatares", n(avatares)), avatares);
        const std::string deemoticonos = compone(plural("%d emoticono", "%d emoticonos", n(emoticonos)), emoticonos);
        const std::string derecibidos =
            compone(plural("%d emoticono recibido", "%d emoticonos recibidos", n(recibidos)), recibidos);
        // TRANSLATORS: the three counts in brackets are "%d avatar", "%d emoticono" and "%d emoticono recibido".
        printf(_("%s: %d de %d imágenes propias copiadas (%s, %s, %s)\n"), direccion.c_str(), d.propiascopiadas,
               propias, deavatares.c_str(), deemoticonos.c_str(), derecibidos.c_str());
    }
    if (d.paginaalbum == ALBUM::PAGINA::escrita)
        printf(_("Álbum: %s\n"), d.album.c_str());
    vaciasalida();
}

} // namespace

int exportaterminal(const std::vector<std::string>& cuentas, const std::optional<std::string>& carpetaperfil,
                    const AJUSTES& ajustes)
{
    ERRORESTANDAR avisos;
    // An archive's reading, on a terminal, as a line of its bytes read (in
    // KiB), as often as an account's line and once at its end.
    const bool enterminal = isatty(STDERR_FILENO) == 1;
    const int columnas = LINEAPROGRESO::columnasde(STDERR_FILENO);
    bool leyendo = false;
    std::chrono::steady_clock::time_point dibujada{};
    const auto avance = [&](long long leidos, long long total) {
        const auto ahora = std::chrono::steady_clock::now();
        if (!enterminal || !carpetaperfil || (leidos < total && ahora - dibujada < LINEAPROGRESO::pausa))
            return;
        dibujada = ahora;
        fprintf(stderr, "\r%s",
                LINEAPROGRESO::linea(*carpetaperfil, static_cast<int>(leidos >> 10), static_cast<int>(total >> 10),
                                     columnas)
                    .c_str());
        leyendo = true;
    };
    const CAMINO camino(carpetaperfil, avisos, avance);
    if (leyendo)
        fputs("\n", stderr);
    if (!camino.hay() && carpetaperfil) {
        // TRANSLATORS: the folder, then the places looked at below it.
        fprintf(stderr, _("No hay ningún perfil de aMSN en %s (se buscó en %s, y en cada lugar una carpeta más abajo)\n"),
                carpetaperfil->c_str(), camino.lugares().c_str());
        return 1;
    }
    if (!camino.hay()) {
        fprintf(stderr, "%s\n", _("No se encontro el direcotrio de amsn"));
        return 1;
    }
    if (carpetaperfil) {
        for (size_t i = 0; i < camino.perfiles.size(); ++i)
            printf(_("Perfil de aMSN: %s\n"), camino.muestra(i).c_str());
        vaciasalida();
    }
    // An address names every account of it, in every profile.
    std::vector<std::string> direcciones;
    for (const CUENTA& cuenta : camino.cuentas)
        direcciones.push_back(cuenta.direccion);
    if (direcciones.empty()) {
        fprintf(stderr, _("No hay ninguna cuenta de aMSN en %s\n"), camino.carpeta().c_str());
        return 1;
    }
    for (const std::string& cuenta : cuentas)
        if (std::find(direcciones.begin(), direcciones.end(), cuenta) == direcciones.end()) {
            std::vector<std::string> distintas;
            for (const std::string& direccion : direcciones)
                if (std::find(distintas.begin(), distintas.end(), direccion) == distintas.end())
                    distintas.push_back(direccion);
            fprintf(stderr, _("retratero: no hay ninguna cuenta %s en %s; hay: %s\n"), cuenta.c_str(),
                    camino.carpeta().c_str(), juntas(distintas).c_str());
            return 2;
        }
    // The last account's listing, index and plan are left for the process's
    // end to free at once, not freed piece by piece just before it; held from
    // here, they are no leak.
    static RESTOS* const alfinal = new RESTOS;
    alfinal->clear(); // a caller's earlier export's, when there is one
    int ultima = -1;
    for (int k = 0; k < camino.ncuentas(); ++k)
        if (nombrada(cuentas, direcciones[static_cast<size_t>(k)]))
            ultima = k;
    // What the archive held of a profile and could not be unpacked is lost,
    // and so may be what a damaged one held after the damage.
    bool completa = camino.perdidas() == 0 && camino.entera();
    for (int k = 0; k < camino.ncuentas(); ++k) {
        if (!nombrada(cuentas, direcciones[static_cast<size_t>(k)]))
            continue;
        const std::string direccion = camino.cuenta(k).mostrada();
        LINEAPROGRESO linea(direccion, enterminal, columnas);
        // Given `restos`, the account's listing, index and what the export built are left there.
        const RECORRIDO recorrido = camino.recorre(k, ajustes, linea, std::nullopt, k == ultima ? alfinal : nullptr);
        dilinea(direccion, recorrido);
        completa = recorrido.desenlace.completa && completa;
    }
    // Every account's export wrote into this one, and it is said even when none ran.
    printf(_("Copias en: %s\n"), ajustes.raiz().c_str());
    return completa ? 0 : 1;
}
