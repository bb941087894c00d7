#include "ventana/decisiones/RESUMENCOPIA.h"

#include "util/textos.h"

namespace {

// inicio and ruta, ruta shortened at its start until the line fits.
std::string ajusta(const std::string& inicio, const std::string& ruta, int anchomaximo,
                   const std::function<int(const std::string&)>& mide)
{
    std::string linea = inicio + ruta;
    // Whole characters go from the start of the path: never half of a UTF-8 one.
    for (size_t corte = 1; mide(linea) > anchomaximo && corte <= ruta.size(); ++corte) {
        while (corte < ruta.size() && escontinuacion(ruta[corte]))
            ++corte;
        linea = inicio + "..." + ruta.substr(corte);
    }
    return linea;
}

} // namespace

RESUMENCOPIA RESUMENCOPIA::calcula(const std::string& raiz, int fallidas, int intentadas, int anchomaximo,
                                   const std::function<int(const std::string&)>& mide, const std::string& album)
{
    RESUMENCOPIA resumen;
    resumen.carpeta = ajusta("Copias en: ", raiz, anchomaximo, mide);
    if (!album.empty())
        resumen.album = ajusta("Álbum: ", album, anchomaximo, mide);
    if (fallidas > 0)
        resumen.fallos = "No se copiaron " + std::to_string(fallidas) + " de " + std::to_string(intentadas) +
                         " imágenes (ver la terminal)";
    return resumen;
}
