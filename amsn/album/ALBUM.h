// The album of a rescue: one HTML page per account, beside the contacts'
// folders, showing every picture rescued with the day it came.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "amsn/album/PALABRASALBUM.h"
#include "amsn/copias/exportacion.h"

// What an export left of one contact's pictures, in the export's order; or of
// one source of the owner's own pictures (`propio`), `contacto` then its title.
struct RESCATE {
    std::string contacto;
    std::vector<COPIAHECHA> imagenes;
    bool propio = false;
    std::string nombre{}; // as the owner knew them; empty when the book has none
};

class ALBUM {
public:
    // More contacts than this, and the page opens on a list of them.
    static constexpr size_t contactosindice = 30;

    // The page of `cuenta` for an export's results; `raiz` is the save root
    // (ending in '/') the results' files lie under, `hoy` the day of the
    // export, `palabras` its words. Each contact is headed by its name, when
    // it has one, and its address. Empty when no picture would be on it.
    static std::string pagina(const std::string& cuenta, const std::vector<RESCATE>& rescate,
                              const std::string& raiz, const PALABRASALBUM& palabras, time_t hoy);
    // Where the page of `cuenta` goes: <raiz><address made safe>.html.
    static std::string ruta(const std::string& cuenta, const std::string& raiz);
    enum class PAGINA { vacia, escrita, fallida };
    // Writes the page over the earlier one, through a temporary file in the
    // save root (open as `carpeta`), and once it is there its path into
    // `destino`; nothing when no picture would be on it. Its caller says a
    // failure, whose system's error is `error`.
    static PAGINA escribe(const std::string& cuenta, const std::vector<RESCATE>& rescate, const std::string& raiz,
                          const PALABRASALBUM& palabras, int carpeta, std::string& destino, int& error);
    // The same of a page already made (`html`, empty when no picture is on it).
    static PAGINA escribe(const std::string& cuenta, const std::string& html, const std::string& raiz, int carpeta,
                          std::string& destino, int& error);

    // Text as HTML shows it: markup escaped, and every maximal ill-formed
    // UTF-8 subsequence as U+FFFD.
    static std::string escapa(const std::string& texto);
    // One path segment with every byte but the unreserved ones as %XX.
    static std::string codifica(const std::string& segmento);
    // The same, added to `destino`.
    static void codifica(std::string_view segmento, std::string& destino);
};
