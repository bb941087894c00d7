"""Runs the built RETRATERO in a real X server as a person does.

Each run has its own Xvfb (its own display number, so runs can go in
parallel), the program started in a new process group with its standard
output on a pseudo-terminal (it is line-buffered only there) and its standard
error in a file, keys held with xdotool, and screenshots taken with
ImageMagick's import.  Every process started here is killed and reaped when
the run ends, whatever happens; the children also die with this process.

Standard library only, plus the Debian tools xvfb, xdotool and imagemagick
(its import) and the X library that SDL already needs.
"""

import contextlib
import ctypes
import errno
import os
import pty
import re
import signal
import struct
import subprocess
import threading
import time
import tty
import zlib

TECLA_PULSADA = 0.3       # how long a key is held
ENTRE_TECLAS = 0.5        # after a release, before the next press
ANCHO, ALTO = 600, 480    # the program's window

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


class FALLO(AssertionError):
    """A check of a scenario failed; the message says what was expected."""


class ESPERA(FALLO):
    """Something awaited did not come in time."""


def _muereconpadre():
    # In the child, before exec: die with the driver even if it is killed.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _matagrupo(proceso, senal=signal.SIGKILL, plazo=5):
    if proceso is None:
        return
    if proceso.poll() is None:
        try:
            os.killpg(proceso.pid, senal)
        except ProcessLookupError:
            pass
    try:
        proceso.wait(timeout=plazo)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proceso.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proceso.wait(timeout=plazo)


# ---------------------------------------------------------------------------
# X server
# ---------------------------------------------------------------------------

class XVFB:
    """An Xvfb of our own on the first free display number from a base
    chosen by the process id (so parallel runs rarely even collide)."""

    def __init__(self, carpeta):
        self.carpeta = carpeta
        self.proceso = None
        self.numero = None
        self.registro = None

    def arranca(self, intentos=60):
        base = 200 + os.getpid() % 500
        for i in range(intentos):
            numero = base + i
            if os.path.exists("/tmp/.X%d-lock" % numero) or \
                    os.path.exists("/tmp/.X11-unix/X%d" % numero):
                continue
            if self._prueba(numero):
                return self
        raise FALLO("no free X display found from :%d" % base)

    def _prueba(self, numero):
        registro = os.path.join(self.carpeta, "xvfb-%d.log" % numero)
        salida = open(registro, "wb")
        # -r: no autorepeat, so that a held key gives exactly one press.
        proceso = subprocess.Popen(
            ["Xvfb", ":%d" % numero, "-noreset", "-nolisten", "tcp", "-r",
             "-screen", "0", "800x600x24"],
            stdin=subprocess.DEVNULL, stdout=salida, stderr=subprocess.STDOUT,
            start_new_session=True, preexec_fn=_muereconpadre)
        salida.close()
        enchufe = "/tmp/.X11-unix/X%d" % numero
        limite = time.monotonic() + 15
        while time.monotonic() < limite:
            if proceso.poll() is not None:
                return False          # lost the race for this number
            # Another run's server may have taken the number a moment before
            # ours gives up: the display is ours only if its lock names our
            # process.
            if self._dueno(numero) == proceso.pid and os.path.exists(enchufe) \
                    and self._responde(numero):
                self.proceso, self.numero, self.registro = proceso, numero, registro
                return True
            time.sleep(0.05)
        _matagrupo(proceso)
        return False

    @staticmethod
    def _dueno(numero):
        try:
            with open("/tmp/.X%d-lock" % numero) as f:
                return int(f.read().strip() or 0)
        except (OSError, ValueError):
            return None

    @staticmethod
    def _responde(numero):
        pantalla = _x11.XOpenDisplay((":%d" % numero).encode())
        if not pantalla:
            return False
        _x11.XCloseDisplay(pantalla)
        return True

    @property
    def display(self):
        return ":%d" % self.numero

    def para(self):
        _matagrupo(self.proceso, signal.SIGTERM)
        self.proceso = None


# ---------------------------------------------------------------------------
# Xlib through ctypes: what a window manager sends, and window titles
# ---------------------------------------------------------------------------

def _cargax11():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                             ctypes.c_long, ctypes.c_void_p]
    x.XSendEvent.restype = ctypes.c_int
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
        ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGetAtomName.restype = ctypes.c_void_p
    return x


_x11 = _cargax11()

