// The aMSN cache processor: the chosen account, its picture cache, the contact
// index and the current contact.
#pragma once

#include <cstddef>
#include <string>

#include <vector>

#include "amsn/ALBUM.h"
#include "amsn/AVISOSEXPORTACION.h"
#include "amsn/CACHEAMSN.h"
#include "amsn/CLista.h"
#include "amsn/COPIADOR.h"
#include "amsn/PROPIAS.h"
#include "amsn/RAIZCOPIAS.h"
#include "amsn/RECUENTO.h"
#include "util/CCadena.h"
#include "util/DIRECTORIOS.h"

class TRATARAMSN {
public:
    int nficheros = 0; // entries of the cache and of its contact folders
    int nimagenes = 0; // of them, those whose names contain ".png"
    CLista lista;
    CNodo* contactoac = nullptr;
    char** nombres = nullptr;
    // Metadata files the loader could not open or read: each a picture that an
    // export of every contact counts as lost.
    int ilegibles = 0;
    // Of the last export: the pictures it tried to copy and those that failed,
    // what became of each contact's pictures, its album page, and whether it
    // ended well (every picture copied or already there, its page written if it
    // has one, its copies on the disk).
    int intentadas = 0;
    int fallidas = 0;
    std::vector<RESCATE> rescate;
    std::string album;
    ALBUM::PAGINA paginaalbum = ALBUM::PAGINA::vacia;
    bool completa = true;
    // Of what it tried, the account's own pictures: those found in each source,
    // and those copied or already there.
    int propias[PROPIAS::nfuentes] = {};
    int propiascopiadas = 0;
    // The chosen account's cache, walked when it is chosen.
    CACHEAMSN cache;

    // The account whose picture cache `listado` lists (its path ending in '/'),
    // walked at once; the listing must outlive the processor. `trazas` false
    // keeps the window's traces off standard output.
    explicit TRATARAMSN(const DIRECTORIOS& listado, bool trazas = true);
    TRATARAMSN(const TRATARAMSN&) = delete;
    TRATARAMSN& operator=(const TRATARAMSN&) = delete;

    // The address that an account folder's name stands for.
    static std::string muestradir(const char* carpeta);

    // The current contact's address (empty when there is none). With a buffer,
    // modo 0 also copies the address there and modo 1 its user part.
    CCadena nombrecont(std::nullptr_t, int modo);
    template <size_t N>
    CCadena nombrecont(char (&destino)[N], int modo)
    {
        return nombrecont(destino, N, modo);
    }

    // Makes the next contact current, going back to the first after the last.
    void avanzacontacto();

    // Reads every metadata file of the cache into the contact index.
    void cargarlista();

    // Copy the pictures of every contact of account `cuenta`, with its album
    // page, or of the contact with that address from the current one on,
    // telling `avisos` as they go. Each holds the save root while it writes
    // there, and has its copies written out to the disk before it ends. The
    // result is the percentage of the pictures copied, at most 99 when
    // anything failed.
    int separaarchivos(AVISOSEXPORTACION& avisos, const std::string& cuenta);
    int separauncontac(const char* direccion, AVISOSEXPORTACION& avisos);

private:
    const DIRECTORIOS& listado;
    bool trazas;
    CCadena nombrecont(char* destino, size_t capacidad, int modo);
    // What the export before left of its outcome goes.
    void olvidaexportacion();
    int termina(const RECUENTO& recuento, const RAIZCOPIAS& raiz, AVISOSEXPORTACION& avisos);
    // After the contacts' pictures of an export of all of them, the owner's own,
    // into <raiz><cuenta> (mis imágenes)/.
    void copiapropias(const std::string& cuenta, const std::string& raiz, AVISOSEXPORTACION& avisos,
                      COPIADOR& copiador, RECUENTO& recuento);
    void cuenta();
};
