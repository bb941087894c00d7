// The album's page built a section at a time, so that an export can add each
// contact's as soon as its copies have ended, while the others are copied.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_set>

#include "amsn/album/ALBUM.h"

class PAGINAALBUM {
public:
    // `raiz`: the save root (ending in '/') the copies lie under; `palabras`
    // the page's words, which it keeps.
    PAGINAALBUM(std::string raiz, const PALABRASALBUM& palabras);

    // The section of `seccion`, after those added before. Each file is shown
    // once, in the first section added that holds it; a section added stays as
    // it is, where it is, until the page is done.
    void anade(const RESCATE& seccion);
    // The same, before every section added.
    void antepone(const RESCATE& seccion);
    // The page of `cuenta`, exported on the day `hoy`; empty when no picture
    // would be on it.
    std::string termina(const std::string& cuenta, time_t hoy) const;

private:
    std::string raiz;
    const PALABRASALBUM* palabras;
    std::string primeras, secciones, indice, letras;
    std::unordered_set<std::string> iniciales;
    std::unordered_set<std::string_view> mostrados;
    size_t contactos = 0, imagenes = 0;

    void escribeseccion(const RESCATE& seccion, std::string& destino);
};
