/*
 * Grows the page as strings of finished markup. Both ways of adding go through escribeseccion,
 * which picks the pictures not shown yet, writes their section and, for a contact, its index entry
 * and initial. The sets and counters are shared by all sections, so the order of the calls decides
 * which section shows a repeated file and which number a contact gets. termina changes none of
 * this: it joins the head, the index when contacts are many, and the gathered strings.
 */
#include "amsn/album/PAGINAALBUM.h"


#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "util/textos.h"

namespace {

// The parts must not be views into destino, whose text may move as it grows.
void junta(std::string& destino, std::initializer_list<std::string_view> partes)
{
    for (const std::string_view parte : partes)
        destino += parte;
}

// A file under the save root, as a link from a page in the save root.
std::string enlace(std::string_view titular, size_t raiz)
{
    // raiz is the length of the root to skip. Each part is encoded apart and the '/' put back
    // here, so it stays a separator: with the root /a/ (3), /a/b/c.png is taken as b, then c.png.
    // At the last part barra is npos, and substr stops at the end.
    std::string relativo;
    relativo.reserve(titular.size() * 2);
    for (size_t desde = raiz;;) {
        const size_t barra = titular.find('/', desde);
        ALBUM::codifica(titular.substr(desde, barra - desde), relativo);
        if (barra == std::string_view::npos)
            return relativo;
        relativo += '/';
        desde = barra + 1;
    }
}

const char cabecera[] = R"(<!DOCTYPE html>
<html lang=")";

const char cabecera2[] = R"(">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="script-src 'none'; object-src 'none'">
<style>
body { font-family: sans-serif; margin: 1em auto; max-width: 60em; padding: 0 1em; color: #222; background: #fafafa; }
h1 { font-size: 1.4em; overflow-wrap: anywhere; }
section { display: flex; flex-wrap: wrap; gap: 0.8em; margin: 1.5em 0; padding-top: 0.5em; border-top: 1px solid #ddd; }
section h2, section p { flex-basis: 100%; margin: 0; }
h2 { font-size: 1.1em; overflow-wrap: anywhere; }
figure { margin: 0; width: 96px; text-align: center; }
figure a { display: flex; width: 96px; height: 96px; align-items: center; justify-content: center; }
figure img { max-width: 96px; max-height: 96px; width: auto; height: auto; }
nav ol { columns: 20em; column-gap: 2em; padding-left: 0; list-style-position: inside; }
nav li { break-inside: avoid; overflow-wrap: anywhere; }
.iniciales { font-size: 1.2em; word-spacing: 0.4em; }
figcaption { font-size: 0.8em; color: #555; }
</style>
)";

} // namespace

// Only a pointer to palabras is held, so it must outlive the page.
PAGINAALBUM::PAGINAALBUM(std::string raiz, const PALABRASALBUM& palabras) : raiz(std::move(raiz)), palabras(&palabras)
{
}

void PAGINAALBUM::anade(const RESCATE& seccion)
{
    escribeseccion(seccion, secciones);
}

void PAGINAALBUM::antepone(const RESCATE& seccion)
{
    // Written apart because escribeseccion only appends; of several calls, the last one's section
    // comes first.
    std::string antes;
    escribeseccion(seccion, antes);
    primeras.insert(0, antes);
}

void PAGINAALBUM::escribeseccion(const RESCATE& contacto, std::string& destino)
{
    // mostrados keeps views, not copies: the characters of each titular must stay in place as long
    // as sections are added.
    std::vector<const COPIAHECHA*> suyas;
    for (const COPIAHECHA& imagen : contacto.imagenes)
        if (!imagen.titular.empty() && mostrados.insert(imagen.titular).second)
            suyas.push_back(&imagen);
    // With nothing left to show, a contact takes no number and no index entry.
    if (suyas.empty())
        return;
    // Newest first; pictures of equal date keep the order they came in.
    std::stable_sort(suyas.begin(), suyas.end(),
                     [](const COPIAHECHA* a, const COPIAHECHA* b) { return a->fecha > b->fecha; });
    const std::string direccion = ALBUM::escapa(contacto.contacto);
    const std::string encabezado =
        contacto.nombre.empty() ? direccion : ALBUM::escapa(contacto.nombre) + " — " + direccion;
    const std::string cuantassuyas = ALBUM::escapa(palabras->imagenes(suyas.size()));
    // A contact's section is known by its place among them, never by its address.
    const std::string id = std::to_string(contactos);
    if (contacto.propio)
        junta(destino, {"<section>"});
    else
        junta(destino, {"<section id=\"c", id, "\">"});
    junta(destino, {"\n<h2>", encabezado, "</h2>\n<p>", cuantassuyas, "</p>\n"});
    if (!contacto.propio) {
        // Gathered for each contact shown, though it may go unused: whether they are enough for an
        // index is known only in termina.
        junta(indice, {"<li><a href=\"#c", id, "\">", encabezado, "</a> (", cuantassuyas, ")</li>\n"});
        // At least one byte is taken, even if largocaracter gives 0. A letter links to the first
        // contact added with it; a and A count apart.
        const std::string inicial =
            contacto.contacto.substr(0, std::max<size_t>(largocaracter(contacto.contacto, 0), 1));
        if (!contacto.contacto.empty() && iniciales.insert(inicial).second)
            junta(letras, {letras.empty() ? "" : " ", "<a href=\"#c", id, "\">", ALBUM::escapa(inicial), "</a>"});
    }
    for (const COPIAHECHA* imagen : suyas) {
        const std::string dia = ALBUM::escapa(palabras->dia(imagen->fecha)), destinoimagen = enlace(imagen->titular, raiz.size());
        // The attributes give the browser the picture's shape before it loads; the stylesheet sets
        // the size, so 200 by 100 shows as 96 by 48.
        const MEDIDAS medidas = imagen->medidas.conocidas() ? imagen->medidas : MEDIDAS{96, 96};
        const std::string ancho = std::to_string(medidas.ancho), alto = std::to_string(medidas.alto);
        junta(destino, {"<figure><a href=\"", destinoimagen, "\"><img src=\"", destinoimagen, "\" width=\"", ancho,
                        "\" height=\"", alto, "\" loading=\"lazy\" alt=\"", direccion, " ", dia,
                        "\"></a><figcaption>", dia, "</figcaption></figure>\n"});
    }
    destino += "</section>\n";
    // The owner's pictures count as images but not as a contact, so the ids run c0, c1, c2 without
    // gaps.
    contactos += !contacto.propio;
    imagenes += suyas.size();
}

std::string PAGINAALBUM::termina(const std::string& cuenta, time_t hoy) const
{
    if (imagenes == 0)
        return {};
    // Among many, a contact is reached from a list at the top, by its initial or by name.
    const std::string contenido = contactos > ALBUM::contactosindice
                                      ? "<nav>\n<p class=\"iniciales\">" + letras + "</p>\n<ol>\n" + indice +
                                            "</ol>\n</nav>\n"
                                      : std::string();
    const std::string titulo = ALBUM::escapa(palabras->titulo(cuenta)), lengua = ALBUM::escapa(palabras->lengua());
    const std::string exportado = ALBUM::escapa(palabras->exportado(palabras->dia(hoy), contactos, imagenes));
    // These are views, so each joined or escaped text needs a named string that lives until junta
    // has copied it.
    const std::initializer_list<std::string_view> partes = {
        cabecera, lengua, cabecera2, "<title>", titulo, "</title>\n</head>\n<body>\n<h1>", titulo, "</h1>\n<p>",
        exportado, "</p>\n", contenido, primeras, secciones, "</body>\n</html>\n"};
    // Megabytes for thousands of pictures: copied once, not again at each growth.
    size_t largo = 0;
    for (const std::string_view parte : partes)
        largo += parte.size();
    std::string pagina;
    pagina.reserve(largo);
    junta(pagina, partes);
    return pagina;
}
