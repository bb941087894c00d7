"""Fixture home folders for the end-to-end scenarios, written from small
tables, and what the program is expected to make of them.

A table maps an account folder name (as aMSN names it: ana_hotmail_com) to
the cached pictures of that account, a list of entries in the order they are
to be listed in the cache, or to None for an account folder with no cache.
An entry is

  (address, picture)          a pair <name>.dat / <name>.png in the cache
  (address, picture, name)    the same with a name of our choosing (it
                              places the pair among contact folders)
  CARPETA(name, [entries])    a contact folder of the cache, as aMSN 0.98
                              keeps them; its entries are pairs as above,
                              and a CARPETA in it is a folder there

A picture is the bytes of the .png file, SOLODAT for a .dat with no picture
beside it, or TUBERIA for a named pipe in place of the picture (a copy then
waits until the scenario feeds it, which freezes the progress display on
that picture).  An address is written as is on the .dat's second line; ""
leaves that line empty and SINSALTO writes the time alone, with no line feed.
Pairs without a name of their own are named nombre(0), nombre(1)... in table
order within each account.  Every .png gets its arrival time as access and
modification time.
"""

import collections
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tools"))
from make_sample_home import (prepare_amsn_dir, write_cache,  # noqa: E402
                              write_profiles)

SOLODAT = object()
TUBERIA = object()
SINSALTO = object()


class CARPETA:
    """A folder in a picture cache: a contact folder, or inside one a
    folder the program leaves alone."""

    def __init__(self, nombre, entradas=()):
        self.nombre = nombre
        self.entradas = list(entradas)


def nombre(i):
    """56 hexadecimal digits, as aMSN names its cache files; sorts as i."""
    return "%056x" % i


def binario(semilla, largo):
    """Picture bytes that a text-mode copy would spoil: NUL, ^Z, CR LF and
    high bytes, different for every semilla."""
    cabeza = b"\x89PNG\r\n\x1a\n\x00\x00\r\n\x1a\xff\xfe" + semilla.encode()
    cuerpo = bytes((i * 131 + len(semilla) * 7 + sum(semilla.encode())) % 256
                   for i in range(max(0, largo - len(cabeza))))
    return cabeza + cuerpo


def cachede(casa, cuenta):
    return os.path.join(casa, ".amsn", cuenta, "displaypic", "cache")


def tuberiasde(casa, cuenta):
    """Paths of the named pipes (TUBERIA) among the pictures of an account's
    flat cache, in table order."""
    cache = cachede(casa, cuenta)
    return sorted(os.path.join(cache, n) for n in os.listdir(cache)
                  if n.endswith(".png") and not os.path.isfile(os.path.join(cache, n)))


def bytesde(texto):
    return os.fsencode(texto)


PAR = collections.namedtuple("PAR", "carpeta nombre direccion imagen")


def pares(entradas):
    """The pairs of an account's entries, in table order, each with its
    contact folder (None for the cache itself) and its name."""
    hechos = []

    def recorre(lista, carpeta):
        for e in lista:
            if isinstance(e, CARPETA):
                if carpeta is None:
                    recorre(e.entradas, e.nombre)
                continue
            n = e[2] if len(e) > 2 else nombre(len(hechos))
            hechos.append(PAR(carpeta, n, e[0], e[1]))

    recorre(entradas, None)
    return hechos


def subcarpetas(entradas):
    """Folders inside contact folders: (contact folder, folder) pairs."""
    return [(c.nombre, d.nombre) for c in entradas if isinstance(c, CARPETA)
            for d in c.entradas if isinstance(d, CARPETA)]


def escribecasa(casa, cuentas, perfiles=None):
    """Write casa/.amsn from the table, and a profiles file naming the
    logins of perfiles; returns the table."""
    amsn = prepare_amsn_dir(casa, force=False)
    write_profiles(amsn, perfiles or [])
    for cuenta, entradas in cuentas.items():
        if entradas is None:
            os.makedirs(os.path.join(amsn, cuenta, "displaypic"))
            continue
        cache = cachede(casa, cuenta)
        os.makedirs(cache, exist_ok=True)
        for e in entradas:
            if isinstance(e, CARPETA):
                os.makedirs(os.path.join(cache, e.nombre), exist_ok=True)
        filas = []
        tuberias = []
        for par in pares(entradas):
            imagen = par.imagen
            if imagen is TUBERIA:
                tuberias.append(par)
            if not isinstance(imagen, bytes):
                imagen = None
            direccion = None if par.direccion is SINSALTO else par.direccion
            filas.append((direccion, imagen, None, par.nombre, par.carpeta))
        write_cache(cache, filas, stamp=True)
        for par in tuberias:
            os.mkfifo(os.path.join(cache, par.carpeta or "", par.nombre + ".png"))
        for carpeta, dentro in subcarpetas(entradas):
            os.makedirs(os.path.join(cache, carpeta, dentro))
    return cuentas


