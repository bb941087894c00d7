// The words of an album page in its reader's language: the front end's
// catalog gives them, the page its markup. Each is plain text, which the page
// escapes.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "amsn/copias/PROPIAS.h"

class PALABRASALBUM {
public:
    // The page's language, as HTML's lang names it.
    virtual std::string lengua() const = 0;
    // The page's title and heading.
    virtual std::string titulo(const std::string& cuenta) const = 0;
    // The line under it: the day of the export, and what the page shows.
    virtual std::string exportado(const std::string& dia, size_t contactos, size_t imagenes) const = 0;
    // A section's count of pictures.
    virtual std::string imagenes(size_t n) const = 0;
    // A day, as each picture and the export are dated.
    virtual std::string dia(time_t fecha) const = 0;
    // The heading of one source of the owner's own pictures.
    virtual std::string seccion(PROPIAS::FUENTE fuente) const = 0;

protected:
    ~PALABRASALBUM() = default;
};
