/*
 * Turns a SUCESO into a readable line and supplies the album's phrases. linea gets the cause from
 * razon, which falls back on motivo for plain error numbers, and fits it into the translated
 * sentence for the kind of event. Texts are looked up when a method is called, so abrecatalogo has
 * to run first for a translation to appear. System and parser reasons skip the catalog and stay as
 * their libraries word them.
 */
#include "catalogo/CATALOGO.h"

#include <expat.h>

#include <cstdio>
#include <cstring>

#include "catalogo/idioma.h"
#include "util/DIRECTORIOS.h"

namespace {

class PALABRAS final : public PALABRASALBUM {
public:
    // TRANSLATORS: the album page's language, as HTML's lang attribute names it.
    std::string lengua() const override { return _("es"); }
    std::string titulo(const std::string& cuenta) const override
    {
        return compone(_("Avatares de los contactos de %s"), cuenta.c_str());
    }
    std::string exportado(const std::string& dia, size_t contactos, size_t imagenes) const override
    {
        // Each count needs its own plural form, so the two are composed apart and joined as
        // finished texts. With no catalog, 1 and 20 give "1 contacto" and "20 imágenes"; this-> is
        // needed below because the parameter hides the method.
        const std::string cuantos = compone(plural("%zu contacto", "%zu contactos", contactos), contactos);
        // TRANSLATORS: the day of the export, then how many contacts and how many pictures.
        return compone(_("Exportado el %s: %s, %s"), dia.c_str(), cuantos.c_str(), this->imagenes(imagenes).c_str());
    }
    std::string imagenes(size_t n) const override { return compone(plural("%zu imagen", "%zu imágenes", n), n); }
    std::string dia(time_t fecha) const override
    {
        // localtime_r writes into this local, so concurrent calls don't share a result buffer.
        tm local{};
        localtime_r(&fecha, &local);
        char texto[64];
        // TRANSLATORS: a strftime format; month names come in English whatever the language.
        const size_t largo = strftime(texto, sizeof texto, _("%d/%m/%Y"), &local);
        // strftime returns 0 and leaves the buffer unspecified when the text doesn't fit; building
        // from the length gives an empty string then.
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
    // noesregular is not an errno value, so it is answered before the system is asked.
    if (error == noesregular)
        return "Not a regular file";
    // The description comes untranslated and is null for a number the system doesn't know, so 9999
    // reads "Unknown error 9999".
    const char* texto = strerrordesc_np(error);
    return texto ? texto : "Unknown error " + std::to_string(error);
}

std::string CATALOGO::razon(const SUCESO& suceso)
{
    // A library's own words count only while error is 0; a system error set beside them wins and
    // goes to motivo.
    if (!suceso.detalle.empty() && suceso.error == 0)
        return suceso.detalle;
    // Without a system error the parser's code in xml explains the failure and cifra is the line:
    // XML_ERROR_SYNTAX at 12 reads "syntax error, línea 12" with no catalog.
    if (suceso.que == SUCESO::QUE::sinnombres && suceso.error == 0)
        return compone(_("%s, línea %ld"), XML_ErrorString(static_cast<XML_Error>(suceso.xml)), suceso.cifra);
    return motivo(suceso.error);
}

std::string CATALOGO::linea(const SUCESO& s)
{
    using QUE = SUCESO::QUE;
    // These pointers borrow from s, and porque from the local razon; compone copies the characters
    // into texto, so nothing dangles after the return.
    const char* const archivo = s.archivo.c_str();
    const char* const entrada = s.entrada.c_str();
    const std::string razon = CATALOGO::razon(s);
    const char* const porque = razon.c_str();
    std::string texto;
    // There is no default: a QUE added without a case here would come out as a bare newline. cifra
    // changes meaning with the kind: the account limit, or the seconds without data.
    switch (s.que) {
    case QUE::perfilesilegible: texto = compone(_("No se pudo leer %s: %s"), archivo, porque); break;
    case QUE::demasiadascuentas: texto = compone(_("Hay mas de %ld cuentas, se ignora: %s"), s.cifra, archivo); break;
    case QUE::cuentalarga: texto = compone(_("Nombre de cuenta demasiado largo, se ignora: %s"), archivo); break;
    case QUE::sinimagenes:
        texto = compone(_("Error!! El contacto %s no tiene imágenes guardadas o caché"), archivo);
        break;
    case QUE::rutalarga: texto = compone(_("Ruta demasiado larga, no se usa: %s"), archivo); break;
    case QUE::casalarga: texto = compone(_("La carpeta personal es demasiado larga: %s"), archivo); break;
    case QUE::sincwd: return _("No se puedo obtener el directorio principal tomaremos \"/\"");
    case QUE::carpetailegible: texto = compone(_("No se pudo leer la carpeta %s: %s"), archivo, porque); break;
    case QUE::falloabrir: texto = compone(_("Fallo al abrir %s"), archivo); break;
    case QUE::sinorigen: texto = compone(_("No se pudo abrir el origen: %s"), archivo); break;
    case QUE::noesnormal: texto = compone(_("No es un archivo normal: %s"), archivo); break;
    case QUE::demasiado: texto = compone(_("Demasiado grande: %s"), archivo); break;
    case QUE::sindatos: texto = compone(_("Sin datos durante %ld s: %s"), s.cifra, archivo); break;
    case QUE::errorlectura: texto = _("Error al leer el origen."); break;
    case QUE::sindestino: texto = compone(_("No se pudo crear el destino: %s: %s"), archivo, porque); break;
    case QUE::errorescritura: texto = _("Error al escribir el destino."); break;
    case QUE::noseescribe: texto = compone(_("No se pudo escribir %s: %s"), archivo, porque); break;
    case QUE::noseborra: texto = compone(_("No se pudo borrar %s: %s"), archivo, porque); break;
    case QUE::noescarpeta: texto = compone(_("No es una carpeta normal: %s"), archivo); break;
    case QUE::esperando: texto = compone(_("Esperando a que termine otra copia en %s"), archivo); break;
    case QUE::nobloquea: texto = compone(_("No se pudo bloquear %s: %s"), archivo, porque); break;
    case QUE::noasegura: texto = compone(_("No se pudieron asegurar las copias en el disco: %s"), archivo); break;
    case QUE::sinnombres: texto = compone(_("No se pudieron leer los nombres de %s: %s"), archivo, porque); break;
    case QUE::albumfallido: texto = compone(_("No se pudo escribir el álbum: %s: %s"), archivo, porque); break;
    // TRANSLATORS: the backup, one of its entries, and why it is left out.
    case QUE::copiaenlace: texto = compone(_("No se copia de %s: %s: es un enlace"), archivo, entrada); break;
    case QUE::copiaespecial:
        texto = compone(_("No se copia de %s: %s: no es un archivo ni una carpeta"), archivo, entrada);
        break;
    case QUE::copiafuera: texto = compone(_("No se copia de %s: %s: sale de su perfil"), archivo, entrada); break;
    case QUE::copiagrande: texto = compone(_("No se copia de %s: %s: demasiado grande"), archivo, entrada); break;
    case QUE::copialarga: texto = compone(_("No se copia de %s: %s: ruta demasiado larga"), archivo, entrada); break;
    // The copy cases above spell out the cause in their format; here it varies, so razon supplies
    // it.
    case QUE::copiaentrada: texto = compone(_("No se copia de %s: %s: %s"), archivo, entrada, porque); break;
    case QUE::copiailegible: texto = compone(_("No se pudo leer la copia %s: %s"), archivo, porque); break;
    }
    return texto + "\n";
}

const PALABRASALBUM& CATALOGO::album()
{
    // Built at the first call, once even if threads race for it, and kept until the program ends,
    // so callers may hold the reference.
    static const PALABRAS palabras;
    return palabras;
}
