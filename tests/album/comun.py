"""What the album's tests share: a fixture home whose contacts have crafted
addresses (markup, quotes, '#', '?', '%', spaces, '/', bytes that are not
UTF-8) and real PNG pictures, the export that writes its album, what the
page should show of it, and the page read back as a tree of elements.

Every picture has a size of its own, so its bytes (and, in a browser, its
natural size) tell which one a link leads to; the one exception is the
picture the cache holds twice.
"""

import argparse
import calendar
import collections
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

def argumentos(doc, *otras):
    """A test script's own options (--program, and the others named, each
    taking a value) and what is left for unittest."""
    opciones = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    opciones.add_argument("--program", required=True)
    for otra in otras:
        opciones.add_argument(otra)
    propias, resto = opciones.parse_known_args()
    return propias, [sys.argv[0]] + resto


AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "e2e"))
sys.path.insert(0, os.path.join(AQUI, "..", "..", "tools"))
import casas  # noqa: E402
from make_sample_home import (PNG_SIGNATURE, _png_chunk,  # noqa: E402
                              account_folder_name, gif, prepare_amsn_dir,
                              write_abook, write_cache, write_profiles)

# Fourteen hours east of UTC, with no daylight saving: every arrival below is
# at 11:00 UTC, so its day here is the next one, and a page dated in UTC shows.
ZONA = "RTR-14"


def dia(ano, mes, d):
    return calendar.timegm((ano, mes, d, 11, 0, 0))


# previa: (name, modification time) of a file of the contact's folder that
# holds the picture before the export; falta: the cache has its .dat alone.
FOTO = collections.namedtuple("FOTO", "ancho alto llegada previa falta", defaults=(None, False))