# ---------------------------------------------------------------------------
# What the program makes of a home
# ---------------------------------------------------------------------------

def logins(casa):
    """Logins of the profiles file, in its order; none when its first line
    is not the version line."""
    try:
        with open(os.path.join(casa, ".amsn", "profiles"), "rb") as f:
            lineas = f.read().split(b"\n")
    except OSError:
        return []
    if lineas[0] != b"amsn_profiles_version 1":
        return []
    return [os.fsdecode(linea.split()[0]) for linea in lineas[1:] if linea.split()]


def direccioncuenta(carpeta, perfiles):
    """The address shown for an account folder: the first login of the
    profiles file that names the folder; else for a "_hotmail_" name the
    last "_hotmail_"'s opening '_' turned into '@' and every later '_' into
    '.'; else the folder name."""
    for login in perfiles:
        if login.replace("@", "_").replace(".", "_") == carpeta:
            return login
    i = carpeta.rfind("_hotmail_")
    if i < 0:
        return carpeta
    return carpeta[:i] + "@" + carpeta[i + 1:].replace("_", ".")


def cuentasqueofrece(casa):
    """[(folder, address shown)] of the accounts the picker lists, in its
    order: folders of .amsn whose name holds "_hotmail_" or that hold a
    displaypic/cache folder, byte by byte."""
    amsn = os.path.join(casa, ".amsn")
    perfiles = logins(casa)
    ofrecidas = []
    for carpeta in sorted(os.listdir(amsn), key=bytesde):
        if "_hotmail_" in carpeta or os.path.isdir(os.path.join(amsn, carpeta, "displaypic", "cache")):
            ofrecidas.append((carpeta, direccioncuenta(carpeta, perfiles)))
    return ofrecidas


def escarpetadecontacto(ruta):
    return os.path.isdir(ruta) and not os.path.islink(ruta)


def recuento(casa, cuenta):
    """(entries in the cache listing with "." and "..", and in its contact
    folders without theirs; names with ".png" at both levels)."""
    cache = cachede(casa, cuenta)
    nombres = os.listdir(cache)
    nficheros = len(nombres) + 2
    nimagenes = sum(".png" in n for n in nombres)
    for n in nombres:
        if escarpetadecontacto(os.path.join(cache, n)):
            dentro = os.listdir(os.path.join(cache, n))
            nficheros += len(dentro)
            nimagenes += sum(".png" in d for d in dentro)
    return nficheros, nimagenes


def recorrido(entradas):
    """[(address, pair)] for every metadata file, in the order the program
    reads them: the cache listing byte by byte, a contact folder's own
    listing where the folder comes.  A .dat in a contact folder with no
    address belongs to the contact the folder is named after."""
    porcarpeta = collections.defaultdict(list)
    for par in pares(entradas):
        porcarpeta[par.carpeta].append(par)
    nivel = [(bytesde(p.nombre + ".dat"), p) for p in porcarpeta[None]]
    nivel += [(bytesde(c.nombre), c) for c in entradas if isinstance(c, CARPETA)]
    orden = []
    for _, cosa in sorted(nivel, key=lambda t: t[0]):
        if isinstance(cosa, CARPETA):
            for par in sorted(porcarpeta[cosa.nombre], key=lambda p: bytesde(p.nombre + ".dat")):
                vacia = par.direccion in ("", SINSALTO)
                orden.append((cosa.nombre if vacia else par.direccion, par))
        else:
            orden.append(("" if cosa.direccion is SINSALTO else cosa.direccion, cosa))
    return orden


def contactos(entradas):
    """[(address, [picture, ...])] in the order the program keeps them:
    addresses byte by byte, each contact's pictures in walk order."""
    por = {}
    for direccion, par in recorrido(entradas):
        por.setdefault(direccion, []).append(par)
    return [(d, [p.imagen for p in ps]) for d, ps in sorted(por.items(), key=lambda t: bytesde(t[0]))]


def segura(nombre):
    """A name made safe for one folder level on any disk: '/' -> '_', and
    "", ".", ".." get a leading '_'; then each character FAT refuses and each
    dot or space at the end becomes '_'."""
    nombre = nombre.replace("/", "_")
    nombre = "_" + nombre if nombre in ("", ".", "..") else nombre
    nombre = "".join("_" if c in '"*:<>?\\|' or ord(c) < 0x20 or c == "\x7f" else c for c in nombre)
    final = len(nombre.rstrip(". "))
    return nombre[:final] + "_" * (len(nombre) - final)


