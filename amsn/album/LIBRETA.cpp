#include "amsn/album/LIBRETA.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "util/DIRECTORIOS.h"
#include "util/textos.h"

namespace {

// U+FFFD. In a field of the book and in what a name's cleaning holds it is
// the one byte 0xFF, which UTF-8 never has: a book of bytes that are not UTF-8
// would otherwise take thrice its size there.
constexpr std::string_view sustituto = "\xEF\xBF\xBD";
constexpr char marca = '\xFF';

bool espacio(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char letra(char c)
{
    return static_cast<char>(c | 0x20); // either case
}

// [b], [i], [u], [s], and their closings.
bool sencillo(char c)
{
    const char l = letra(c);
    return l == 'b' || l == 'i' || l == 'u' || l == 's';
}

// [c=…] and [a=…], and the closings [/c] and [/a] too.
bool color(char c)
{
    const char l = letra(c);
    return l == 'c' || l == 'a';
}

// The bytes of [b], [/c] and the like. Any other is taken only inside a [c=…]
// or [a=…] that begins before it: with none open, it and all before it stay.
bool decodigo(char c)
{
    return c == '[' || c == '/' || sencillo(c) || color(c);
}

// What shows nothing or turns the text's direction: the soft hyphen, U+200B to
// U+200F, the embeddings and overrides U+202A to U+202E, U+2060 to U+2064, the
// isolates U+2066 to U+2069, the byte order mark, the C1 controls and DEL. A
// name holding U+202E shows its address backwards beside it.
bool invisible(std::string_view caracter)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(caracter[i]); };
    switch (caracter.size()) {
    case 1:
        return b(0) == 0x7F;
    case 2:
        return b(0) == 0xC2 && (b(1) <= 0x9F || b(1) == 0xAD);
    case 3:
        if (b(0) == 0xEF)
            return b(1) == 0xBB && b(2) == 0xBF;
        if (b(0) == 0xE2 && b(1) == 0x80)
            return (b(2) >= 0x8B && b(2) <= 0x8F) || (b(2) >= 0xAA && b(2) <= 0xAE);
        if (b(0) == 0xE2 && b(1) == 0x81)
            return (b(2) >= 0xA0 && b(2) <= 0xA4) || (b(2) >= 0xA6 && b(2) <= 0xA9);
        return false;
    default:
        return false;
    }
}

// A name's cleaning, its text given in pieces, in one run over it. The
// characters no one sees go first, so that none hides a code. Every
// formatting code goes until none is left, as pass after pass over the text
// would take them: each pass takes, from left to right, each code it finds,
// and taking one out may join what was around it into another ("[[b]b]").
// What no code can reach any more goes on to the name at once, and once the
// name is whole the rest of the text is not looked at.
//
// A code ends at the first ']' after its '[': so a pass looks, for each ']',
// at the text since the ']' before it, and takes the longest code ending
// there. A ']' whose code no pass took stays, and all before it. A ']' whose
// code the pass p took leaves before it a remainder that the pass p + 1 joins
// to the text of the next ']': the remainders of one pass go together, and the
// ones still waiting were left by passes each later than the one above it.
class LIMPIADOR {
public:
    // Room for `largo` bytes of what is left at once: a long text does not
    // leave the copies of its growing behind.
    explicit LIMPIADOR(size_t largo) { pila.reserve(largo); }
    // `compacto`: a 0xFF in it is U+FFFD, as the book's fields keep it.
    void anade(std::string_view trozo, bool compacto = false);
    // The name is whole: more text would not change it.
    bool lleno() const { return completo; }
    std::string termina();

private:
    size_t filtra(std::string_view texto, bool ultimo, bool compacto);
    void entra(char c);
    void entrasuelto(char c);
    void cierra();
    size_t codigo(size_t desde) const;
    void fija();
    void publica(bool ultimo);

    std::string cortado; // the last piece's bytes of a character it may cut
    // What is left of the text, from its first byte not yet in the name; U+FFFD
    // there is `marca`, and a 0xF8 or 0xFF that is no character's is 0xF8 and itself.
    std::string pila;
    size_t fijo = 0;  // the bytes before it no code can take
    size_t tramo = 0; // where the text after the last ']' begins
    struct RESTO {
        size_t desde;  // its first byte; it ends where the next one begins
        size_t pasada; // the pass that took the code after it
    };
    std::vector<RESTO> restos;     // bottom first, their passes going down
    std::vector<size_t> aperturas; // where each [c=, [a=, [/c=, [/a= past fijo begins
    std::string nombre;
    size_t caracteres = 0;
    bool hueco = false, completo = false;
};

