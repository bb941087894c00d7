// The aMSN cache processor: the chosen account, its picture cache, the contact
// index and the current contact.
#pragma once

#include <cstddef>
#include <string>

#include "amsn/indice/CACHEAMSN.h"
#include "amsn/indice/CLista.h"
#include "util/CCadena.h"
#include "util/DIRECTORIOS.h"

class AVISOSEXPORTACION;
class COLOCADOR;
class RAIZCOPIAS;
class RECUENTO;
struct DESENLACE;

class TRATARAMSN {
public:
    int nficheros = 0; // entries of the cache and of its contact folders
    int nimagenes = 0; // of them, those whose names contain ".png"
    CLista lista;
    CNodo* contactoac = nullptr;
    char** nombres = nullptr;
    // Metadata files the loader could not open or read, and contact folders of
    // the cache that could not be listed: each a picture that an export of
    // every contact counts as lost.
    int ilegibles = 0;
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

    // Copy the pictures of every contact of account `cuenta`, with the
    // account's own pictures and its album page, or of the contact with that
    // address from the current one on, telling `avisos` as they go and how it
    // ended at the end. Each holds the save root while it writes there, and
    // has its copies written out to the disk before it ends. The result is the
    // percentage of the pictures copied, at most 99 when anything failed.
    int separaarchivos(AVISOSEXPORTACION& avisos, const std::string& cuenta);
    int separauncontac(const char* direccion, AVISOSEXPORTACION& avisos);

private:
    const DIRECTORIOS& listado;
    bool trazas;
    CCadena nombrecont(char* destino, size_t capacidad, int modo);
    struct EXPORTACION;
    // The one export loop: the pictures copied side by side, told in the export's order.
    void copia(EXPORTACION& exportacion, COLOCADOR& colocador, AVISOSEXPORTACION& avisos, RECUENTO& recuento,
               DESENLACE& desenlace) const;
    int termina(const RECUENTO& recuento, const RAIZCOPIAS& raiz, AVISOSEXPORTACION& avisos,
                DESENLACE& desenlace) const;
    void cuenta();
};