def plegada(nombre):
    """A name as a disk that ignores letter case sees it."""
    return nombre.upper().lower()


def partedeusuario(direccion):
    """The folder name of a contact under the save root, namesakes aside."""
    return segura(direccion.split("@", 1)[0])


def carpetasde(direcciones):
    """{address: folder under the save root}: the user part, or, for every
    contact whose user part another person shares whatever the letter case,
    the whole address. Addresses that differ only in case are one person,
    whose folder is the first one's."""
    personas = {}
    for d in sorted(direcciones):
        personas.setdefault(plegada(d), d)
    veces = collections.Counter(plegada(partedeusuario(d)) for d in personas.values())
    return {d: partedeusuario(p) if veces[plegada(partedeusuario(p))] == 1 else segura(p)
            for d in direcciones for p in [personas[plegada(d)]]}


def _plan(entradas, solo):
    """[(copy's path under the save root, pair, address its folder's record
    names)] that an export writes, on a fresh save tree."""
    porcontacto = collections.defaultdict(list)
    for direccion, par in recorrido(entradas):
        porcontacto[direccion].append(par)
    indice = sorted(porcontacto, key=bytesde)
    carpetas = carpetasde(indice)
    siguiente = collections.Counter()
    duenos = {}
    plan = []
    for direccion in indice:
        carpeta = carpetas[direccion]
        duenos.setdefault(carpeta, direccion)
        for par in porcontacto[direccion]:
            k = siguiente[carpeta]
            siguiente[carpeta] += 1
            if solo is None or direccion == solo:
                plan.append(("%s/%s_%d.png" % (carpeta, carpeta, k), par, duenos[carpeta]))
    return plan


def exportacion(entradas, solo=None):
    """[(copy's path under the save root, pair)] that an export writes, for
    every contact or only for the address solo.  Contacts whose folders
    still coincide share it, the numbers running on in index order."""
    return [(ruta, par) for ruta, par, _ in _plan(entradas, solo)]


def registro(direccion):
    """A contact folder's .contacto: the address and one newline."""
    return bytesde(direccion) + b"\n"


def copiasde(entradas, solo=None):
    """{"<folder>/<folder>_<k>.png": bytes} that an export writes, for every
    contact or only for the address solo (pictures that cannot be read
    leave their number unused), and the .contacto of every folder that
    receives one of them, naming the first contact of the index there."""
    copias = {}
    for ruta, par, dueno in _plan(entradas, solo):
        if isinstance(par.imagen, bytes):
            copias[ruta] = par.imagen
            copias[ruta.split("/")[0] + "/.contacto"] = registro(dueno)
    return copias


def origenesde(casa, cuenta, entradas, solo=None):
    """{copy's path under the save root: path of its picture in the cache}."""
    cache = cachede(casa, cuenta)
    return {ruta: os.path.join(cache, par.carpeta or "", par.nombre + ".png")
            for ruta, par in exportacion(entradas, solo) if isinstance(par.imagen, bytes)}


def raizcopias(casa):
    return os.path.join(casa, "saves amsn")


def esalbum(raiz, ruta):
    """An account's page in the save root (checked on its own, albumes)."""
    return os.path.dirname(ruta) == raiz.rstrip("/") and ruta.endswith(".html") \
        and not os.path.basename(ruta).startswith(".")


def albumes(casa):
    raiz = raizcopias(casa)
    if not os.path.isdir(raiz):
        return []
    return sorted(n for n in os.listdir(raiz) if esalbum(raiz, os.path.join(raiz, n)))


def copiashechas(casa):
    """{relative path: bytes} of every file under the save root but the
    account pages, hidden ones included (a temporary file left behind must
    show)."""
    raiz = raizcopias(casa)
    hechas = {}
    for carpeta, _, archivos in os.walk(raiz):
        for a in archivos:
            ruta = os.path.join(carpeta, a)
            if esalbum(raiz, ruta):
                continue
            with open(ruta, "rb") as f:
                hechas[os.path.relpath(ruta, raiz)] = f.read()
    return hechas


def fechashechas(casa):
    """{relative path: (access, modification time in ns)} of every file
    under the save root, read without opening them."""
    raiz = raizcopias(casa)
    fechas = {}
    for carpeta, _, archivos in os.walk(raiz):
        for a in archivos:
            st = os.stat(os.path.join(carpeta, a))
            fechas[os.path.relpath(os.path.join(carpeta, a), raiz)] = (st.st_atime_ns, st.st_mtime_ns)
    return fechas


def carpetashechas(casa):
    raiz = raizcopias(casa)
    if not os.path.isdir(raiz):
        return None
    return sorted(n for n in os.listdir(raiz) if not esalbum(raiz, os.path.join(raiz, n)))
