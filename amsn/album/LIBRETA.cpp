#include "amsn/album/LIBRETA.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "util/DIRECTORIOS.h"
#include "util/textos.h"

namespace {

// The book as the parser can take it.
std::string sanea(const std::string& bytes)
{
    std::string texto = utf8reparado(bytes);
    if (texto.starts_with("\xEF\xBB\xBF"))
        texto.erase(0, 3);
    // Whatever the declaration says, the parser is told UTF-8.
    if (texto.starts_with("<?xml")) {
        const size_t fin = texto.find("?>");
        texto.erase(0, fin == std::string::npos ? texto.size() : fin + 2);
    }
    std::string limpio;
    limpio.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        const auto c = static_cast<unsigned char>(texto[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            continue;
        // U+FFFE and U+FFFF are no characters to XML either.
        if (texto.compare(i, 3, "\xEF\xBF\xBE") == 0 || texto.compare(i, 3, "\xEF\xBF\xBF") == 0) {
            i += 2;
            continue;
        }
        limpio += texto[i];
    }
    return limpio;
}

// What the parser keeps of the contact it is in.
struct LECTURA {
    std::unordered_map<std::string, std::string>* nombres;
    int profundidad = 0;
    int contacto = 0; // the depth of the contact element it is in, 0 when none
    std::string direccion{}, nick{}, customnick{};
    std::string* campo = nullptr; // the field whose text comes
};

void XMLCALL empieza(void* datos, const XML_Char* nombre, const XML_Char** atributos)
{
    LECTURA& lectura = *static_cast<LECTURA*>(datos);
    ++lectura.profundidad;
    const std::string etiqueta = nombre;
    if (lectura.contacto == 0 && etiqueta == "contact") {
        lectura.contacto = lectura.profundidad;
        lectura.direccion.clear();
        lectura.nick.clear();
        lectura.customnick.clear();
        for (const XML_Char** a = atributos; a[0]; a += 2)
            if (std::string(a[0]) == "name")
                lectura.direccion = a[1];
    } else if (lectura.contacto != 0 && lectura.profundidad == lectura.contacto + 1) {
        lectura.campo = etiqueta == "nick" ? &lectura.nick : etiqueta == "customnick" ? &lectura.customnick : nullptr;
    }
}

void XMLCALL termina(void* datos, const XML_Char*)
{
    LECTURA& lectura = *static_cast<LECTURA*>(datos);
    if (lectura.profundidad == lectura.contacto + 1)
        lectura.campo = nullptr;
    if (lectura.profundidad == lectura.contacto) {
        lectura.contacto = 0;
        // The first contact of an address holds its names.
        lectura.nombres->try_emplace(lectura.direccion,
                                     LIBRETA::nombrede(lectura.nick, lectura.customnick, lectura.direccion));
    }
    --lectura.profundidad;
}

void XMLCALL texto(void* datos, const XML_Char* trozo, int largo)
{
    LECTURA& lectura = *static_cast<LECTURA*>(datos);
    if (lectura.campo && lectura.profundidad == lectura.contacto + 1)
        lectura.campo->append(trozo, static_cast<size_t>(largo));
}

bool espacio(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The length of the formatting code at texto[i], 0 when none starts there:
// [b], [i], [u], [s], [c=…], [a=…], and their closings, [/c] and [/a] too.
size_t codigo(const std::string& texto, size_t i)
{
    if (texto[i] != '[')
        return 0;
    const bool cierre = i + 1 < texto.size() && texto[i + 1] == '/';
    const size_t j = i + 1 + (cierre ? 1 : 0);
    if (j + 1 >= texto.size())
        return 0;
    const char letra = static_cast<char>(texto[j] | 0x20); // either case
    const bool color = letra == 'c' || letra == 'a';
    if (texto[j + 1] == ']' && (letra == 'b' || letra == 'i' || letra == 'u' || letra == 's' || (cierre && color)))
        return j + 2 - i;
    if (color && texto[j + 1] == '=') {
        const size_t fin = texto.find(']', j + 2);
        if (fin != std::string::npos)
            return fin + 1 - i;
    }
    return 0;
}

} // namespace

std::string LIBRETA::limpia(const std::string& texto)
{
    // Taking a code out may join what was around it into another ("[[b]b]"):
    // they go until none is left.
    std::string sincodigos = texto, antes;
    while (sincodigos != antes) {
        antes = std::move(sincodigos);
        sincodigos.clear();
        for (size_t i = 0; i < antes.size();) {
            if (const size_t largo = codigo(antes, i))
                i += largo;
            else
                sincodigos += antes[i++];
        }
    }
    std::string limpio;
    bool hueco = false;
    size_t caracteres = 0;
    for (size_t i = 0; i < sincodigos.size() && caracteres < largonombre;) {
        if (espacio(sincodigos[i])) {
            hueco = !limpio.empty();
            ++i;
        } else if (hueco) {
            // A space is kept only with a character after it.
            if (caracteres + 1 >= largonombre)
                break;
            limpio += ' ';
            ++caracteres;
            hueco = false;
        } else {
            const size_t largo = std::max<size_t>(largocaracter(sincodigos, i), 1);
            limpio.append(sincodigos, i, largo);
            i += largo;
            ++caracteres;
        }
    }
    return limpio;
}

std::string LIBRETA::nombrede(const std::string& nick, const std::string& customnick, const std::string& direccion)
{
    std::string propio;
    for (size_t i = 0; i < customnick.size();) {
        if (customnick.compare(i, 5, "$nick") == 0) {
            propio += nick;
            i += 5;
        } else if (customnick.compare(i, 11, "$user_login") == 0) {
            propio += direccion;
            i += 11;
        } else if (customnick.compare(i, 4, "$psm") == 0) {
            i += 4;
        } else {
            propio += customnick[i++];
        }
    }
    std::string nombre = limpia(propio);
    return nombre.empty() ? limpia(nick) : nombre;
}

LIBRETA LIBRETA::analiza(const std::string& bytes, std::string& error)
{
    LIBRETA libreta;
    const std::string xml = sanea(bytes);
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) {
        error = motivo(ENOMEM);
        return libreta;
    }
    LECTURA lectura{&libreta.nombres};
    XML_SetUserData(parser.get(), &lectura);
    XML_SetElementHandler(parser.get(), empieza, termina);
    XML_SetCharacterDataHandler(parser.get(), texto);
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + ", línea " +
                std::to_string(XML_GetCurrentLineNumber(parser.get()));
        libreta.nombres.clear();
    }
    return libreta;
}

LIBRETA LIBRETA::lee(const std::string& carpetacuenta, std::string& aviso)
{
    const std::string ruta = carpetacuenta + (carpetacuenta.ends_with('/') ? "" : "/") + archivo;
    std::string bytes;
    const int leido = leepequeno(ruta, mayor, bytes);
    if (leido == ENOENT)
        return {};
    std::string error = leido != 0 ? motivopequeno(leido) : "";
    LIBRETA libreta;
    if (error.empty())
        libreta = analiza(bytes, error);
    if (!error.empty())
        aviso = "No se pudieron leer los nombres de " + ruta + ": " + error + "\n";
    return libreta;
}

const std::string& LIBRETA::nombre(const std::string& direccion) const
{
    static const std::string ninguno;
    const auto hallado = nombres.find(direccion);
    return hallado == nombres.end() ? ninguno : hallado->second;
}
