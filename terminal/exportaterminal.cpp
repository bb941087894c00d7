#include "terminal/exportaterminal.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "amsn/album/ALBUM.h"
#include "amsn/copias/PROPIAS.h"
#include "amsn/perfil/PERFILAMSN.h"
#include "amsn/indice/TRATARAMSN.h"
#include "amsn/copias/exportacion.h"
#include "terminal/LINEAPROGRESO.h"
#include "util/DIRECTORIOS.h"
#include "util/salida.h"

namespace {

bool nombrada(const std::vector<std::string>& cuentas, const std::string& direccion)
{
    return cuentas.empty() || std::find(cuentas.begin(), cuentas.end(), direccion) != cuentas.end();
}

// A cache that is there but cannot be listed, or whose account folder cannot be entered.
bool ilegible(const DIRECTORIOS& cache)
{
    return cache.nentradas < 0 && cache.error != 0 && cache.error != ENOENT && cache.error != ENOTDIR;
}

std::string juntas(const std::vector<std::string>& direcciones)
{
    std::string todas;
    for (const std::string& direccion : direcciones)
        todas += (todas.empty() ? "" : ", ") + direccion;
    return todas;
}

// One account exported as "Modo Normal" exports it; false when it did not end well.
bool exportacuenta(const std::string& direccion, const DIRECTORIOS& cache)
{
    TRATARAMSN trata(cache, false);
    trata.cargarlista();
    const int contactos = trata.lista.contactos();
    LINEAPROGRESO linea(direccion, trata.lista.imagenes(), isatty(STDERR_FILENO) == 1, LINEAPROGRESO::columnasde(STDERR_FILENO));
    trata.separaarchivos(linea, direccion);
    const DESENLACE& desenlace = linea.desenlace;
    const int avatares = desenlace.propias[PROPIAS::avatares], emoticonos = desenlace.propias[PROPIAS::emoticonos],
              recibidos = desenlace.propias[PROPIAS::recibidos], propias = desenlace.propiastotal();
    // The account's line tells of the contacts' pictures; the owner's have one of their own.
    const int intentadas = desenlace.intentadas - propias;
    const int copiadas = desenlace.intentadas - desenlace.fallidas - desenlace.propiascopiadas;
    printf("%s: %d de %d imágenes copiadas (%d %s)\n", direccion.c_str(), copiadas, intentadas, contactos,
           contactos == 1 ? "contacto" : "contactos");
    if (propias > 0)
        printf("%s: %d de %d imágenes propias copiadas (%d %s, %d %s, %d %s)\n", direccion.c_str(),
               desenlace.propiascopiadas, propias, avatares, avatares == 1 ? "avatar" : "avatares", emoticonos,
               emoticonos == 1 ? "emoticono" : "emoticonos", recibidos,
               recibidos == 1 ? "emoticono recibido" : "emoticonos recibidos");
    if (desenlace.paginaalbum == ALBUM::PAGINA::escrita)
        printf("Álbum: %s\n", desenlace.album.c_str());
    vaciasalida();
    return desenlace.completa;
}

} // namespace

int exportaterminal(const std::vector<std::string>& cuentas, const std::optional<std::string>& carpetaperfil)
{
    DIRECTORIOS listado;
    const PERFILAMSN perfil(carpetaperfil, listado);
    if (!perfil.hay()) {
        fputs("No se encontro el direcotrio de amsn\n", stderr);
        return 1;
    }
    if (carpetaperfil) {
        printf("Perfil de aMSN: %s\n", perfil.carpeta.c_str());
        vaciasalida();
    }
    const SELECTORCUENTAS& selector = perfil.selector;
    if (selector.cuentas.empty()) {
        fprintf(stderr, "No hay ninguna cuenta de aMSN en %s\n", perfil.carpeta.c_str());
        return 1;
    }
    for (const std::string& cuenta : cuentas)
        if (std::find(selector.direcciones.begin(), selector.direcciones.end(), cuenta) == selector.direcciones.end()) {
            fprintf(stderr, "retratero: no hay ninguna cuenta %s en %s; hay: %s\n", cuenta.c_str(), perfil.carpeta.c_str(),
                    juntas(selector.direcciones).c_str());
            return 2;
        }
    bool completa = true;
    for (int k = 0; k < selector.ncuentas(); ++k) {
        const std::string& direccion = selector.direcciones[static_cast<size_t>(k)];
        if (!nombrada(cuentas, direccion))
            continue;
        DIRECTORIOS cache;
        const bool usable = perfil.abrecuenta(k, cache);
        if (!usable && ilegible(cache)) {
            // Its pictures cannot even be counted: one picture, not copied.
            std::string ruta = cache.ruta;
            if (ruta.ends_with('/'))
                ruta.pop_back();
            fprintf(stderr, "No se pudo leer la carpeta %s: %s\n", ruta.c_str(), motivo(cache.error).c_str());
            printf("%s: 0 de 1 imágenes copiadas (0 contactos)\n", direccion.c_str());
            vaciasalida();
            completa = false;
            continue;
        }
        if (!usable) {
            selector.avisarechazo(k);
            printf("%s: sin imágenes\n", direccion.c_str());
            vaciasalida();
            continue;
        }
        completa = exportacuenta(direccion, cache) && completa;
    }
    printf("Copias en: %s\n", raizguardado().c_str());
    return completa ? 0 : 1;
}
