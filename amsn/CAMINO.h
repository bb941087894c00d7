// The one road from a profile to its exports, the same for every front end:
// the profile's accounts, then for one account its cache listed, judged
// usable, refused or unreadable, its index loaded and exported. What goes
// wrong on the way is told to the caller's AVISOS; nothing here prints.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amsn/RECORRIDO.h"
#include "amsn/exporta.h"
#include "amsn/indice/TRATARAMSN.h"
#include "amsn/perfil/COPIAPERFIL.h"
#include "amsn/perfil/PERFILAMSN.h"
#include "util/AVISOS.h"
#include "util/DIRECTORIOS.h"

class CAMINO {
public:
    // The aMSN folders found in `carpetaperfil` (else ~/.amsn) and their
    // accounts: the one in it or its home, else every one below it
    // (buscaperfiles), each account its own, even two of one address, shown
    // with its user when there are several. A `carpetaperfil` that is a
    // backup archive is unpacked first (COPIAPERFIL, its reading told to
    // `avance`) and its profiles are read from there for as long as `copia`
    // lives. What goes wrong finding them is told to `avisos`.
    CAMINO(const std::optional<std::string>& carpetaperfil, AVISOS& avisos, const COPIAPERFIL::AVANCE& avance = {});

    // The archive named, unpacked; null when none was.
    const std::shared_ptr<const COPIAPERFIL> copia;
    const std::vector<PERFILAMSN> perfiles;

private:
    // What the archive lost outside every account, set as `cuentas` is made,
    // which it therefore comes before.
    int sinatribuir = 0;

public:
    // Every profile's accounts, one after another.
    const std::vector<CUENTA> cuentas;

    bool hay() const { return !perfiles.empty(); }
    int ncuentas() const { return static_cast<int>(cuentas.size()); }
    const CUENTA& cuenta(int k) const { return cuentas[static_cast<size_t>(k)]; }
    // The first row of the account of address `direccion`; -1 when there is none.
    int busca(const std::string& direccion) const;
    // The folder the profiles were found in: the one profile's, or the
    // folder looked below.
    std::string carpeta() const;
    // Where it looked, as the line that finds no profile says it.
    std::string lugares() const;
    // Profile i as a person knows it: its folder, or inside an archive the
    // archive and its place there.
    std::string muestra(size_t i) const;
    // The profiles' pictures and metadata files an archive held and that
    // were not unpacked, outside every account offered: each a picture lost
    // (those of an account are its export's).
    int perdidas() const { return sinatribuir; }
    // The archive named was read to its end, nothing in it damaged (true
    // when none was).
    bool entera() const { return !copia || copia->entera(); }

    // The listing of account k's cache.
    std::shared_ptr<const DIRECTORIOS> lista(int k) const;
    // Whether account k, whose cache `listado` lists, can be exported; when
    // it cannot, why is told to `avisos`.
    RECORRIDO::PASO juzga(int k, const DIRECTORIOS& listado, AVISOS& avisos) const;
    // Account k's index, loaded from `listado`; what cannot be read is told
    // to `avisos`, and the window's traces to `trazas`.
    std::unique_ptr<TRATARAMSN> carga(int k, const DIRECTORIOS& listado, AVISOS& avisos,
                                      TRAZAS* trazas = nullptr) const;
    // A loaded index exported: every contact, or `uno` alone.
    static RECORRIDO exporta(const TRATARAMSN& indice, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos,
                             const std::optional<UNCONTACTO>& uno = std::nullopt, RESTOS* restos = nullptr);

    // The whole road for account k: listed, judged, and when usable loaded
    // and exported, every contact or the one
    // shown as `solo`. Given `restos`, the listing, what the export leaves
    // and the index are left there, in that order.
    RECORRIDO recorre(int k, const AJUSTES& ajustes, AVISOSEXPORTACION& avisos,
                      const std::optional<std::string>& solo = std::nullopt, RESTOS* restos = nullptr) const;

private:
    const std::string buscada; // the folder named, empty for ~/.amsn
};