void LIMPIADOR::anade(std::string_view trozo, bool compacto)
{
    if (!cortado.empty()) {
        // The character the last piece cut, with what this one brings of it.
        std::string junto = cortado;
        junto.append(trozo.substr(0, 3));
        const size_t hecho = filtra(junto, false, compacto);
        if (hecho < cortado.size()) { // this piece is shorter still
            cortado = junto.substr(hecho);
            return;
        }
        trozo.remove_prefix(hecho - cortado.size());
        cortado.clear();
    }
    cortado = trozo.substr(filtra(trozo, false, compacto));
}

std::string LIMPIADOR::termina()
{
    filtra(cortado, true, false);
    fijo = pila.size();
    publica(true);
    return std::move(nombre);
}

// The text on, without the characters no one sees; up to a character its end
// may cut, unless it is the last, and how far that is.
size_t LIMPIADOR::filtra(std::string_view texto, bool ultimo, bool compacto)
{
    const size_t fin = texto.size() - (ultimo ? 0 : largocortado(texto));
    size_t i = 0;
    while (i < fin && !completo) {
        const size_t largo = static_cast<unsigned char>(texto[i]) < 0x80 ? 1 : largocaracter(texto, i);
        const std::string_view caracter = texto.substr(i, std::max<size_t>(largo, 1));
        i += caracter.size();
        if (caracter == sustituto || (compacto && caracter[0] == marca))
            entra(marca);
        else if (largo == 0) // a byte of no character goes as it is
            entrasuelto(caracter[0]);
        else if (!invisible(caracter))
            for (const char c : caracter)
                entra(c);
    }
    return completo ? texto.size() : fin;
}

void LIMPIADOR::entra(char c)
{
    if (completo)
        return;
    pila += c;
    if (c == ']')
        return cierra();
    const size_t n = pila.size();
    if (c == '=') {
        if (n >= fijo + 3 && pila[n - 3] == '[' && color(pila[n - 2]))
            aperturas.push_back(n - 3);
        else if (n >= fijo + 4 && pila[n - 4] == '[' && pila[n - 3] == '/' && color(pila[n - 2]))
            aperturas.push_back(n - 4);
    }
    if (aperturas.empty() && !decodigo(c))
        fija();
}

void LIMPIADOR::entrasuelto(char c)
{
    if (c != '\xF8' && c != marca)
        return entra(c);
    if (completo)
        return;
    pila += '\xF8';
    pila += c;
    if (aperturas.empty())
        fija();
}

// The ']' just come: its code in the first pass is in the text since the last
// ']'; when there is none, the pass after the top remainder's joins that to it,
// and so on down.
void LIMPIADOR::cierra()
{
    size_t desde = tramo, pasada = 1, quedan = restos.size();
    for (;;) {
        const size_t inicio = codigo(desde);
        if (inicio != std::string::npos) {
            pila.resize(inicio);
            while (!aperturas.empty() && aperturas.back() >= inicio)
                aperturas.pop_back();
            restos.resize(quedan);
            if (restos.empty() || restos.back().pasada != pasada)
                restos.push_back({desde, pasada});
            tramo = pila.size();
            return;
        }
        if (quedan == 0)
            return fija();
        --quedan;
        desde = restos[quedan].desde;
        pasada = restos[quedan].pasada + 1;
    }
}

// Where the longest code that ends at the last ']' and begins at `desde` or
// after it begins; npos when there is none. It holds no other ']'.
size_t LIMPIADOR::codigo(size_t desde) const
{
    size_t primera = aperturas.size();
    while (primera > 0 && aperturas[primera - 1] >= desde)
        --primera;
    if (primera < aperturas.size())
        return aperturas[primera];
    const size_t n = pila.size();
    if (n - desde >= 3 && pila[n - 3] == '[' && sencillo(pila[n - 2]))
        return n - 3;
    if (n - desde >= 4 && pila[n - 4] == '[' && pila[n - 3] == '/' && (sencillo(pila[n - 2]) || color(pila[n - 2])))
        return n - 4;
    return std::string::npos;
}