# Xlib's own handler ends the process on any protocol error (a window that is
# gone, say); a scenario must fail with a message instead.
_MANEJADOR = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_erroresx = []


@_MANEJADOR
def _anotaerrorx(_pantalla, _evento):
    _erroresx.append(1)
    return 0


_x11.XSetErrorHandler.argtypes = [_MANEJADOR]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_x11.XSetErrorHandler(_anotaerrorx)


class _CLIENTMESSAGE(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEVENT(ctypes.Union):
    _fields_ = [("xclient", _CLIENTMESSAGE), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33


class _CONEXION:
    def __init__(self, display):
        self.d = _x11.XOpenDisplay(display.encode())
        if not self.d:
            raise FALLO("cannot open X display %s" % display)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        _x11.XCloseDisplay(self.d)

    def atomo(self, nombre):
        return _x11.XInternAtom(self.d, nombre.encode(), 0)


def pidecierre(display, ventana):
    """The close request a window manager sends when the user clicks the
    close button: WM_PROTOCOLS / WM_DELETE_WINDOW (ICCCM 4.2.8.1)."""
    with _CONEXION(display) as x:
        evento = _XEVENT()
        m = evento.xclient
        m.type = _CLIENT_MESSAGE
        m.window = ventana
        m.message_type = x.atomo("WM_PROTOCOLS")
        m.format = 32
        m.l[0] = x.atomo("WM_DELETE_WINDOW")
        m.l[1] = 0          # CurrentTime
        antes = len(_erroresx)
        enviado = _x11.XSendEvent(x.d, ventana, 0, 0, ctypes.byref(evento))
        _x11.XSync(x.d, 0)
        if not enviado or len(_erroresx) != antes:
            raise FALLO("the X server refused the close request for window %d" % ventana)


def propiedad(display, ventana, nombre, tipo="AnyPropertyType"):
    """Raw bytes of a window property (None when the window lacks it)."""
    with _CONEXION(display) as x:
        tipopedido = 0 if tipo == "AnyPropertyType" else x.atomo(tipo)
        real = ctypes.c_ulong()
        formato = ctypes.c_int()
        n = ctypes.c_ulong()
        resto = ctypes.c_ulong()
        datos = ctypes.c_void_p()
        estado = _x11.XGetWindowProperty(
            x.d, ventana, x.atomo(nombre), 0, 1 << 16, 0, tipopedido,
            ctypes.byref(real), ctypes.byref(formato), ctypes.byref(n),
            ctypes.byref(resto), ctypes.byref(datos))
        if estado != 0 or not datos.value:
            return None
        try:
            unidad = {8: 1, 16: ctypes.sizeof(ctypes.c_short),
                      32: ctypes.sizeof(ctypes.c_long)}[formato.value]
            return ctypes.string_at(datos.value, n.value * unidad)
        finally:
            _x11.XFree(datos)


def titulo(display, ventana):
    """The window title as UTF-8 bytes (_NET_WM_NAME, set by SDL)."""
    return propiedad(display, ventana, "_NET_WM_NAME", "UTF8_STRING")


def protocolos(display, ventana):
    """Names of the atoms in the window's WM_PROTOCOLS."""
    crudo = propiedad(display, ventana, "WM_PROTOCOLS", "ATOM") or b""
    largo = ctypes.sizeof(ctypes.c_long)
    atomos = [int.from_bytes(crudo[i:i + largo], "little")
              for i in range(0, len(crudo), largo)]
    nombres = []
    with _CONEXION(display) as x:
        for a in atomos:
            p = _x11.XGetAtomName(x.d, a)
            nombres.append(ctypes.string_at(p).decode())
            _x11.XFree(p)
    return nombres


# ---------------------------------------------------------------------------
# Screenshots
# ---------------------------------------------------------------------------

class IMAGEN:
    """RGB pixels of a screenshot of the program's window."""

    def __init__(self, ancho, alto, datos, ruta):
        self.ancho, self.alto, self.datos, self.ruta = ancho, alto, datos, ruta

    @classmethod
    def deppm(cls, crudo, ruta):
        # P6 <w> <h> <max> then w*h*3 bytes
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", crudo)
        if not m or int(m.group(3)) != 255:
            raise FALLO("unexpected screenshot format from %s" % ruta)
        ancho, alto = int(m.group(1)), int(m.group(2))
        datos = crudo[m.end():m.end() + ancho * alto * 3]
        if len(datos) != ancho * alto * 3:
            raise FALLO("short screenshot %s" % ruta)
        return cls(ancho, alto, datos, ruta)

    def guardapng(self, ruta, compacta=False):
        """Write the pixels as a PNG (RGB, 8 bits).  compacta chooses each
        row's filter, as image tools do, for files worth keeping."""
        fila = self.ancho * 3
        crudo = bytearray()
        anterior = bytes(fila)
        for y in range(self.alto):
            actual = self.datos[y * fila:(y + 1) * fila]
            if compacta:
                resta = bytes((actual[i] - (actual[i - 3] if i >= 3 else 0)) & 255 for i in range(fila))
                arriba = bytes((a - b) & 255 for a, b in zip(actual, anterior))
                coste = lambda f: sum(v if v < 128 else 256 - v for v in f)
                tipo, filtrada = min(((0, actual), (1, resta), (2, arriba)), key=lambda t: coste(t[1]))
            else:
                tipo, filtrada = 0, actual
            crudo.append(tipo)
            crudo += filtrada
            anterior = actual

        def trozo(tipo, datos):
            return (struct.pack(">I", len(datos)) + tipo + datos
                    + struct.pack(">I", zlib.crc32(tipo + datos)))

        with open(ruta, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n"
                    + trozo(b"IHDR", struct.pack(">IIBBBBB", self.ancho, self.alto, 8, 2, 0, 0, 0))
                    + trozo(b"IDAT", zlib.compress(bytes(crudo), 9 if compacta else 1))
                    + trozo(b"IEND", b""))

    def pixel(self, x, y):
        i = (y * self.ancho + x) * 3
        return tuple(self.datos[i:i + 3])

    def cuenta(self, clase, x0, y0, x1, y1):
        """Pixels of a colour class in the box x0 <= x < x1, y0 <= y < y1."""
        es = CLASES[clase]
        n = 0
        for y in range(max(0, y0), min(self.alto, y1)):
            for x in range(max(0, x0), min(self.ancho, x1)):
                if es(self.pixel(x, y)):
                    n += 1
        return n

    def columnas(self, clase, x0, y0, x1, y1):
        """x of the columns that hold at least one pixel of the class."""
        es = CLASES[clase]
        return [x for x in range(max(0, x0), min(self.ancho, x1))
                if any(es(self.pixel(x, y))
                       for y in range(max(0, y0), min(self.alto, y1)))]

    def filas(self, clase, x0, y0, x1, y1):
        """y of the rows that hold at least one pixel of the class."""
        es = CLASES[clase]
        return [y for y in range(max(0, y0), min(self.alto, y1))
                if any(es(self.pixel(x, y))
                       for x in range(max(0, x0), min(self.ancho, x1)))]


# Text is drawn blended (anti-aliased) over a dark background, so the thin
# strokes of the 12-point font rarely reach their exact colour: classify by
# hue instead.  The dark galaxy holds few pixels of any of these classes.
CLASES = {
    "AZUL": lambda p: p[2] >= 120 and p[0] < 90 and p[1] < 90 and p[2] - max(p[0], p[1]) >= 80,
    "BLANCO": lambda p: min(p) >= 140 and max(p) - min(p) <= 60,
    "AMARILLO": lambda p: p[0] >= 140 and p[1] >= 140 and p[2] < 90,
    "ROJO": lambda p: p[0] >= 140 and p[1] < 90 and p[2] < 90,
    "VERDE": lambda p: p[1] >= 140 and p[0] < 90 and p[2] < 90,
    "ROSA": lambda p: p[0] >= 140 and p[2] >= 140 and p[1] < 90,
    # the progress bar is a plain fill: exact colour
    "BARRA": lambda p: p == (255, 0, 0),
}


# ---------------------------------------------------------------------------
# The program
# ---------------------------------------------------------------------------

class PROGRAMA:
    """One run of the program on one display and one home folder."""

    def __init__(self, programa, carpetatrabajo, casa, xvfb, carpeta, argumentos=(), variables=None):
        self.programa = programa
        self.argumentos = list(argumentos)
        self.carpetatrabajo = carpetatrabajo
        self.casa = casa
        self.xvfb = xvfb
        self.carpeta = carpeta
        self.proceso = None
        self.ventana = None
        self.origen = (0, 0)
        self.salida = bytearray()
        self.llegadas = []          # (end offset of a chunk, when it was read)
        self.cursor = 0
        self.cerrada = False
        self._cambio = threading.Condition()
        self._lector = None
        self._maestro = None
        self._ultimoenvio = 0.0     # our last event: a key's release, the focus, a close
        self._raton = 0
        self.rutaerrores = os.path.join(carpeta, "stderr.txt")
        self.ncapturas = 0
        self.entorno = dict(os.environ)
        # The program's texts as under C, whatever the caller's locale, unless
        # the scenario names a language.
        for v in ("SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "XAUTHORITY",
                  "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            self.entorno.pop(v, None)
        self.entorno.update(DISPLAY=xvfb.display, HOME=casa,
                            SDL_AUDIODRIVER="dummy", LANG="C")
        self.entorno.update(variables or {})

    # -- process --------------------------------------------------------

    def arranca(self):
        maestro, esclavo = pty.openpty()
        tty.setraw(esclavo)          # no "\n" -> "\r\n", no echo
        errores = open(self.rutaerrores, "wb")
        try:
            self.proceso = subprocess.Popen(
                [self.programa] + self.argumentos, cwd=self.carpetatrabajo or self.carpeta,
                env=self.entorno, stdin=subprocess.DEVNULL, stdout=esclavo,
                stderr=errores, start_new_session=True,
                preexec_fn=_muereconpadre)
        finally:
            os.close(esclavo)
            errores.close()
        self._maestro = maestro
        self._lector = threading.Thread(target=self._lee, daemon=True)
        self._lector.start()
        return self

    def _lee(self):
        while True:
            try:
                trozo = os.read(self._maestro, 65536)
            except OSError as e:
                if e.errno not in (errno.EIO, errno.EBADF):
                    raise
                trozo = b""
            with self._cambio:
                if not trozo:
                    self.cerrada = True
                    self._cambio.notify_all()
                    return
                self.salida += trozo
                self.llegadas.append((len(self.salida), time.monotonic()))
                self._cambio.notify_all()

    def termina(self):
        _matagrupo(self.proceso)
        if self._lector:
            self._lector.join(5)
        with open(os.path.join(self.carpeta, "stdout.txt"), "wb") as f:
            f.write(self.todo())
        if self._maestro is not None:
            os.close(self._maestro)
            self._maestro = None

    def vivo(self):
        return self.proceso.poll() is None

    def esperafin(self, plazo=10):
        try:
            estado = self.proceso.wait(timeout=plazo)
        except subprocess.TimeoutExpired:
            raise FALLO("the program did not end within %g s" % plazo)
        self._lector.join(5)       # everything it wrote has been read
        return estado

    def errores(self):
        with open(self.rutaerrores, "rb") as f:
            return f.read()

    # -- standard output --------------------------------------------------

    def espera(self, texto, plazo=10, exacto=False):
        """Wait until texto (bytes) appears in standard output after the
        cursor, and move the cursor past it; returns where it starts.  With
        exacto, the bytes right after the cursor must be texto itself:
        nothing may come between."""
        limite = time.monotonic() + plazo
        with self._cambio:
            while True:
                if exacto:
                    llegado = bytes(self.salida[self.cursor:self.cursor + len(texto)])
                    if llegado == texto:
                        self.cursor += len(texto)
                        return self.cursor - len(texto)
                    if llegado != texto[:len(llegado)]:
                        raise FALLO("standard output: expected next %r, got %r"
                                    % (texto, bytes(self.salida[self.cursor:self.cursor + len(texto) + 80])))
                else:
                    i = self.salida.find(texto, self.cursor)
                    if i >= 0:
                        self.cursor = i + len(texto)
                        return i
                resta = limite - time.monotonic()
                if resta <= 0 or self.cerrada:
                    raise ESPERA("standard output: %r did not come within %g s; "
                                "after the cursor: %r" % (
                                    texto, plazo, bytes(self.salida[self.cursor:])[-600:]))
                self._cambio.wait(min(resta, 0.2))

    def esperaerror(self, texto, plazo=10):
        """Wait until standard error holds texto."""
        limite = time.monotonic() + plazo
        while texto not in self.errores():
            if time.monotonic() > limite:
                raise ESPERA("standard error: %r did not come within %g s; it holds %r"
                            % (texto, plazo, self.errores()[-600:]))
            time.sleep(0.05)

    def momento(self, posicion):
        """When the byte at posicion of standard output was read."""
        with self._cambio:
            for fin, cuando in self.llegadas:
                if fin > posicion:
                    return cuando
        raise FALLO("no byte %d in standard output yet" % posicion)

    def despues(self):
        """Standard output after the cursor, as it stands."""
        with self._cambio:
            return bytes(self.salida[self.cursor:])

    def todo(self):
        with self._cambio:
            return bytes(self.salida)

    # -- window and keys --------------------------------------------------

    def xdotool(self, *argumentos, plazo=20):
        try:
            r = subprocess.run(["xdotool"] + [str(a) for a in argumentos],
                               env=self.entorno, capture_output=True,
                               timeout=plazo)
        except subprocess.TimeoutExpired:
            raise FALLO("xdotool %s did not finish within %g s"
                        % (" ".join(map(str, argumentos)), plazo))
        if r.returncode != 0:
            raise FALLO("xdotool %s failed: %s" % (" ".join(map(str, argumentos)),
                                                   r.stderr.decode(errors="replace")))
        return r.stdout.decode().strip()

    def buscaventana(self):
        """Find the window as a person sees it appear, and give it the focus."""
        ids = self.xdotool("search", "--sync", "--name", "^RETRATERO", plazo=30).split()
        self.ventana = int(ids[0])
        geometria = dict(linea.split("=", 1) for linea in
                         self.xdotool("getwindowgeometry", "--shell", self.ventana).split())
        if (int(geometria["WIDTH"]), int(geometria["HEIGHT"])) != (ANCHO, ALTO):
            raise FALLO("the window is %sx%s, not %dx%d"
                        % (geometria["WIDTH"], geometria["HEIGHT"], ANCHO, ALTO))
        self.origen = (int(geometria["X"]), int(geometria["Y"]))
        self.xdotool("windowfocus", "--sync", self.ventana)
        # The focus reaches the program as events too: the first press waits
        # for them to be taken as it waits for a release.
        self._ultimoenvio = time.monotonic()
        return self.ventana

    def _calma(self):
        # The program looks at the keys held whenever it takes an event, one
        # event a pass, and takes none while an action runs: a press must
        # not find the previous release still queued, or both events see it
        # held.  So wait after the last release (or other event of ours), and
        # after the program last wrote (it is back in its loop by then and
        # drains the queue).
        with self._cambio:
            escrito = self.llegadas[-1][1] if self.llegadas else 0.0
        pausa = max(self._ultimoenvio + ENTRE_TECLAS, escrito + 0.3) - time.monotonic()
        if pausa > 0:
            time.sleep(pausa)

    def pulsa(self, tecla, veces=1):
        """Hold a key as a person does, long enough for the program's ten
        looks a second to see it held, and let go before the next one."""
        for _ in range(veces):
            self._calma()
            self.xdotool("keydown", tecla)
            time.sleep(TECLA_PULSADA)
            self.xdotool("keyup", tecla)
            self._ultimoenvio = time.monotonic()

    def aritmo(self, *teclas, abajo=0.05, arriba=0.05):
        """Keys pressed one after another at a person's pace, ten a second by
        default: each held `abajo` s, then `arriba` s up before the next.
        One xdotool run times them all, whatever the program is doing."""
        self._calma()
        orden = []
        for tecla in teclas:
            orden += ["keydown", tecla, "sleep", abajo, "keyup", tecla, "sleep", arriba]
        self.xdotool(*orden)
        self._ultimoenvio = time.monotonic()

    def toca(self, tecla):
        """An instant tap: the key pressed and let go at once (xdotool key),
        quicker than the program looks."""
        self._calma()
        self.xdotool("key", tecla)
        self._ultimoenvio = time.monotonic()

    def aprieta(self, tecla):
        """Press and keep holding (suelta lets go); returns when the press
        was sent."""
        self._calma()
        antes = time.monotonic()
        self.xdotool("keydown", tecla)
        return antes

    def suelta(self, tecla):
        self.xdotool("keyup", tecla)
        self._ultimoenvio = time.monotonic()

    def pidecierre(self):
        """The window manager's close request, spaced from the events before
        and after it as a key press is, so that it is taken on a pass of its
        own and a later press does not find it still queued."""
        self._calma()
        pidecierre(self.xvfb.display, self.ventana)
        self._ultimoenvio = time.monotonic()

    def mueveraton(self):
        """A small mouse movement over the window: an event with no key."""
        self._raton = 1 - self._raton
        self.xdotool("mousemove", "--window", self.ventana, 300 + 7 * self._raton, 400)

    def titulo(self):
        return titulo(self.xvfb.display, self.ventana)

    def captura(self, nombre):
        """Screenshot of the window, kept as <nombre>.png in the run's folder."""
        self.ncapturas += 1
        ruta = os.path.join(self.carpeta, "%02d-%s.png" % (self.ncapturas, nombre))
        x, y = self.origen
        corte = "%dx%d+%d+%d" % (ANCHO, ALTO, x, y)
        r = subprocess.run(["import", "-window", "root", "-crop", corte, "+repage", "-depth", "8", "ppm:-"],
                           env=self.entorno, capture_output=True, timeout=30)
        if r.returncode != 0:
            raise FALLO("import failed: %s" % r.stderr.decode(errors="replace"))
        imagen = IMAGEN.deppm(r.stdout, ruta)
        if (imagen.ancho, imagen.alto) != (ANCHO, ALTO):
            raise FALLO("the screenshot is %dx%d" % (imagen.ancho, imagen.alto))
        imagen.guardapng(ruta)
        return imagen

    def capturacuando(self, nombre, que, condicion, plazo=5):
        """A screenshot once it shows what condicion looks for (que says
        what).  For what prints its trace before its flip, or no trace at
        all: there only the screen says when the new picture is on it."""
        limite = time.monotonic() + plazo
        while True:
            imagen = self.captura(nombre)
            if condicion(imagen):
                return imagen
            if time.monotonic() >= limite:
                raise ESPERA("%s: no %s within %g s" % (imagen.ruta, que, plazo))
            if not self.vivo():
                raise ESPERA("%s: no %s, and the program has ended (status %s)"
                             % (imagen.ruta, que, self.proceso.poll()))

    # -- a copy held on a named pipe ----------------------------------------

    @contextlib.contextmanager
    def congelada(self, tuberia, datos, plazo=15):
        """Holds the copy of a picture that is a named pipe while the block
        runs, then feeds it datos and lets it end.  The program has the pipe
        open for reading once a non-blocking open for writing succeeds (until
        then it fails with ENXIO, fifo(7)); the descriptor so opened is kept:
        while a writer has the pipe open and has written nothing, the copy
        waits for its bytes, and the export waits for the copy.  The block
        gets that descriptor, to feed part of the picture itself."""
        limite = time.monotonic() + plazo
        while True:
            try:
                escritor = os.open(tuberia, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno != errno.ENXIO:
                    raise
            if not self.vivo():
                raise FALLO("the program ended before it read %s (status %s)"
                            % (tuberia, self.proceso.poll()))
            if time.monotonic() >= limite:
                raise ESPERA("the program did not open %s for reading within %g s" % (tuberia, plazo))
            time.sleep(0.02)
        try:
            yield escritor
            os.set_blocking(escritor, True)
            vista = memoryview(datos)
            while vista:
                vista = vista[os.write(escritor, vista):]
        finally:
            os.close(escritor)

    def capturaquieta(self, nombre, antes, que="frame", condicion=lambda imagen: True, plazo=5):
        """The screenshot of a frame held by congelada, once the window shows
        something other than antes (what it showed before this frame) that
        condicion accepts, and holds it over two screenshots in a row.  The
        program reads the picture of frame i while it draws that frame, so
        when the pipe is open the window may still show the frame before."""
        anterior = [antes]

        def quieta(imagen):
            previa, anterior[0] = anterior[0], imagen
            return imagen.datos != antes.datos and imagen.datos == previa.datos and condicion(imagen)

        return self.capturacuando(nombre, "%s other than %s holding still" % (que, antes.ruta), quieta, plazo)


class SESION:
    """An X server and the program on it, torn down on leaving."""

    def __init__(self, programa, carpetatrabajo, casa, carpeta, argumentos=(), variables=None):
        self.xvfb = XVFB(carpeta)
        self.args = (programa, carpetatrabajo, casa, carpeta)
        self.argumentos = argumentos
        self.variables = variables
        self.programa = None

    def __enter__(self):
        try:
            self.xvfb.arranca()
            self.programa = PROGRAMA(*self.args[:3], self.xvfb, self.args[3], self.argumentos,
                                     self.variables).arranca()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self.programa

    def __exit__(self, *_):
        try:
            if self.programa:
                self.programa.termina()
        finally:
            self.xvfb.para()
