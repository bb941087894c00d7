#!/usr/bin/env python3
"""One run of the installed RETRATERO as a person makes it: under its own Xvfb,
started through the launcher from another working folder, on a home with one
account; Return takes the account, Down four times reaches "Salir", Return.

Usage: scenario.py LAUNCHER PROGRAM DATADIR WORKDIR

Checks that the launcher ran PROGRAM from DATADIR, that the cache was counted,
that the program ended with status 1 and an empty standard error, and that it
wrote nothing into .amsn.  Standard output is read through a pseudo-terminal,
as the program buffers it fully otherwise.  Every process it starts is killed
and reaped, whatever happens.
"""

import os
import signal
import subprocess
import sys
import tempfile
import threading
import struct
import time
import zlib

HOLD = 0.3          # how long each key is held, and the pause after it
LIMIT = 60          # seconds for the whole scenario
CONTADOR = "Encontrados 4 archivos de los que son imagenes 1\n"
HEX = "0123456789abcdef" * 3 + "01234567"   # 56 digits, as aMSN names pictures


class FALLO(Exception):
    pass


def pngminimo():
    """A 1x1 PNG, so the cached picture is a genuine one."""
    def trozo(tipo, datos):
        return (struct.pack(">I", len(datos)) + tipo + datos
                + struct.pack(">I", zlib.crc32(tipo + datos)))
    return (b"\x89PNG\r\n\x1a\n"
            + trozo(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
            + trozo(b"IDAT", zlib.compress(b"\x00\xff\x80\x00"))
            + trozo(b"IEND", b""))


def haztcasa(casa):
    cache = os.path.join(casa, ".amsn", "ana_hotmail_com", "displaypic", "cache")
    os.makedirs(cache)
    with open(os.path.join(cache, HEX + ".dat"), "w", newline="\n") as f:
        f.write("1199145600\nbea@hotmail.com\n")
    with open(os.path.join(cache, HEX + ".png"), "wb") as f:
        f.write(pngminimo())


def fotografia(raiz):
    """Every path under raiz with its size and modification time."""
    vista = {}
    for carpeta, subcarpetas, archivos in os.walk(raiz):
        for nombre in subcarpetas + archivos:
            ruta = os.path.join(carpeta, nombre)
            st = os.lstat(ruta)
            vista[ruta] = (st.st_size, st.st_mtime_ns)
    return vista


class SALIDA:
    """Collects what the program writes on the pseudo-terminal."""

    def __init__(self, maestro):
        self.maestro = maestro
        self.texto = ""
        self.cerrojo = threading.Lock()
        self.hilo = threading.Thread(target=self._lee, daemon=True)
        self.hilo.start()

    def _lee(self):
        while True:
            try:
                trozo = os.read(self.maestro, 4096)
            except OSError:   # EIO once the last writer is gone
                return
            if not trozo:
                return
            with self.cerrojo:
                self.texto += trozo.decode("utf-8", "replace").replace("\r\n", "\n")

    def ahora(self):
        with self.cerrojo:
            return self.texto

    def espera(self, condicion, segundos, que):
        final = time.monotonic() + segundos
        while time.monotonic() < final:
            if condicion(self.ahora()):
                return
            time.sleep(0.05)
        raise FALLO("no %s within %g s" % (que, segundos))


def arrancaxvfb():
    """Xvfb on a display number it chooses itself, so runs never collide."""
    lectura, escritura = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(escritura), "-screen", "0", "800x600x24",
         "-noreset", "-nolisten", "tcp"],
        pass_fds=(escritura,), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(escritura)
    numero = b""
    final = time.monotonic() + 15
    while not numero.endswith(b"\n") and time.monotonic() < final:
        trozo = os.read(lectura, 16)
        if not trozo:
            break
        numero += trozo
    os.close(lectura)
    if not numero.strip().isdigit():
        mata(xvfb)
        raise FALLO("Xvfb did not start")
    return xvfb, ":" + numero.decode().strip()