// Nothing left of the text so far can be taken any more.
void LIMPIADOR::fija()
{
    fijo = pila.size();
    restos.clear();
    aperturas.clear();
    publica(false);
    tramo = fijo;
}

// The bytes no code can take, to the name: white space runs as one space,
// none at either end, at most largonombre characters. Unless they are the
// last, a character they may cut waits.
void LIMPIADOR::publica(bool ultimo)
{
    const std::string_view fijado(pila.data(), fijo);
    const std::string_view listo = fijado.substr(0, fijo - (ultimo ? 0 : largocortado(fijado)));
    size_t i = 0;
    while (i < listo.size() && !completo) {
        if (espacio(listo[i])) {
            hueco = !nombre.empty();
            ++i;
        } else if (hueco) {
            // A space is kept only with a character after it.
            if (caracteres + 1 >= LIBRETA::largonombre) {
                completo = true;
            } else {
                nombre += ' ';
                ++caracteres;
                hueco = false;
            }
        } else {
            if (listo[i] == marca) {
                nombre += sustituto;
                ++i;
            } else if (listo[i] == '\xF8') {
                nombre += listo[i + 1];
                i += 2;
            } else {
                const size_t largo = std::max<size_t>(largocaracter(listo, i), 1);
                nombre.append(listo.substr(i, largo));
                i += largo;
            }
            completo = ++caracteres >= LIBRETA::largonombre;
        }
    }
    pila.erase(0, i);
    fijo -= i;
}

// The fields of a contact to its name, as nombrede says; `compactos` when
// they are kept as the book's fields are.
std::string nombredecampos(std::string_view nick, std::string_view customnick, std::string_view direccion,
                           bool compactos)
{
    LIMPIADOR propio(customnick.size() + nick.size());
    for (size_t i = 0; i < customnick.size() && !propio.lleno();) {
        if (customnick.substr(i, 5) == "$nick") {
            propio.anade(nick, compactos);
            i += 5;
        } else if (customnick.substr(i, 11) == "$user_login") {
            propio.anade(direccion);
            i += 11;
        } else if (customnick.substr(i, 4) == "$psm") {
            i += 4;
        } else {
            const size_t siguiente = std::min(customnick.find('$', i + 1), customnick.size());
            propio.anade(customnick.substr(i, siguiente - i), compactos);
            i = siguiente;
        }
    }
    std::string nombre = propio.termina();
    if (!nombre.empty())
        return nombre;
    LIMPIADOR suyo(nick.size());
    suyo.anade(nick, compactos);
    return suyo.termina();
}

// What the parser keeps of the contact it is in.
struct LECTURA {
    std::unordered_map<std::string, std::string>* nombres;
    int profundidad = 0;
    int contacto = 0; // the depth of the contact element it is in, 0 when none
    std::string direccion{}, nick{}, customnick{};
    std::string* campo = nullptr; // the field whose text comes
    bool avance = false;          // a handler was called
};

