/*
 * Builds the closing texts of an export: the save folder, shortened from its start until mide says
 * it fits, and the failure count if there is one.
 */
#include "menu/RESUMENCOPIA.h"

namespace {

bool continuacion(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

RESUMENCOPIA RESUMENCOPIA::calcula(const std::string& raiz, int fallidas, int intentadas, int anchomaximo,
                                   const std::function<int(const std::string&)>& mide)
{
    RESUMENCOPIA resumen;
    const std::string inicio = "Copias en: ";
    resumen.carpeta = inicio + raiz;
    // Whole characters go from the start of the path: never half of a UTF-8 one.
    for (size_t corte = 1; mide(resumen.carpeta) > anchomaximo && corte <= raiz.size(); ++corte) {
        while (corte < raiz.size() && continuacion(raiz[corte]))
            ++corte;
        // With corte 1, "/home/ana" becomes "...home/ana". If nothing fits, the loop stops once
        // only the dots remain.
        resumen.carpeta = inicio + "..." + raiz.substr(corte);
    }
    if (fallidas > 0)
        resumen.fallos = "No se copiaron " + std::to_string(fallidas) + " de " + std::to_string(intentadas) +
                         " imágenes (ver la terminal)";
    return resumen;
}
