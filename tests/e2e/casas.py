"""Fixture home folders for the end-to-end scenarios, written from small
tables, and what the program is expected to make of them.

A table maps an account folder name (as aMSN names it: ana_hotmail_com) to
the cached pictures of that account, a list of (address, picture) pairs in
the order they are to be listed in the cache.  A picture is the bytes of the
.png file, SOLODAT for a .dat with no picture beside it, or TUBERIA for a
named pipe in place of the picture (a copy then waits until the scenario
feeds it, which freezes the progress display on that picture).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tools"))
from make_sample_home import (prepare_amsn_dir, write_cache,  # noqa: E402
                              write_profiles)

SOLODAT = object()
TUBERIA = object()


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


def escribecasa(casa, cuentas, perfiles=None):
    """Write casa/.amsn from the table; returns the table.  Pictures are
    named nombre(0), nombre(1)... across the whole table, so each account's
    listing keeps the table's order."""
    amsn = prepare_amsn_dir(casa, force=False)
    write_profiles(amsn, perfiles or [])
    n = 0
    for cuenta, entradas in cuentas.items():
        cache = cachede(casa, cuenta)
        os.makedirs(cache, exist_ok=True)
        filas = []
        tuberias = []
        for direccion, imagen in entradas:
            if imagen is TUBERIA:
                tuberias.append(nombre(n))
                imagen = None
            elif imagen is SOLODAT:
                imagen = None
            filas.append((direccion, imagen, None, nombre(n)))
            n += 1
        write_cache(cache, filas)
        for t in tuberias:
            os.mkfifo(os.path.join(cache, t + ".png"))
    return cuentas


def cuentasqueofrece(cuentas):
    """Account addresses the picker lists, in its order: folders whose name
    holds "_hotmail_", sorted byte by byte, the last "_hotmail_"'s opening
    '_' turned into '@' and every later '_' into '.'."""
    ofrecidas = []
    for carpeta in sorted(cuentas, key=lambda c: c.encode()):
        i = carpeta.rfind("_hotmail_")
        if i < 0:
            continue
        ofrecidas.append(carpeta[:i] + "@" + carpeta[i + 1:].replace("_", "."))
    return ofrecidas


def recuento(casa, cuenta):
    """(entries in the cache listing with "." and "..", names with ".png")."""
    nombres = os.listdir(cachede(casa, cuenta))
    return len(nombres) + 2, sum(".png" in n for n in nombres)


def contactos(entradas):
    """[(address, [picture, ...])] in the order the program keeps them:
    addresses byte by byte, each contact's pictures in listing order."""
    por = {}
    for direccion, imagen in entradas:
        por.setdefault(direccion, []).append(imagen)
    return sorted(por.items(), key=lambda par: par[0].encode())


def partedeusuario(direccion):
    """The folder name of a contact under the save root."""
    parte = direccion.split("@", 1)[0].replace("/", "_")
    return "_" + parte if parte in ("", ".", "..") else parte


def copiasde(entradas, solo=None):
    """{"<user part>/<user part>_<k>.png": bytes} that an export writes, for
    every contact or only for the address solo."""
    copias = {}
    for direccion, imagenes in contactos(entradas):
        if solo is not None and direccion != solo:
            continue
        parte = partedeusuario(direccion)
        for k, imagen in enumerate(imagenes):
            if isinstance(imagen, bytes):
                copias["%s/%s_%d.png" % (parte, parte, k)] = imagen
    return copias


def raizcopias(casa):
    return os.path.join(casa, "saves amsn")


def copiashechas(casa):
    """{relative path: bytes} of every file under the save root, hidden
    ones included (a temporary file left behind must show)."""
    raiz = raizcopias(casa)
    hechas = {}
    for carpeta, _, archivos in os.walk(raiz):
        for a in archivos:
            ruta = os.path.join(carpeta, a)
            with open(ruta, "rb") as f:
                hechas[os.path.relpath(ruta, raiz)] = f.read()
    return hechas


def carpetashechas(casa):
    raiz = raizcopias(casa)
    if not os.path.isdir(raiz):
        return None
    return sorted(os.listdir(raiz))