void XMLCALL empieza(void* datos, const XML_Char* nombre, const XML_Char** atributos)
{
    LECTURA& lectura = *static_cast<LECTURA*>(datos);
    lectura.avance = true;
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

void XMLCALL acaba(void* datos, const XML_Char*)
{
    LECTURA& lectura = *static_cast<LECTURA*>(datos);
    lectura.avance = true;
    if (lectura.profundidad == lectura.contacto + 1)
        lectura.campo = nullptr;
    if (lectura.profundidad == lectura.contacto) {
        lectura.contacto = 0;
        // The first contact of an address holds its names.
        std::string nombre = nombredecampos(lectura.nick, lectura.customnick, lectura.direccion, true);
        lectura.nombres->try_emplace(std::move(lectura.direccion), std::move(nombre));
        // Its fields may be large: the next contact does not keep their room.
        lectura.nick = {};
        lectura.customnick = {};
    }
    --lectura.profundidad;
}

void XMLCALL texto(void* datos, const XML_Char* trozo, int largo)
{
    LECTURA& lectura = *static_cast<LECTURA*>(datos);
    lectura.avance = true;
    if (!lectura.campo || lectura.profundidad != lectura.contacto + 1)
        return;
    std::string_view resto(trozo, static_cast<size_t>(largo));
    for (size_t i; (i = resto.find(sustituto)) != std::string_view::npos; resto.remove_prefix(i + sustituto.size())) {
        lectura.campo->append(resto.substr(0, i));
        *lectura.campo += marca;
    }
    lectura.campo->append(resto);
}

// Whatever else the parser went past: comments, declarations, white space
// outside the elements.
void XMLCALL pasa(void* datos, const XML_Char*, int)
{
    static_cast<LECTURA*>(datos)->avance = true;
}

// The book on its way to the parser, in pieces as they come: UTF-8 mended, a
// byte order mark and aMSN's declaration left out, the control characters XML
// forbids taken out, each piece written into the parser's own buffer. Of the
// book no more is held than a piece, and what the parser waits on.
class LECTOR {
public:
    // `pieza`: the bytes the parser is given at a time, unless it waits.
    LECTOR(std::unordered_map<std::string, std::string>& nombres, size_t pieza);
    LECTOR(const LECTOR&) = delete; // the parser holds its address
    LECTOR& operator=(const LECTOR&) = delete;
    void anade(std::string_view bytes);
    // Why the book is not XML, the parser's code and line; none when it is.
    std::optional<SUCESO> termina();

private:
    void mendado(std::string_view texto, bool ultimo);
    void alparser(std::string_view texto, bool ultimo);
    void entrega(bool ultimo);
    void falla();

    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser;
    LECTURA lectura;
    std::string cortado;       // the last piece's bytes of a character it may cut
    std::string junto, bueno;  // for each piece, with the room of the last one
    enum class COMIENZO { inicio, declaracion, cuerpo } comienzo = COMIENZO::inicio;
    std::string principio;     // the first bytes, until what begins the book is known
    bool interrogacion = false; // the declaration's text so far ends in '?'
    const size_t pieza;
    size_t siguiente;           // what the parser is given next
    char* destino = nullptr;    // the parser's buffer for it, once asked for
    size_t escritos = 0;        // in it
    std::optional<SUCESO> fallo;
};

LECTOR::LECTOR(std::unordered_map<std::string, std::string>& nombres, size_t pieza)
    : parser(XML_ParserCreate("UTF-8"), XML_ParserFree), lectura{&nombres}, pieza(pieza), siguiente(pieza)
{
    if (!parser) {
        fallo = SUCESO{SUCESO::QUE::sinnombres, {}, ENOMEM};
        return;
    }
    XML_SetUserData(parser.get(), &lectura);
    XML_SetElementHandler(parser.get(), empieza, acaba);
    XML_SetCharacterDataHandler(parser.get(), texto);
    XML_SetDefaultHandlerExpand(parser.get(), pasa);
}

void LECTOR::anade(std::string_view bytes)
{
    if (fallo)
        return;
    junto.assign(cortado).append(bytes);
    const size_t corte = junto.size() - largocortado(junto);
    bueno.clear();
    anadereparado(bueno, std::string_view(junto).substr(0, corte));
    cortado.assign(junto, corte);
    mendado(bueno, false);
}

std::optional<SUCESO> LECTOR::termina()
{
    if (!fallo) {
        bueno.clear();
        anadereparado(bueno, cortado);
        mendado(bueno, true);
    }
    return fallo;
}

// The book's text mended, in order.
void LECTOR::mendado(std::string_view texto, bool ultimo)
{
    if (comienzo == COMIENZO::inicio) {
        // A byte order mark and "<?xml" after it are known by the first 8 bytes.
        principio.append(texto);
        if (principio.size() < 8 && !ultimo)
            return;
        const std::string inicio = std::move(principio);
        principio.clear();
        std::string_view resto = inicio;
        if (resto.starts_with("\xEF\xBB\xBF"))
            resto.remove_prefix(3);
        comienzo = resto.starts_with("<?xml") ? COMIENZO::declaracion : COMIENZO::cuerpo;
        return mendado(resto, ultimo);
    }
    if (comienzo == COMIENZO::declaracion) {
        // Whatever the declaration says, the parser is told UTF-8.
        size_t fin = std::string_view::npos;
        if (interrogacion && texto.starts_with('>'))
            fin = 1;
        else if ((fin = texto.find("?>")) != std::string_view::npos)
            fin += 2;
        if (fin == std::string_view::npos) {
            if (!texto.empty())
                interrogacion = texto.back() == '?';
            return alparser({}, ultimo);
        }
        texto.remove_prefix(fin);
        comienzo = COMIENZO::cuerpo;
    }
    alparser(texto, ultimo);
}

void LECTOR::alparser(std::string_view texto, bool ultimo)
{
    for (size_t i = 0; i < texto.size() && !fallo;) {
        if (!destino && !(destino = static_cast<char*>(XML_GetBuffer(parser.get(), static_cast<int>(siguiente)))))
            return falla();
        for (; i < texto.size() && escritos < siguiente; ++i) {
            const auto c = static_cast<unsigned char>(texto[i]);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                continue;
            // U+FFFE and U+FFFF are no characters to XML either.
            if (c == 0xEF && (texto.substr(i, 3) == "\xEF\xBF\xBE" || texto.substr(i, 3) == "\xEF\xBF\xBF")) {
                i += 2;
                continue;
            }
            destino[escritos++] = texto[i];
        }
        if (escritos == siguiente)
            entrega(false);
    }
    if (ultimo && !fallo)
        entrega(true);
}

// What is written, to the parser. One token longer than a piece makes it wait
// and read the token again from its start with every piece: while it waits,
// each piece is twice the last, up to 256 of the first, so that it reads the
// token a few times, not once for each piece of it, and holds little more.
void LECTOR::entrega(bool ultimo)
{
    lectura.avance = false;
    const bool bien = destino ? XML_ParseBuffer(parser.get(), static_cast<int>(escritos), ultimo) == XML_STATUS_OK
                              : XML_Parse(parser.get(), "", 0, ultimo) == XML_STATUS_OK;
    destino = nullptr;
    escritos = 0;
    if (!bien)
        return falla();
    siguiente = lectura.avance ? pieza : std::min(siguiente * 2, pieza << 8);
}

void LECTOR::falla()
{
    fallo = SUCESO{SUCESO::QUE::sinnombres, {}, 0, static_cast<int>(XML_GetErrorCode(parser.get())),
                   static_cast<long>(XML_GetCurrentLineNumber(parser.get()))};
}

} // namespace

