#include "ventana/decisiones/RESUMENCOPIA.h"

#include "catalogo/idioma.h"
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
    resumen.carpeta = ajusta(_("Copias en: "), raiz, anchomaximo, mide);
    if (!album.empty())
        resumen.album = ajusta(_("Álbum: "), album, anchomaximo, mide);
    if (fallidas > 0)
        resumen.fallos = compone(_("No se copiaron %d de %d imágenes (ver la terminal)"), fallidas, intentadas);
    return resumen;
}
