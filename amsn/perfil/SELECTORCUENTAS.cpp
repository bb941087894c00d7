/*
 * Keeps the state of the account picker and turns key presses into its outcomes. `descubre` fills
 * `cuentas` and `direcciones`, which share one index with `elegida`; the row after the last
 * account is "SALIR". `pulsa` tests the chosen account through the function it is given. Since
 * `intenta` points the listing at a cache, `rechaza` has to list the aMSN folder again after a
 * refusal.
 */
#include "amsn/perfil/SELECTORCUENTAS.h"

#include <cstdio>
#include <cstdlib>

#include "amsn/perfil/PERFILES.h"
#include "amsn/indice/TRATARAMSN.h"
#include "util/textos.h"

bool SELECTORCUENTAS::hayamsn(const DIRECTORIOS& listado)
{
    for (const std::string& entrada : listado.entradas)
        if (entrada == ".amsn")
            return true;
    return false;
}

bool SELECTORCUENTAS::escuenta(const std::string& rutaamsn, const std::string& nombre)
{
    if (espuntoopuntos(nombre))
        return false;
    if (contiene(nombre.c_str(), "_hotmail_"))
        return true;
    return apuntaacarpeta(rutaamsn + nombre + "/displaypic/cache");
}

void SELECTORCUENTAS::descubre(const DIRECTORIOS& listado)
{
    // Cleared before the listing is checked, so a failed one leaves no accounts and row 0 is
    // "SALIR".
    cuentas.clear();
    direcciones.clear();
    elegida = 0;
    if (listado.nentradas < 0)
        return;
    // Must end in '/', because file and folder names are appended to it directly.
    const std::string rutaamsn = listado.ruta;
    const PERFILES perfiles = PERFILES::lee(rutaamsn + "profiles");
    for (const std::string& entrada : listado.entradas) {
        if (!escuenta(rutaamsn, entrada))
            continue;
        if (cuentas.size() == maxcuentas) {
            fprintf(stderr, "Hay mas de %zu cuentas, se ignora: %s\n", maxcuentas, entrada.c_str());
        } else if (entrada.size() > largofila) {
            fprintf(stderr, "Nombre de cuenta demasiado largo, se ignora: %s\n", entrada.c_str());
        } else {
            // Each folder name is pushed together with its address: a row number has to mean the
            // same account in both vectors.
            cuentas.push_back(entrada);
            const std::string* login = perfiles.login(entrada);
            direcciones.push_back(login ? *login : TRATARAMSN::muestradir(entrada.c_str()));
        }
    }
}

void SELECTORCUENTAS::arriba()
{
    // ncuentas() is a valid row, so the wrap goes through "SALIR": with 3 accounts, up from row 0
    // gives 3, and down from 3 gives 0.
    elegida = elegida == 0 ? ncuentas() : elegida - 1;
}

void SELECTORCUENTAS::abajo()
{
    elegida = elegida == ncuentas() ? 0 : elegida + 1;
}

bool SELECTORCUENTAS::intenta(int k, const std::string& rutaamsn, DIRECTORIOS& listado) const
{
    const std::string cache = rutaamsn + cuentas[static_cast<size_t>(k)] + "/displaypic/cache";
    if (listado.fijaruta(cache.c_str()))
        listado.listarconbarra();
    // Three entries are "." and ".." plus at least one of the cache's own.
    return listado.nentradas >= 3;
}

void SELECTORCUENTAS::rechaza(const std::string& rutaamsn, DIRECTORIOS& listado) const
{
    if (listado.fijaruta(rutaamsn.c_str()))
        listado.listarconbarra();
}

void SELECTORCUENTAS::avisarechazo(int fila) const
{
    // `fila` must be an account's row: "SALIR" has no element in `direcciones`.
    fprintf(stderr, "Error!! El contacto %s no tiene imágenes guardadas o caché\n",
            direcciones[static_cast<size_t>(fila)].c_str());
}

SELECTORCUENTAS::JUGADA SELECTORCUENTAS::pulsa(const TECLAS& teclas, const std::function<bool(int)>& intenta)
{
    using DESENLACE = JUGADA::DESENLACE;
    JUGADA jugada;
    // Noted before muevevertical can change `elegida`, so a refusal can still name the row that
    // Return was pressed on.
    jugada.fila = elegida;
    if (teclas.cierre) {
        jugada.desenlace = DESENLACE::salir;
        return jugada;
    }
    if (teclas.retorno) {
        if (ensalir()) {
            jugada.desenlace = DESENLACE::salir;
            return jugada;
        }
        // "SALIR" has already returned above, so the function is given an account's index and
        // nothing else.
        if (intenta(elegida)) {
            aceptada = true;
            jugada.desenlace = DESENLACE::acepta;
            return jugada;
        }
        jugada.desenlace = DESENLACE::rechaza;
        redibujar = true;
    }
    jugada.vertical = muevevertical(*this, teclas);
    return jugada;
}