def png(ancho, alto):
    """A valid RGB PNG: a colour of its size's own, shading left to right."""
    filas = b"".join(
        b"\0" + b"".join(bytes(((ancho * 53 + x) % 256, (alto * 97) % 256, 255 - y * 200 // alto))
                         for x in range(ancho))
        for y in range(alto))
    return (PNG_SIGNATURE
            + _png_chunk(b"IHDR", struct.pack(">IIBBBBB", ancho, alto, 8, 2, 0, 0, 0))
            + _png_chunk(b"IDAT", zlib.compress(filas, 9))
            + _png_chunk(b"IEND", b""))


def medidas(datos):
    """(width, height) a PNG's or a GIF's header gives."""
    if datos.startswith(b"GIF"):
        return struct.unpack("<HH", datos[6:10])
    return struct.unpack(">II", datos[16:24])


def imagende(foto):
    return png(foto.ancho, foto.alto)


# Each payload sets a global of its own, hecho_<name>, which nothing else does:
# the browser test looks for them.
CUENTA = os.fsdecode(b"<b>\"yo'&amp;\xff@hotmail.com")
CONTACTOS = [
    (b"<img src=x onerror=hecho_img=1>@x.com", [FOTO(120, 40, dia(2009, 3, 5)), FOTO(30, 30, dia(2010, 1, 9))]),
    (b"<script>hecho_script=1</script>@x.com", [FOTO(40, 120, dia(2008, 7, 1))]),
    (b"\"><svg onload=hecho_svg=1>'@x.com", [FOTO(64, 64, dia(2007, 2, 3))]),
    (b'" onload="hecho_alt=1" x="@x.com', [FOTO(45, 15, dia(2010, 7, 7))]),
    # Three of one day: they keep the export's order below the newer one.
    (b"a#b?c%d e@x.com", [FOTO(50, 60, dia(2009, 6, 6)), FOTO(60, 50, dia(2009, 6, 6)),
                          FOTO(200, 100, dia(2009, 6, 8)), FOTO(55, 55, dia(2009, 6, 6))]),
    (b"mal\xe0\x80y\xf0\x9f\x98@x.com", [FOTO(70, 20, dia(2010, 10, 10))]),
    (b"\xff\xed\xa0\x80\xc3\xb1and\xc3\xba@x.com", [FOTO(20, 70, dia(2011, 2, 28))]),
    # Already saved under a name of the user's, dated by that file; the cache
    # holds it twice, and a newer .dat date than the other picture's.
    (b"vieja@x.com", [FOTO(90, 90, dia(2011, 1, 1), previa=("foto vieja #1.png", dia(2006, 5, 5))),
                      FOTO(90, 90, dia(2011, 1, 1)), FOTO(100, 30, dia(2008, 8, 8))]),
    (b"falta@x.com", [FOTO(25, 75, dia(2009, 9, 9), falta=True), FOTO(75, 25, dia(2009, 1, 2))]),
    (b"nada@x.com", [FOTO(80, 80, dia(2009, 4, 4), falta=True)]),
    (b"sl/ash@x.com", [FOTO(33, 44, dia(2007, 12, 31))]),
    (b"a" * 70 + b"@x.com", [FOTO(97, 96, dia(2008, 11, 30))]),
]
# The names CUENTA's address book gives some of them: (address, nick, its
# customnick or None, the name the page shows). The nick of a#b… holds a
# control character and a byte that is not UTF-8; the first one's, markup.
NOMBRES = [
    (CONTACTOS[0][0], "<img src=x onerror=hecho_nombre=1> [b]Imagen[/B]", None,
     "<img src=x onerror=hecho_nombre=1> Imagen"),
    (b"vieja@x.com", "Vieja", "$nick [c=3]amiga[/c] $psm", "Vieja amiga"),
    (b"a#b?c%d e@x.com", b"  Ana \x01 Mar\xeda  ", "[c=3][/c]", "Ana Mar\ufffda"),
    (b"falta@x.com", "", "", None),
]


def encabezado(direccion):
    """A contact's heading: its name and address, or its address alone."""
    nombre = next((n for d, _, _, n in NOMBRES if d == direccion), None)
    return texto(direccion) if nombre is None else nombre + " \u2014 " + texto(direccion)


# An account whose only picture cannot be copied: no page, the earlier stays.
SINPAGINA = "nadie@hotmail.com"
SINPAGINA_CONTACTOS = [(b"solo@x.com", [FOTO(81, 81, dia(2009, 5, 5), falta=True)])]


# The owner's own pictures of CUENTA: (folder under the account, name, bytes,
# arrival: a display picture's by its .dat, an emoticon's by its file's date).
# Animated ones are GIF bytes under the .png name.
PROPIAS = [
    ("displaypic", "yo.png", png(96, 95), dia(2010, 5, 5)),
    ("displaypic", "roaming-1f.png", gif(94, 96, frames=2), dia(2011, 6, 6)),
    ("smileys", "risa.png", png(19, 18), dia(2008, 3, 3)),
    ("smileys", "baile.png", gif(21, 20, frames=2), dia(2009, 3, 3)),
    ("smileys/cache", "0f3a.png", png(22, 23), dia(2010, 1, 1)),
]
SECCIONES = [("Tus avatares", "displaypic", "avatares"), ("Tus emoticonos", "smileys", "emoticonos"),
             ("Emoticonos recibidos", "smileys/cache", "emoticonos recibidos")]


def esperadaspropias():
    """[(title, its folder under the save root, [FIGURA...])] of the owner's
    sections, newest first."""
    secciones = []
    for titulo, fuente, destino in SECCIONES:
        figuras = sorted((FIGURA(datos, llegada, None) for carpeta, _, datos, llegada in PROPIAS if carpeta == fuente),
                         key=lambda g: -g.fecha)
        secciones.append((titulo, os.path.join(casas.segura(CUENTA) + " (mis imágenes)", destino), figuras))
    return secciones


def carpetas(contactos):
    """{address: its folder under the save root}."""
    return casas.carpetasde([os.fsdecode(d) for d, _ in contactos])


def ruta(casa, cuenta):
    return os.path.join(casas.raizcopias(casa), casas.segura(cuenta) + ".html")


def escribe(casa):
    """The fixture home: both accounts, the earlier files in the save tree,
    and an earlier page of the account that gets none."""
    amsn = prepare_amsn_dir(casa, force=False)
    write_profiles(amsn, [CUENTA, SINPAGINA])
    for cuenta, contactos in ((CUENTA, CONTACTOS), (SINPAGINA, SINPAGINA_CONTACTOS)):
        filas = [(os.fsdecode(direccion), None if f.falta else imagende(f), f.llegada)
                 for direccion, fotos in contactos for f in fotos]
        # Named in table order, so the cache lists each contact's pictures so.
        write_cache(os.path.join(amsn, account_folder_name(cuenta), "displaypic", "cache"),
                    [fila + (casas.nombre(i),) for i, fila in enumerate(filas)], stamp=True)
    cuenta = os.path.join(amsn, account_folder_name(CUENTA))
    write_abook(cuenta, [(os.fsdecode(d), nick, propio) for d, nick, propio, _ in NOMBRES])
    for carpeta, nombre, datos, llegada in PROPIAS:
        archivo = os.path.join(cuenta, carpeta, nombre)
        os.makedirs(os.path.dirname(archivo), exist_ok=True)
        with open(archivo, "wb") as salida:
            salida.write(datos)
        if carpeta == "displaypic":
            with open(archivo[:-len(".png")] + ".dat", "wb") as dat:
                dat.write(b"%d\n%s\n" % (llegada, nombre.encode()))
        else:
            os.utime(archivo, (llegada, llegada))
    raiz = casas.raizcopias(casa)
    for direccion, fotos in CONTACTOS:
        for f in fotos:
            if f.previa:
                carpeta = os.path.join(raiz, carpetas(CONTACTOS)[os.fsdecode(direccion)])
                os.makedirs(carpeta, exist_ok=True)
                archivo = os.path.join(carpeta, f.previa[0])
                with open(archivo, "wb") as salida:
                    salida.write(imagende(f))
                os.utime(archivo, (f.previa[1], f.previa[1]))
    with open(ruta(casa, SINPAGINA), "wb") as anterior:
        anterior.write(b"<p>anterior</p>\n")


def exporta(programa, casa, zona=ZONA):
    """retratero --exportar with HOME at casa, no display, in the time zone
    zona (None: the machine's): its standard output, decoded as the file
    system's names are."""
    entorno = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": casa}
    if zona:
        entorno["TZ"] = zona
    hecho = subprocess.run([programa, "--exportar"], env=entorno, capture_output=True, timeout=60, check=False)
    return os.fsdecode(hecho.stdout)


EXPORTACION = collections.namedtuple("EXPORTACION", "carpeta casa salida dias")


def exportada(clase):
    """The fixture home in a temporary folder, removed after the test
    class's tests (or its set-up's failure), exported by clase.programa;
    dias holds the day the export began and the one it ended (the page's
    date is one of them)."""
    carpeta = tempfile.mkdtemp(prefix="retratero-album-")
    clase.addClassCleanup(shutil.rmtree, carpeta, ignore_errors=True)
    casa = os.path.join(carpeta, "casa")
    escribe(casa)
    dias = {fecha(time.time())}
    salida = exporta(clase.programa, casa)
    dias.add(fecha(time.time()))
    return EXPORTACION(carpeta, casa, salida, dias)


# A page long enough for its contents list: contacts of many initials, a
# name for some, one picture each.
MUCHOS = "muchos@hotmail.com"
INICIALES = ["Bea", "_x", "ana", "abel", "bea", "\u00f1u", "zoe"]
MUCHOS_CONTACTOS = [("%s%02d@x.com" % (INICIALES[i * len(INICIALES) // 35], i)).encode() for i in range(35)]
MUCHOS_NOMBRES = {MUCHOS_CONTACTOS[3]: "Tres", MUCHOS_CONTACTOS[20]: "Veinte <b>"}


def exportadamuchos(clase):
    """A home of one account with MUCHOS_CONTACTOS, exported by
    clase.programa; the path of its page."""
    carpeta = tempfile.mkdtemp(prefix="retratero-album-")
    clase.addClassCleanup(shutil.rmtree, carpeta, ignore_errors=True)
    casa = os.path.join(carpeta, "casa")
    amsn = prepare_amsn_dir(casa, force=False)
    write_profiles(amsn, [MUCHOS])
    cuenta = os.path.join(amsn, account_folder_name(MUCHOS))
    write_cache(os.path.join(cuenta, "displaypic", "cache"),
                [(os.fsdecode(d), png(40 + i, 30 + i), dia(2009, 1, 1 + i % 28), casas.nombre(i))
                 for i, d in enumerate(MUCHOS_CONTACTOS)], stamp=True)
    write_abook(cuenta, [(os.fsdecode(d), n, None) for d, n in MUCHOS_NOMBRES.items()])
    exporta(clase.programa, casa)
    return carpeta, ruta(casa, MUCHOS)


def fecha(instante):
    """dd/mm/aaaa in ZONA."""
    os.environ["TZ"] = ZONA
    time.tzset()
    return time.strftime("%d/%m/%Y", time.localtime(instante))


FIGURA = collections.namedtuple("FIGURA", "imagen fecha previa")


def esperado(contactos):
    """[(address, [FIGURA...])] the page should show: contacts in the index's
    order (addresses byte by byte), those with nothing to show left out; a
    contact's pictures that were copied, one per file that holds them (an
    earlier file holds every picture with its bytes), newest first by that
    file's date, ties in the export's order."""
    pagina = []
    for direccion, fotos in sorted(contactos, key=lambda c: c[0]):
        previas = {imagende(f): f.previa for f in fotos if f.previa}
        figuras, vistas = [], set()
        for i, f in enumerate(fotos):
            imagen = imagende(f)
            previa = previas.get(imagen)
            titular = previa or i
            if f.falta or titular in vistas:
                continue
            vistas.add(titular)
            figuras.append(FIGURA(imagen, previa[1] if previa else f.llegada, previa and previa[0]))
        figuras.sort(key=lambda g: -g.fecha)
        if figuras:
            pagina.append((direccion, figuras))
    return pagina


def cuantas(n, una, varias):
    return "%d %s" % (n, una if n == 1 else varias)


def texto(direccion):
    """An address as the page should show it: every maximal ill-formed
    UTF-8 subsequence as one U+FFFD, which is what Python's decoder does."""
    return direccion.decode("utf-8", "replace")


def destino(pagina, enlace):
    """The file a link of the page leads to, as bytes, read as relative to
    the page (an absolute one then leads nowhere)."""
    return os.path.dirname(os.fsencode(pagina)) + b"/" + urllib.parse.unquote_to_bytes(enlace)


# ---------------------------------------------------------------------------
# The page as a tree
# ---------------------------------------------------------------------------

VACIOS = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class NODO:
    def __init__(self, etiqueta, atributos):
        self.etiqueta = etiqueta
        self.atributos = atributos
        self.hijos = []
        self.texto = ""

    def hijo(self, etiqueta):
        (unico,) = [h for h in self.hijos if h.etiqueta == etiqueta]
        return unico

    def todos(self):
        yield self
        for h in self.hijos:
            yield from h.todos()


class _LECTOR(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.raiz = NODO(None, {})
        self.abiertos = [self.raiz]

    def handle_starttag(self, tag, attrs):
        nodo = NODO(tag, dict(attrs))
        if len(nodo.atributos) != len(attrs):
            raise ValueError("<%s> repeats an attribute: %r" % (tag, attrs))
        self.abiertos[-1].hijos.append(nodo)
        if tag not in VACIOS:
            self.abiertos.append(nodo)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VACIOS:
            self.abiertos.pop()

    def handle_endtag(self, tag):
        if self.abiertos[-1].etiqueta != tag:
            raise ValueError("</%s> closes <%s>" % (tag, self.abiertos[-1].etiqueta))
        self.abiertos.pop()

    def handle_data(self, data):
        self.abiertos[-1].texto += data


def arbol(datos):
    """The page's bytes, which must be UTF-8, as a tree of NODO; every
    element closed in order."""
    lector = _LECTOR()
    lector.feed(datos.decode("utf-8"))
    lector.close()
    if len(lector.abiertos) != 1:
        raise ValueError("<%s> is never closed" % lector.abiertos[-1].etiqueta)
    return lector.raiz
