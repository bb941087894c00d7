#include "catalogo/CATALOGO.h"

#include <expat.h>
#include <libintl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "catalogo/idioma.h"
#include "util/DIRECTORIOS.h"

namespace {

__attribute__((format(printf, 1, 2))) std::string formato(const char* plantilla, ...)
{
    va_list args, copia;
    va_start(args, plantilla);
    va_copy(copia, args);
    const int largo = vsnprintf(nullptr, 0, plantilla, args);
    va_end(args);
    std::string texto(largo > 0 ? static_cast<size_t>(largo) : 0, '\0');
    if (largo > 0)
        vsnprintf(texto.data(), texto.size() + 1, plantilla, copia);
    va_end(copia);
    return texto;
}

class PALABRAS final : public PALABRASALBUM {
public:
    // TRANSLATORS: the album page's language, as HTML's lang attribute names it.
    std::string lengua() const override { return _("es"); }
    std::string titulo(const std::string& cuenta) const override
    {
        return formato(_("Avatares de los contactos de %s"), cuenta.c_str());
    }
    std::string exportado(const std::string& dia, size_t contactos, size_t imagenes) const override
    {
        const std::string cuantos = formato(ngettext("%zu contacto", "%zu contactos", contactos), contactos);
        // TRANSLATORS: the day of the export, then how many contacts and how many pictures.
        return formato(_("Exportado el %s: %s, %s"), dia.c_str(), cuantos.c_str(), this->imagenes(imagenes).c_str());
    }
    std::string imagenes(size_t n) const override { return formato(ngettext("%zu imagen", "%zu imágenes", n), n); }
    std::string dia(time_t fecha) const override
    {
        tm local{};
        localtime_r(&fecha, &local);
        char texto[64];
        // TRANSLATORS: a strftime format; month names come in English whatever the language.
        const size_t largo = strftime(texto, sizeof texto, _("%d/%m/%Y"), &local);
        return std::string(texto, largo);
    }
    std::string seccion(PROPIAS::FUENTE fuente) const override
    {
        if (fuente == PROPIAS::avatares)
            return _("Tus avatares");
        return fuente == PROPIAS::emoticonos ? _("Tus emoticonos") : _("Emoticonos recibidos");
    }
};

} // namespace

std::string CATALOGO::motivo(int error)
{
    if (error == noesregular)
        return "Not a regular file";
    const char* texto = strerrordesc_np(error);
    return texto ? texto : "Unknown error " + std::to_string(error);
}

std::string CATALOGO::razon(const SUCESO& suceso)
{
    if (suceso.que == SUCESO::QUE::sinnombres && suceso.error == 0)
        return formato(_("%s, línea %ld"), XML_ErrorString(static_cast<XML_Error>(suceso.xml)), suceso.cifra);
    return motivo(suceso.error);
}

std::string CATALOGO::linea(const SUCESO& s)
{
    using QUE = SUCESO::QUE;
    const char* const archivo = s.archivo.c_str();
    const std::string razon = CATALOGO::razon(s);
    const char* const porque = razon.c_str();
    std::string texto;
    switch (s.que) {
    case QUE::perfilesilegible: texto = formato(_("No se pudo leer %s: %s"), archivo, porque); break;
    case QUE::demasiadascuentas: texto = formato(_("Hay mas de %ld cuentas, se ignora: %s"), s.cifra, archivo); break;
    case QUE::cuentalarga: texto = formato(_("Nombre de cuenta demasiado largo, se ignora: %s"), archivo); break;
    case QUE::sinimagenes:
        texto = formato(_("Error!! El contacto %s no tiene imágenes guardadas o caché"), archivo);
        break;
    case QUE::rutalarga: texto = formato(_("Ruta demasiado larga, no se usa: %s"), archivo); break;
    case QUE::casalarga: texto = formato(_("La carpeta personal es demasiado larga: %s"), archivo); break;
    case QUE::sincwd: return _("No se puedo obtener el directorio principal tomaremos \"/\"");
    case QUE::carpetailegible: texto = formato(_("No se pudo leer la carpeta %s: %s"), archivo, porque); break;
    case QUE::falloabrir: texto = formato(_("Fallo al abrir %s"), archivo); break;
    case QUE::sinorigen: texto = formato(_("No se pudo abrir el origen: %s"), archivo); break;
    case QUE::noesnormal: texto = formato(_("No es un archivo normal: %s"), archivo); break;
    case QUE::demasiado: texto = formato(_("Demasiado grande: %s"), archivo); break;
    case QUE::sindatos: texto = formato(_("Sin datos durante %ld s: %s"), s.cifra, archivo); break;
    case QUE::errorlectura: texto = _("Error al leer el origen."); break;
    case QUE::sindestino: texto = formato(_("No se pudo crear el destino: %s: %s"), archivo, porque); break;
    case QUE::errorescritura: texto = _("Error al escribir el destino."); break;
    case QUE::noseescribe: texto = formato(_("No se pudo escribir %s: %s"), archivo, porque); break;
    case QUE::noseborra: texto = formato(_("No se pudo borrar %s: %s"), archivo, porque); break;
    case QUE::noescarpeta: texto = formato(_("No es una carpeta normal: %s"), archivo); break;
    case QUE::esperando: texto = formato(_("Esperando a que termine otra copia en %s"), archivo); break;
    case QUE::nobloquea: texto = formato(_("No se pudo bloquear %s: %s"), archivo, porque); break;
    case QUE::noasegura: texto = formato(_("No se pudieron asegurar las copias en el disco: %s"), archivo); break;
    case QUE::sinnombres: texto = formato(_("No se pudieron leer los nombres de %s: %s"), archivo, porque); break;
    case QUE::albumfallido: texto = formato(_("No se pudo escribir el álbum: %s: %s"), archivo, porque); break;
    }
    return texto + "\n";
}

const PALABRASALBUM& CATALOGO::album()
{
    static const PALABRAS palabras;
    return palabras;
}
