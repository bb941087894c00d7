"""The README's screenshots: one run on the sample home of
tools/make_sample_home.py, through every screen, as a person goes.

The progress display lasts a moment on a real export; to catch it, the
picture half-way through bob@hotmail.es's export is turned into a named
pipe, fed its own bytes once the frame has been photographed."""

import os
import shutil
import tempfile

import casas
import escenarios
from conductor import FALLO, SESION
from make_sample_home import write_sample_home

CUENTA = "bob_hotmail_es"
VACIA = "eva_hotmail_com"


def ordenexportacion(cache):
    """Names of the .dat files in the order "Modo Normal" copies them."""
    por = {}
    for n in sorted(os.listdir(cache), key=lambda n: n.encode()):
        if n.endswith(".dat"):
            with open(os.path.join(cache, n), "rb") as f:
                direccion = f.read().split(b"\n")[1]
            por.setdefault(direccion, []).append(n)
    return [n for d in sorted(por) for n in por[d]]


def guarda(img, docs, nombre):
    destino = os.path.join(docs, nombre)
    img.guardapng(destino, compacta=True)
    print("wrote %s" % destino)


def capturas(programa, carpetatrabajo, docs):
    os.makedirs(docs, exist_ok=True)
    # A fixed place, so that the completion screen's "Copias en:" line reads the
    # same in every regeneration of the pictures.
    carpeta = os.path.join(tempfile.gettempdir(), "retratero-muestra")
    shutil.rmtree(carpeta, ignore_errors=True)
    os.makedirs(carpeta)
    try:
        casa = os.path.join(carpeta, "home", "ana")
        write_sample_home(casa, out=None)
        cache = casas.cachede(casa, CUENTA)
        orden = ordenexportacion(cache)
        mitad = os.path.join(cache, orden[len(orden) // 2 - 1][:-3] + "png")
        with open(mitad, "rb") as f:
            contenido = f.read()
        os.remove(mitad)
        os.mkfifo(mitad)

        # the picker's rows, as the sample's accounts fall
        filas = [c for c, _ in casas.cuentasqueofrece(casa)]
        vacia, elegida = filas.index(VACIA), filas.index(CUENTA)
        with SESION(programa, carpetatrabajo, casa, carpeta) as prog:
            escenarios.abre(prog)
            guarda(prog.capturacuando("selector", "picker", escenarios.conselector), docs, "selector.png")

            prog.pulsa("Down", vacia)                # eva@hotmail.com, empty
            prog.espera(b"".join(b"DOWN%d\n" % k for k in range(1, vacia + 1)), exacto=True)
            prog.pulsa("Return")
            prog.esperaerror(b"eva@hotmail.com")
            guarda(prog.capturacuando("rechazo", "refusal message", escenarios.conrechazo), docs, "rechazo.png")
            prog.espera(b"%d\n" % vacia, plazo=10, exacto=True)      # the list again, same row
            prog.pulsa("Up", vacia - elegida)
            prog.espera(b"".join(b"UP%d\n" % k for k in range(vacia - 1, elegida - 1, -1)), exacto=True)
            escenarios.eligecuenta(prog, casa, CUENTA)
            menu = prog.captura("menu")
            guarda(menu, docs, "menu.png")

            prog.pulsa("Return")                     # "Modo Normal"
            with prog.congelada(mitad, contenido, plazo=60):
                guarda(prog.capturaquieta("progreso", menu), docs, "progreso.png")
            resultado = escenarios.terminacopia(prog)
            guarda(prog.captura("completado"), docs, "completado.png")
            resultado()

            escenarios.menu(prog, "Down", 3)         # "Lista de contactos"
            guarda(escenarios.hojealista(prog, ("Down",) * 4), docs, "lista.png")
            prog.pulsa("Return")
            prog.espera(b"Contactoac: ")
        shutil.rmtree(carpeta)
        return 0
    except FALLO as e:
        print("FAIL sample: %s\nkept for inspection: %s" % (e, carpeta))
        return 1