def mata(proceso):
    if proceso.poll() is None:
        try:
            os.killpg(proceso.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    proceso.wait()


def xdotool(pantalla, *argumentos, segundos=10):
    r = subprocess.run(["xdotool"] + list(argumentos), env=dict(os.environ, DISPLAY=pantalla),
                       capture_output=True, text=True, timeout=segundos)
    if r.returncode != 0:
        raise FALLO("xdotool %s: %s" % (" ".join(argumentos), r.stderr.strip()))
    return r.stdout


def pulsa(pantalla, tecla):
    xdotool(pantalla, "keydown", tecla)
    time.sleep(HOLD)
    xdotool(pantalla, "keyup", tecla)
    time.sleep(HOLD)


def escenario(lanzador, programa, datos, trabajo, tmp):
    casa = os.path.join(tmp, "home")
    haztcasa(casa)
    antes = fotografia(os.path.join(casa, ".amsn"))
    errores = os.path.join(tmp, "stderr")

    xvfb, pantalla = arrancaxvfb()
    maestro, esclavo = os.openpty()
    entorno = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
    entorno.update(HOME=casa, DISPLAY=pantalla, SDL_AUDIODRIVER="dummy")
    hijo = None
    try:
        with open(errores, "wb") as ferr:
            hijo = subprocess.Popen([lanzador], cwd=trabajo, env=entorno,
                                    stdin=subprocess.DEVNULL, stdout=esclavo,
                                    stderr=ferr, start_new_session=True)
        os.close(esclavo)
        esclavo = None
        salida = SALIDA(maestro)

        ventana = xdotool(pantalla, "search", "--sync", "--name", "^RETRATERO",
                          segundos=20).split()[0]
        # The launcher has exec'd the program by the time its window is up.
        exe = os.readlink("/proc/%d/exe" % hijo.pid)
        cwd = os.readlink("/proc/%d/cwd" % hijo.pid)
        if os.path.realpath(exe) != os.path.realpath(programa):
            raise FALLO("the launcher ran %s, not %s" % (exe, programa))
        if os.path.realpath(cwd) != os.path.realpath(datos):
            raise FALLO("the program runs in %s, not %s" % (cwd, datos))

        xdotool(pantalla, "windowfocus", ventana)
        time.sleep(0.5)
        pulsa(pantalla, "Return")
        salida.espera(lambda t: "Cargando fondo...." in t, 10, "contact index loaded")
        for n in range(1, 5):
            pulsa(pantalla, "Down")
            # Each Down redraws the menu, whose "Refresco\n" flushes the "DOWN".
            salida.espera(lambda t, n=n: t.count("DOWN") >= n, 5, "DOWN number %d" % n)
        pulsa(pantalla, "Return")
        try:
            estado = hijo.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise FALLO("still running 10 s after Return on \"Salir\"")
        salida.hilo.join(timeout=5)
        texto = salida.ahora()
        with open(errores, "rb") as f:
            error = f.read().decode("utf-8", "replace")

        problemas = []
        if estado != 1:
            problemas.append("exit status %s, not 1" % estado)
        if CONTADOR not in texto:
            problemas.append("no trace %r" % CONTADOR)
        if error:
            problemas.append("standard error not empty: %r" % error)
        if fotografia(os.path.join(casa, ".amsn")) != antes:
            problemas.append(".amsn was changed")
        if os.path.exists(os.path.join(casa, "saves amsn")):
            problemas.append("\"saves amsn\" made though nothing was copied")
        if problemas:
            raise FALLO("; ".join(problemas) + "\nstandard output:\n" + texto)
    finally:
        if hijo is not None:
            mata(hijo)
        if esclavo is not None:
            os.close(esclavo)
        os.close(maestro)
        mata(xvfb)


def fueradetiempo(*_):
    raise FALLO("over %d s" % LIMIT)


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    lanzador, programa, datos, trabajo = argv[1:]
    # A hard limit even if something above blocks where no timeout reaches.
    signal.signal(signal.SIGALRM, fueradetiempo)
    signal.alarm(LIMIT)
    inicio = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="retratero-install-") as tmp:
        try:
            escenario(lanzador, programa, datos, trabajo, tmp)
        except FALLO as e:
            print("scenario: FAIL: %s" % e, file=sys.stderr)
            return 1
    print("scenario: \"Salir\" through the installed launcher from %s: ok (%.1f s)"
          % (trabajo, time.monotonic() - inicio))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