std::string LIBRETA::limpia(const std::string& texto)
{
    LIMPIADOR limpiador(texto.size());
    limpiador.anade(texto);
    return limpiador.termina();
}

std::string LIBRETA::nombrede(const std::string& nick, const std::string& customnick, const std::string& direccion)
{
    return nombredecampos(nick, customnick, direccion, false);
}

LIBRETA LIBRETA::analiza(const std::string& bytes, std::optional<SUCESO>& fallo, size_t alavez)
{
    LIBRETA libreta;
    {
        const size_t pieza = std::clamp<size_t>(alavez, 1, trozo);
        LECTOR lector(libreta.nombres, pieza);
        for (size_t i = 0; i < bytes.size(); i += pieza)
            lector.anade(std::string_view(bytes).substr(i, pieza));
        fallo = lector.termina();
    }
    if (fallo)
        libreta.nombres.clear();
    return libreta;
}

LIBRETA LIBRETA::lee(const std::string& carpetacuenta, std::optional<SUCESO>& fallo)
{
    const std::string ruta = carpetacuenta + (carpetacuenta.ends_with('/') ? "" : "/") + archivo;
    LIBRETA libreta;
    fallo.reset();
    {
        LECTOR lector(libreta.nombres, trozo);
        // A parser that stopped takes no more, but the rest is read: a file
        // that cannot be read whole says so first.
        const int leido = leepequeno(ruta, mayor, [&](std::string_view trozo) { lector.anade(trozo); });
        if (leido == ENOENT)
            return {};
        fallo = leido != 0 ? SUCESO{SUCESO::QUE::sinnombres, {}, leido} : lector.termina();
    }
    if (fallo) {
        libreta.nombres.clear();
        fallo->archivo = ruta;
    }
    return libreta;
}

const std::string& LIBRETA::nombre(const std::string& direccion) const
{
    static const std::string ninguno;
    const auto hallado = nombres.find(direccion);
    return hallado == nombres.end() ? ninguno : hallado->second;
}
