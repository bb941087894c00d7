/*
 * Exports accounts without a window and reports on standard output, with errors and the progress
 * line on standard error. exportaterminal finds the profile folder, lets SELECTORCUENTAS discover
 * its accounts, checks the requested addresses against them and then passes each chosen account's
 * DIRECTORIOS to exportacuenta. The result is the exit status: 0 when no export failed, 1 when
 * there is no folder, no account or a copy failed, 2 when a requested account does not exist.
 */
#include "app/exportaterminal.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "amsn/ALBUM.h"
#include "amsn/PROPIAS.h"
#include "amsn/SELECTORCUENTAS.h"
#include "amsn/TRATARAMSN.h"
#include "amsn/buscaamsn.h"
#include "amsn/exportacion.h"
#include "app/LINEAPROGRESO.h"
#include "util/DIRECTORIOS.h"
#include "util/salida.h"

namespace {

// An empty list means no filter, so every account passes; otherwise the address must match
// exactly.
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

// One account exported as "Modo Normal" exports it; false when a copy failed.
bool exportacuenta(const std::string& direccion, const DIRECTORIOS& cache)
{
    TRATARAMSN trata(cache, false);
    trata.cargarlista();
    const int contactos = trata.lista.contactos();
    LINEAPROGRESO linea(direccion, trata.lista.imagenes(), isatty(STDERR_FILENO) == 1, LINEAPROGRESO::columnasde(STDERR_FILENO));
    trata.separaarchivos(linea, direccion);
    // Read only after separaarchivos has run, as are the other totals below.
    const int avatares = trata.propias[PROPIAS::avatares], emoticonos = trata.propias[PROPIAS::emoticonos],
              recibidos = trata.propias[PROPIAS::recibidos], propias = avatares + emoticonos + recibidos;
    // The account's line tells of the contacts' pictures; the owner's have one of their own.
    const int intentadas = trata.intentadas - propias;
    // The totals of trata cover contacts and owner together. With 120 tried, 20 of them the
    // owner's, 3 failed and 19 of the owner's copied, the line says 120 - 3 - 19 = 98 of 100.
    const int copiadas = trata.intentadas - trata.fallidas - trata.propiascopiadas;
    printf("%s: %d de %d imágenes copiadas (%d %s)\n", direccion.c_str(), copiadas, intentadas, contactos,
           contactos == 1 ? "contacto" : "contactos");
    if (propias > 0)
        printf("%s: %d de %d imágenes propias copiadas (%d %s, %d %s, %d %s)\n", direccion.c_str(),
               trata.propiascopiadas, propias, avatares, avatares == 1 ? "avatar" : "avatares", emoticonos,
               emoticonos == 1 ? "emoticono" : "emoticonos", recibidos,
               recibidos == 1 ? "emoticono recibido" : "emoticonos recibidos");
    if (trata.paginaalbum == ALBUM::PAGINA::escrita)
        printf("Álbum: %s\n", trata.album.c_str());
    vaciasalida();
    // The result is the export's own verdict, not worked out from the counts printed above.
    return trata.completa;
}

} // namespace

int exportaterminal(const std::vector<std::string>& cuentas, const std::optional<std::string>& carpetaperfil)
{
    const std::string carpeta = carpetaamsn(carpetaperfil);
    if (carpeta.empty()) {
        fputs("No se encontro el direcotrio de amsn\n", stderr);
        return 1;
    }
    if (carpetaperfil) {
        printf("Perfil de aMSN: %s\n", carpeta.c_str());
        vaciasalida();
    }
    const std::string rutaamsn = carpeta + "/";
    DIRECTORIOS listado;
    if (listado.fijaruta(rutaamsn.c_str()))
        listado.listarconbarra();
    SELECTORCUENTAS selector;
    selector.descubre(listado);
    if (selector.cuentas.empty()) {
        fprintf(stderr, "No hay ninguna cuenta de aMSN en %s\n", carpeta.c_str());
        return 1;
    }
    // Every name is checked before the first export, so one mistyped address stops the run with
    // nothing copied.
    for (const std::string& cuenta : cuentas)
        if (std::find(selector.direcciones.begin(), selector.direcciones.end(), cuenta) == selector.direcciones.end()) {
            fprintf(stderr, "retratero: no hay ninguna cuenta %s en %s; hay: %s\n", cuenta.c_str(), carpeta.c_str(),
                    juntas(selector.direcciones).c_str());
            return 2;
        }
    bool completa = true;
    // Accounts go in the selector's order, not that of the command line; k stands for the same
    // account in direcciones, intenta and avisarechazo.
    for (int k = 0; k < selector.ncuentas(); ++k) {
        const std::string& direccion = selector.direcciones[static_cast<size_t>(k)];
        if (!nombrada(cuentas, direccion))
            continue;
        DIRECTORIOS cache;
        // A refused account is reported and skipped but leaves completa alone, so it does not
        // change the exit status.
        if (!selector.intenta(k, rutaamsn, cache)) {
            selector.avisarechazo(k);
            printf("%s: sin imágenes\n", direccion.c_str());
            vaciasalida();
            continue;
        }
        // The call stands left of && so that it runs even after an earlier failure; the other way
        // round, the accounts after the first failed one would be skipped.
        completa = exportacuenta(direccion, cache) && completa;
    }
    printf("Copias en: %s\n", raizguardado().c_str());
    return completa ? 0 : 1;
}
