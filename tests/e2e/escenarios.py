"""The end-to-end scenarios: each writes its own fixture home, runs the
program under its own X server as a person would, and checks the traces,
the files and, where only the screen shows it, screenshots."""

import os
import signal
import time

import casas
from casas import CARPETA, SINSALTO, TUBERIA, binario
from conductor import ALTO, CLASES, ESPERA, FALLO, SESION, TECLA_PULSADA, protocolos

MENU_Y = (220, 230, 240, 250, 260)      # the five menu entries, 10 px apart
TRES = b"Operador igual Ccadena\nStrcp\nReturn \n"   # one carousel advance
TITULO_MENU = "RETRATERO  -> Menú Principal <-".encode()
TITULO_TODOS = "RETRATERO: ->Redistribullendo imágenes<-".encode()


def comprueba(condicion, mensaje, *datos):
    if not condicion:
        raise FALLO(mensaje % datos if datos else mensaje)


# ---------------------------------------------------------------------------
# Steps shared by the scenarios
# ---------------------------------------------------------------------------

def conraton(prog, texto, plazo=4):
    """Wait for a redraw that the next event makes; if none comes (the key
    release was taken earlier), move the mouse as a person would."""
    try:
        return prog.espera(texto, plazo=plazo, exacto=True)
    except ESPERA:
        prog.mueveraton()
        return prog.espera(texto, plazo=10, exacto=True)


def abre(prog):
    """The window appears, gets the focus, and the picker draws its list on
    the first event: its trace is the highlighted row, 0."""
    prog.buscaventana()
    conraton(prog, b"0\n")


def eligecuenta(prog, casa, cuenta, abajo=0):
    """Move the picker's highlight down and take the account; wait for the
    start-up to reach the menu's first redraw."""
    for fila in range(1, abajo + 1):
        prog.pulsa("Down")
        prog.espera(b"DOWN%d\n" % fila, exacto=True)
    prog.pulsa("Return")
    esperamenu(prog, casa, cuenta)


def esperamenu(prog, casa, cuenta):
    """Once the picker has taken the account: its counts, the start-up's
    traces and the menu's first redraw."""
    nficheros, nimagenes = casas.recuento(casa, cuenta)
    prog.espera(b"Encontrados %d archivos de los que son imagenes %d\n"
                % (nficheros, nimagenes), exacto=True)
    prog.espera(b"Refresco\nRefresco\n")       # "Prueba", "Purbas"
    conraton(prog, b"Refresco\n")               # the menu


def menu(prog, tecla, veces=1, toques=False):
    """Up or Down in the menu, held or tapped: each press prints its name
    and redraws."""
    for _ in range(veces):
        (prog.toca if toques else prog.pulsa)(tecla)
        prog.espera(tecla.upper().encode() + b"Refresco\n", exacto=True)


def terminacopia(prog, resultado=100):
    """After Return on an export: the completion screen's flip, then, once
    the returned check is called, 4 s on it and the result printed with %i
    and the menu redrawn."""
    i = prog.espera(b"Refresco\n", plazo=60, exacto=True)
    return lambda: _resultado(prog, prog.momento(i), resultado)


def _resultado(prog, visto, resultado):
    # "%i" has no line end: it comes out with the redraw's "Refresco\n"
    i = prog.espera(b"%dRefresco\n" % resultado, plazo=15, exacto=True)
    quieta = prog.momento(i) - visto
    comprueba(3.9 <= quieta <= 8, "the completion screen stayed %.1f s, not 4", quieta)


def fotografia(raiz):
    vista = {}
    for carpeta, subcarpetas, archivos in os.walk(raiz):
        for n in subcarpetas + archivos:
            ruta = os.path.join(carpeta, n)
            st = os.lstat(ruta)
            vista[os.path.relpath(ruta, raiz)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return vista


def copiasiguales(casa, esperadas):
    hechas = casas.copiashechas(casa)
    faltan = sorted(set(esperadas) - set(hechas))
    sobran = sorted(set(hechas) - set(esperadas))
    distintas = sorted(r for r in set(esperadas) & set(hechas) if hechas[r] != esperadas[r])
    comprueba(not faltan and not sobran and not distintas,
              "copies under saves amsn: missing %s, unexpected %s, different %s",
              faltan, sobran, distintas)


# ---------------------------------------------------------------------------
# Screen checks
# ---------------------------------------------------------------------------

def compruebamenu(img, seleccion):
    """The selected entry in AZUL, the four others in BLANCO."""
    for entrada, y in enumerate(MENU_Y):
        # the letters' bodies; the font's tails reach into the next line
        azul = img.cuenta("AZUL", 0, y + 3, 125, y + 11)
        blanco = img.cuenta("BLANCO", 0, y + 3, 125, y + 11)
        if entrada == seleccion:
            comprueba(azul >= 25 and blanco <= azul // 4,
                      "%s: menu entry %d is selected but shows %d blue and %d white pixels",
                      img.ruta, entrada, azul, blanco)
        else:
            comprueba(blanco >= 25 and azul <= 3,
                      "%s: menu entry %d is not selected but shows %d blue and %d white pixels",
                      img.ruta, entrada, azul, blanco)


def conselector(img):
    """The picker's red title: its list is drawn (it prints the highlighted
    row just before its flip, so the trace alone does not say so)."""
    return img.cuenta("ROJO", 190, 4, 410, 13) >= 40


def conrechazo(img):
    """The picker's yellow refusal message (written to standard error
    before it is drawn)."""
    return len(img.columnas("AMARILLO", 130, 0, 480, 60)) >= 150


def cursorlista(img, fila=None):
    """The list browser's cursor: a green row number (on row fila, if given)."""
    y0, y1 = (0, ALTO) if fila is None else (10 * fila + 3, 10 * fila + 10)
    return img.cuenta("VERDE", 0, y0, 16, y1) >= 5


def hojealista(prog, teclas, toques=False):
    """Return on the menu's "Lista de contactos", then each key in the list
    browser, held or tapped; returns the screenshot of the last page.  The
    browser prints nothing as it redraws, and each redraw flips the bare sky
    before the names: after each key, wait for a page unlike the one before
    with its cursor on it."""
    pulsa = prog.toca if toques else prog.pulsa
    pulsa("Return")
    img = prog.capturacuando("lista", "first page of the list with the cursor on row 0",
                             lambda i: cursorlista(i, 0))
    for tecla in teclas:
        antes = img
        pulsa(tecla)
        img = prog.capturacuando("lista", "new page of the list after %s" % tecla,
                                 lambda i: i.datos != antes.datos and cursorlista(i))
    return img


def recorte(img, x0, y0, x1, y1):
    fila = img.ancho * 3
    return b"".join(img.datos[y * fila + x0 * 3:y * fila + x1 * 3] for y in range(y0, y1))


def xnombre(img):
    """Left edge of the current contact's name, in AMARILLO on entry 2's line."""
    columnas = img.columnas("AMARILLO", 130, 243, 420, 252)
    comprueba(len(columnas) >= 20, "%s: no yellow contact name on the third menu line", img.ruta)
    return columnas[0]


def manchas(img, clase, x0, y0, x1, y1):
    """Groups of touching pixels of a class in a box, largest first."""
    es = CLASES[clase]
    libres = {(x, y) for y in range(y0, y1) for x in range(x0, x1) if es(img.pixel(x, y))}
    grupos = []
    while libres:
        pila = [libres.pop()]
        grupo = []
        while pila:
            x, y = pila.pop()
            grupo.append((x, y))
            for v in ((x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                if v in libres:
                    libres.remove(v)
                    pila.append(v)
        grupos.append(grupo)
    return sorted(grupos, key=len, reverse=True)


def compruebaacento(img, x0, y0):
    """"OPERACION CONCLUIDA CON ÉXITO" in blue from (x0, y0): four words,
    and over the first letter of the last one, and nowhere else, an acute
    accent: a short stroke rising to the right."""
    filas = [y for y in range(y0, y0 + 25) if img.cuenta("AZUL", x0, y, x0 + 280, y + 1) >= 20]
    comprueba(len(filas) >= 8, "%s: no blue completion message at y %d", img.ruta, y0)
    arriba, abajo = filas[0], filas[-1]
    palabras = []
    for x in img.columnas("AZUL", x0 - 5, arriba, x0 + 300, abajo + 1):
        if palabras and x - palabras[-1][1] <= 4:
            palabras[-1][1] = x
        else:
            palabras.append([x, x])
    # the galaxy's blue specks make columns of their own, a pixel or two wide
    palabras = [p for p in palabras if p[1] - p[0] >= 6]
    comprueba(len(palabras) == 4, "%s: the completion message shows %d words, not 4: %s",
              img.ruta, len(palabras), palabras)
    comprueba(abs(palabras[0][0] - x0) <= 3,
              "%s: the completion message starts at x %d, not %d", img.ruta, palabras[0][0], x0)
    marcas = [m for m in manchas(img, "AZUL", palabras[0][0], arriba - 7, palabras[-1][1] + 1, arriba)
              if len(m) >= 3]
    comprueba(len(marcas) == 1, "%s: %d marks above the capitals, not one accent", img.ruta, len(marcas))
    marca = marcas[0]
    xs = [x for x, _ in marca]
    inicio = palabras[3][0]
    comprueba(min(xs) >= inicio - 1 and max(xs) <= inicio + 10,
              "%s: the mark above the capitals is at x %d..%d, not over the É at %d",
              img.ruta, min(xs), max(xs), inicio)
    comprueba(max(xs) - min(xs) <= 5, "%s: the mark over the É is %d px wide, too wide for an acute",
              img.ruta, max(xs) - min(xs) + 1)
    primera = min(y for _, y in marca)
    ultima = max(y for _, y in marca)

    def medio(fila):
        return sum(x for x, y in marca if y == fila) / sum(1 for _, y in marca if y == fila)

    comprueba(ultima > primera and medio(primera) > medio(ultima),
              "%s: the mark over the É does not rise to the right (an acute does)", img.ruta)


def columnasbarra(img):
    """x of the columns where the progress bar's red fills at least half of
    its 10 px at y 50..59 (the percentage text covers some of it)."""
    return [x for x in range(600) if sum(img.pixel(x, y) == (255, 0, 0) for y in range(50, 60)) >= 5]


def conbarra(porcentaje):
    """Whether a screenshot shows the progress bar as long as porcentaje
    makes it: the frame of that picture, not the one before."""
    fin = 10 + porcentaje * 580 // 100 - 1

    def es(img):
        columnas = columnasbarra(img)
        return bool(columnas) and (columnas[0], columnas[-1]) == (10, fin)

    return es


def compruebabarra(img, porcentaje, contitulo, archivo):
    """One progress frame: the red bar at (10, 50), 10 px high and
    porcentaje * 580 / 100 wide; the file name in blue at y 55 centred by its
    length; the percentage text at half the bar's width; the title only from
    the second frame on."""
    ancho = porcentaje * 580 // 100
    columnas = columnasbarra(img)
    comprueba(columnas, "%s: no progress bar at y 50..59", img.ruta)
    comprueba(columnas[0] == 10 and columnas[-1] == 10 + ancho - 1
              and len(columnas) >= 0.9 * ancho,
              "%s: the bar covers x %d..%d (%d columns), not 10..%d for %d%%",
              img.ruta, columnas[0], columnas[-1], len(columnas), 10 + ancho - 1, porcentaje)
    for y0, y1 in ((46, 50), (60, 64)):
        fuera = img.cuenta("BARRA", 10, y0, 10 + ancho, y1)
        comprueba(fuera == 0, "%s: %d bar pixels at y %d..%d: the bar is not 10 px high",
                  img.ruta, fuera, y0, y1 - 1)
    nombre = img.columnas("AZUL", 100, 58, 500, 68)
    esperado = 300 - 3 * len(archivo)
    comprueba(nombre and abs(nombre[0] - esperado) <= 3,
              "%s: the file name starts at x %s, not %d", img.ruta, nombre[:1], esperado)
    # white over the bar: there the sky (and its stars) is painted over
    claro = [x for x in range(10, 10 + ancho) if any(min(img.pixel(x, y)) >= 120 for y in range(50, 58))]
    esperado = porcentaje * 580 // 200
    comprueba(claro and abs(claro[0] - esperado) <= 3,
              "%s: the percentage text starts at x %s, not %d", img.ruta, claro[:1], esperado)
    titulo = img.cuenta("ROJO", 190, 36, 440, 48)
    if contitulo:
        comprueba(titulo >= 60, "%s: no red title at y 35 (%d red pixels)", img.ruta, titulo)
    else:
        comprueba(titulo == 0, "%s: the first frame already shows the title (%d red pixels)",
                  img.ruta, titulo)


# ---------------------------------------------------------------------------
# The scenarios
# ---------------------------------------------------------------------------

def arranque(entorno):
    """Start-up traces, byte for byte and in order, on a home with a
    non-hotmail account, two hotmail ones, repeated contacts, an address in
    capitals and a picture with no metadata file."""
    casa = entorno.casa
    tabla = casas.escribecasa(casa, {
        "carl_gmail_com": [("dave@gmail.com", binario("d", 50))],
        "ana_hotmail_com": [
            ("luis@hotmail.com", binario("l0", 300)),
            ("Zoe@msn.com", binario("z0", 200)),
            ("carmen@yahoo.es", binario("c0", 100)),
            ("luis@hotmail.com", binario("l1", 400)),
            ("carmen@yahoo.es", binario("c1", 150)),
        ],
        "pepe_hotmail_es": [("x@y.z", binario("x", 10))],
    })
    with open(os.path.join(casas.cachede(casa, "ana_hotmail_com"), "f" * 56 + ".png"), "wb") as f:
        f.write(binario("suelta", 64))
    comprueba([d for _, d in casas.cuentasqueofrece(casa)]
              == ["ana@hotmail.com", "carl_gmail_com", "pepe@hotmail.es"],
              "fixture: unexpected accounts")
    nficheros, nimagenes = casas.recuento(casa, "ana_hotmail_com")
    comprueba((nficheros, nimagenes) == (13, 6), "fixture: cache has %d entries, %d pictures",
              nficheros, nimagenes)
    with entorno.sesion() as prog:
        abre(prog)
        prog.pulsa("Return")
        esperado = (b"Encontrados 13 archivos de los que son imagenes 6\n"
                    b"Hay 13 archivos en los que buscar :-s\n"
                    b"Cargando fondo...." + TRES * 3)
        for i, (direccion, _) in enumerate(casas.contactos(tabla["ana_hotmail_com"])):
            esperado += b"Se ha cargado : %d %s\n" % (i, direccion.encode())
        esperado += b"Refresco\nRefresco\n"
        prog.espera(esperado, exacto=True)
        conraton(prog, b"Refresco\n")
        # Nothing more may come of the start-up: a key's trace right after the
        # menu's shows the program taking events with nothing else written.
        menu(prog, "Down")
        comprueba(prog.todo() == b"0\n" + esperado + b"Refresco\n" + b"DOWNRefresco\n",
                  "standard output after start-up: %r", prog.todo())
        comprueba(prog.errores() == b"", "standard error: %r", prog.errores())
        comprueba(prog.titulo() == b"RETRATERO", "window title %r", prog.titulo())


def rechazo(entorno):
    """The picker refuses an account with an empty cache: the message in
    yellow for 3 s over a screen without the list, the list again, and then
    Down and Return take the next account."""
    casa = entorno.casa
    casas.escribecasa(casa, {
        "eva_hotmail_com": [],
        "pepe_hotmail_es": [("ana@hotmail.com", binario("a", 100)),
                            ("bea@msn.com", binario("b", 100))],
    })
    with entorno.sesion() as prog:
        abre(prog)
        img = prog.capturacuando("selector", "picker", conselector)
        # rows at y 20 + 10 k: eva highlighted (VERDE), pepe in BLANCO, SALIR in ROSA
        comprueba(img.cuenta("ROJO", 190, 4, 410, 13) >= 40, "%s: no red title", img.ruta)
        comprueba(img.cuenta("VERDE", 200, 23, 400, 31) >= 25, "%s: row 0 is not highlighted", img.ruta)
        comprueba(img.cuenta("BLANCO", 200, 33, 400, 41) >= 25, "%s: row 1 is not white", img.ruta)
        comprueba(img.cuenta("ROSA", 280, 43, 330, 51) >= 10, "%s: no pink SALIR", img.ruta)

        pulsada = prog.aprieta("Return")
        time.sleep(TECLA_PULSADA)
        prog.suelta("Return")
        linea = "Error!! El contacto eva@hotmail.com no tiene imágenes guardadas o caché\n".encode()
        prog.esperaerror(linea)
        img = prog.capturacuando("rechazo", "refusal message", conrechazo)
        amarillo = img.filas("AMARILLO", 130, 0, 480, 60)
        comprueba(len(img.columnas("AMARILLO", 130, 0, 480, 60)) >= 150 and amarillo
                  and 10 <= amarillo[0] <= 15 and amarillo[-1] <= 27,
                  "%s: no yellow refusal message at y 10 (yellow rows %s)", img.ruta, amarillo)
        for clase in ("VERDE", "ROSA"):
            comprueba(img.cuenta(clase, 0, 0, 600, 120) == 0,
                      "%s: the list is still on screen (%s pixels)", img.ruta, clase)
        comprueba(img.cuenta("ROJO", 190, 4, 410, 10) == 0, "%s: the title is still on screen", img.ruta)

        pausa = prog.momento(prog.espera(b"0\n", plazo=10, exacto=True)) - pulsada
        comprueba(3.0 <= pausa <= 6, "the refusal stayed %.1f s, not 3", pausa)
        img = prog.capturacuando("selectorotravez", "picker again", conselector)
        comprueba(img.cuenta("VERDE", 200, 23, 400, 31) >= 25, "%s: row 0 is not highlighted again", img.ruta)
        comprueba(img.cuenta("AMARILLO", 130, 0, 480, 60) == 0, "%s: the message stayed", img.ruta)

        eligecuenta(prog, casa, "pepe_hotmail_es", abajo=1)
        img = prog.captura("menu")
        # the account chosen, in 24-point red at the top
        comprueba(img.cuenta("ROJO", 100, 5, 500, 30) >= 150, "%s: no account address at the top", img.ruta)
        comprueba(prog.errores() == linea, "standard error: %r", prog.errores())


def modonormal(entorno):
    """"Modo Normal": every picture of every contact under saves amsn, byte
    for byte, in listing order; the completion screen with its accent; the
    result 100 printed after it; the aMSN folder untouched."""
    casa = entorno.casa
    tabla = casas.escribecasa(casa, {
        "ana_hotmail_com": [
            ("luis.martin@hotmail.com", binario("l0", 3000)),
            ("MARTA@HOTMAIL.COM", binario("m0", 500)),
            ("luis.martin@hotmail.com", binario("l1", 200 * 1024)),   # several blocks
            ("sara@msn.com", binario("s0", 1)),
            ("sinarroba", binario("n0", 700)),
            ("luis.martin@hotmail.com", binario("l2", 0)),
            ("MARTA@HOTMAIL.COM", binario("m1", 800)),
        ],
        "otra_hotmail_com": [("nadie@hotmail.com", binario("o", 90))],
    })
    antes = fotografia(os.path.join(casa, ".amsn"))
    with entorno.sesion() as prog:
        abre(prog)
        eligecuenta(prog, casa, "ana_hotmail_com")
        prog.pulsa("Return")
        resultado = terminacopia(prog)
        img = prog.captura("completado")
        compruebaacento(img, 165, 240)
        comprueba(img.cuenta("AMARILLO", 0, 250, 600, 270) == 0,
                  "%s: the note shows after a complete copy", img.ruta)
        comprueba(casas.albumes(casa) == ["ana@hotmail.com.html"], "albums written: %s", casas.albumes(casa))
        comprueba(img.cuenta("BLANCO", *LINEAALBUM) >= 40, "%s: no Álbum: line at (10, 300)", img.ruta)
        comprueba(prog.titulo() == TITULO_TODOS, "window title during the completion screen: %r",
                  prog.titulo())
        resultado()
        comprueba(prog.titulo() == TITULO_MENU, "window title after it: %r", prog.titulo())
        copiasiguales(casa, casas.copiasde(tabla["ana_hotmail_com"]))
        comprueba(casas.carpetashechas(casa) == ["MARTA", "luis.martin", "sara", "sinarroba"],
                  "folders under saves amsn: %s", casas.carpetashechas(casa))
        comprueba(prog.errores() == b"Error o no hay contactos :-(\n", "standard error: %r", prog.errores())
    comprueba(fotografia(os.path.join(casa, ".amsn")) == antes, "the program changed the .amsn folder")


# Where the completion screen's "Álbum:" line starts (x0, y0, x1, y1), clear of the stars.
LINEAALBUM = (10, 302, 300, 316)

CARRUSEL = ["ana@hotmail.com", "beto@msn.com", "carla@yahoo.es", "dani@hotmail.es", "elena@gmail.com"]


def carrusel(entorno):
    """After start-up the carousel has made the fourth contact current; each
    "Sigueinte Contacto" moves to the next (the fifth, then the first, by
    wrapping) and "Copiar solo avatares de: " copies that contact alone."""
    casa = entorno.casa
    entradas = []
    for i, d in enumerate(CARRUSEL):
        entradas += [(d, binario(d + "0", 100 + i)), (d, binario(d + "1", 50 + i))]
    entradas.reverse()          # listing order is not the address order
    casas.escribecasa(casa, {"ana_hotmail_com": entradas})
    with entorno.sesion() as prog:
        abre(prog)
        eligecuenta(prog, casa, "ana_hotmail_com")
        hechas = {}
        menu(prog, "Down")                          # "Sigueinte Contacto"
        for actual in ("elena@gmail.com", "ana@hotmail.com"):
            prog.pulsa("Return")
            prog.espera(TRES + b"Refresco\n", plazo=20, exacto=True)
            menu(prog, "Down")                      # "Copiar solo avatares de: "
            prog.pulsa("Return")
            resultado = terminacopia(prog)
            img = prog.captura("completado-" + actual)
            comprueba(img.cuenta("BLANCO", *LINEAALBUM) == 0, "%s: an Álbum: line after one contact's copy",
                      img.ruta)
            titulo = ("RETRATERO: ->copiando %s<-" % actual).encode()
            comprueba(prog.titulo() == titulo, "window title %r, not %r", prog.titulo(), titulo)
            resultado()
            hechas.update(casas.copiasde(entradas, solo=actual))
            copiasiguales(casa, hechas)
            menu(prog, "Up")                        # back to "Sigueinte Contacto"
        comprueba(b" No es : " not in prog.todo(), "the copy searched past the current contact")
        comprueba(prog.errores() == b"", "standard error: %r", prog.errores())


def lista(entorno):
    """The list browser: Down twice, Right to the next page (back to its
    first row), Down, Return chooses name 47; the single copy then copies
    that contact alone."""
    casa = entorno.casa
    direcciones = ["contacto%02d@hotmail.com" % i for i in range(60)]
    entradas = [(d, binario(d, 30 + i)) for i, d in enumerate(direcciones)]
    casas.escribecasa(casa, {"ana_hotmail_com": entradas[::-1]})
    elegido = direcciones[47]
    with entorno.sesion() as prog:
        abre(prog)
        eligecuenta(prog, casa, "ana_hotmail_com")
        menu(prog, "Down", 3)                      # "Lista de contactos"
        img = hojealista(prog, ("Down", "Down", "Right", "Down"))
        # the cursor on row 1: number in VERDE at x 1, name in ROJO at x 16
        comprueba(img.cuenta("VERDE", 0, 13, 16, 20) >= 5, "%s: no green number on row 1", img.ruta)
        comprueba(img.cuenta("ROJO", 16, 13, 200, 20) >= 30, "%s: no red name on row 1", img.ruta)
        for fila in (0, 2, 12):
            y = 10 * fila
            comprueba(img.cuenta("AMARILLO", 0, y + 3, 16, y + 10) >= 5 and
                      img.cuenta("AZUL", 16, y + 3, 200, y + 10) >= 20,
                      "%s: row %d is not a yellow number and a blue name", img.ruta, fila)
        # 60 names from 46: rows 0..13, no row number below
        comprueba(img.cuenta("AMARILLO", 0, 143, 16, 480) == 0, "%s: rows past name 59", img.ruta)
        comprueba(b"Devuelvo" not in prog.despues(), "chose before Return")
        prog.pulsa("Return")
        prog.espera(b"Devuelvo: %s\nContactoac: %s\nRefresco\n" % (elegido.encode(), elegido.encode()),
                    exacto=True)
        menu(prog, "Up")                           # "Copiar solo avatares de: "
        prog.pulsa("Return")
        resultado = terminacopia(prog)
        resultado()
        copiasiguales(casa, casas.copiasde(entradas, solo=elegido))
        comprueba(b" No es : " not in prog.todo(), "the copy searched past the chosen contact")
        comprueba(prog.errores() == b"", "standard error: %r", prog.errores())


def salir(entorno):
    """"Salir" in the menu, and "SALIR" in the picker, end the program with
    exit status 1 and nothing on standard error."""
    casa = entorno.casa
    casas.escribecasa(casa, {"ana_hotmail_com": [("bea@msn.com", binario("b", 10))]})
    with entorno.sesion() as prog:
        abre(prog)
        prog.pulsa("Up")                          # row 0 -> SALIR
        prog.espera(b"UP1\n", exacto=True)
        prog.pulsa("Return")
        estado = prog.esperafin()
        comprueba(estado == 1, "SALIR: exit status %d, not 1", estado)
        comprueba(prog.todo() == b"0\nUP1\n", "SALIR: standard output %r", prog.todo())
        comprueba(prog.errores() == b"", "SALIR: standard error %r", prog.errores())
    with entorno.sesion() as prog:
        abre(prog)
        eligecuenta(prog, casa, "ana_hotmail_com")
        menu(prog, "Up")                          # 0 -> 4, "Salir"
        prog.pulsa("Return")
        estado = prog.esperafin()
        comprueba(estado == 1, "Salir: exit status %d, not 1", estado)
        comprueba(prog.despues() == b"", "Salir: standard output after the menu: %r", prog.despues())
        comprueba(prog.errores() == b"", "Salir: standard error %r", prog.errores())
    comprueba(casas.carpetashechas(casa) is None, "quitting made the save folder")


def cierre(entorno):
    """A window manager's close request (WM_DELETE_WINDOW) ends the program
    as "Salir" does, with exit status 1 and nothing more written, on the
    screen that takes it: the picker, the main menu, the list browser, and
    the menu after an export it came during, once every picture is copied
    and the completion screen has had its 4 s."""
    casa = entorno.casa
    contenido = binario("a", 3000)
    entradas = [("ana@hotmail.com", TUBERIA), ("bea@msn.com", binario("b", 10))]
    casas.escribecasa(casa, {"ana_hotmail_com": entradas})
    tuberia, = casas.tuberiasde(casa, "ana_hotmail_com")

    def selector(prog):
        prog.pidecierre()

    def menuprincipal(prog):
        eligecuenta(prog, casa, "ana_hotmail_com")
        prog.pidecierre()

    def listacontactos(prog):
        eligecuenta(prog, casa, "ana_hotmail_com")
        menu(prog, "Down", 3)                     # "Lista de contactos"
        hojealista(prog, ())
        prog.pidecierre()

    def trasexportar(prog):
        eligecuenta(prog, casa, "ana_hotmail_com")
        prog.pulsa("Return")                      # "Modo Normal"
        with prog.congelada(tuberia, contenido):
            prog.pidecierre()
        terminacopia(prog)()

    casos = (("the picker", selector, b""), ("the menu", menuprincipal, b""),
             ("the list browser", listacontactos, b""),
             ("the menu after an export", trasexportar, b"Error o no hay contactos :-(\n"))
    for donde, llega, errores in casos:
        with entorno.sesion() as prog:
            abre(prog)
            comprueba("WM_DELETE_WINDOW" in protocolos(prog.xvfb.display, prog.ventana),
                      "the window does not take close requests: WM_PROTOCOLS %s",
                      protocolos(prog.xvfb.display, prog.ventana))
            llega(prog)
            try:
                estado = prog.esperafin()
            except FALLO as e:
                raise FALLO("%s: %s" % (donde, e))
            comprueba(estado == 1, "%s: exit status %d, not 1", donde, estado)
            comprueba(prog.despues() == b"", "%s: standard output after the close request: %r",
                      donde, prog.despues())
            comprueba(prog.errores() == errores, "%s: standard error %r", donde, prog.errores())
    copiasiguales(casa, {**casas.copiasde(entradas), "ana/ana_0.png": contenido,
                         "ana/.contacto": casas.registro("ana@hotmail.com")})


def toques(entorno):
    """Instant taps (a press and its release sent at once, xdotool key) each
    act once, as a held key does: Down and Return in the picker, in the main
    menu and in the list browser, which makes the fourth name current."""
    casa = entorno.casa
    direcciones = ["contacto%02d@hotmail.com" % i for i in range(20)]
    casas.escribecasa(casa, {"ana_hotmail_com": [(d, binario(d, 30 + i)) for i, d in enumerate(direcciones)],
                             "bea_hotmail_com": [("x@y.z", binario("x", 10))]})
    elegido = direcciones[3].encode()
    with entorno.sesion() as prog:
        abre(prog)
        for fila in (1, 2, 0):                    # the two accounts, SALIR, and round again
            prog.toca("Down")
            prog.espera(b"DOWN%d\n" % fila, exacto=True)
        prog.toca("Return")
        esperamenu(prog, casa, "ana_hotmail_com")
        menu(prog, "Down", 3, toques=True)        # "Lista de contactos"
        img = hojealista(prog, ("Down",) * 3, toques=True)
        comprueba(cursorlista(img, 3), "%s: the cursor is not on row 3", img.ruta)
        prog.toca("Return")
        prog.espera(b"Devuelvo: %s\nContactoac: %s\nRefresco\n" % (elegido, elegido), exacto=True)
        # nothing came of the taps but that: a held key's trace is next
        menu(prog, "Up")
        comprueba(prog.errores() == b"", "standard error: %r", prog.errores())


def aunritmo(entorno):
    """Keys at a person's pace, 50 ms down and 50 ms up: three Downs move the
    picker and the menu three rows each, and Down, Down, Down, Return in the
    menu opens the list browser; Return held on an account while the pointer
    moves starts no export, and the menu acts on Return once it is pressed
    again; a 30 ms tap of Return on an account, right after the picker has
    answered a key, has the menu drawn with no further event."""
    casa = entorno.casa
    direcciones = ["contacto%d@hotmail.com" % i for i in range(3)]
    cuentas = ["ana_hotmail_com", "bea_hotmail_com", "carla_hotmail_com", "dora_hotmail_com"]   # rows 0-3
    tabla = casas.escribecasa(casa, {c: [(d, binario(c + d, 40 + i)) for i, d in enumerate(direcciones)]
                                     for c in cuentas})
    with entorno.sesion() as prog:
        abre(prog)
        prog.aritmo("Down", "Down", "Down")
        prog.espera(b"DOWN1\nDOWN2\nDOWN3\n", exacto=True)
        time.sleep(0.5)
        comprueba(prog.despues() == b"", "the picker moved on after three Downs: %r", prog.despues())
        prog.pulsa("Return")
        esperamenu(prog, casa, cuentas[3])
        prog.aritmo("Down", "Down", "Down", "Return")
        prog.espera(b"DOWNRefresco\n" * 3, exacto=True)
        prog.capturacuando("lista", "the list browser, cursor on row 0", lambda i: cursorlista(i, 0))
        comprueba(prog.vivo() and prog.despues() == b"", "after Return on Lista de contactos: %r", prog.despues())
        prog.pulsa("Return")
        prog.espera(b"Devuelvo: %s\n" % direcciones[0].encode(), exacto=True)

    with entorno.sesion() as prog:
        abre(prog)
        prog.aprieta("Return")
        for _ in range(5):                      # half a second held, the pointer moving
            prog.mueveraton()
            time.sleep(0.1)
        esperamenu(prog, casa, cuentas[0])
        for _ in range(5):                      # still held over the menu
            prog.mueveraton()
            time.sleep(0.1)
        prog.suelta("Return")
        time.sleep(0.5)
        comprueba(prog.despues() == b"", "Return held from the picker acted in the menu: %r", prog.despues())
        comprueba(casas.carpetashechas(casa) is None, "an export ran that nobody asked for")
        prog.pulsa("Return")                    # "Modo Normal", pressed on the menu
        terminacopia(prog)()
        copiasiguales(casa, casas.copiasde(tabla[cuentas[0]]))

    with entorno.sesion() as prog:
        abre(prog)
        prog.aritmo("Down")
        prog.espera(b"DOWN1\n", exacto=True)
        # Straight after the answer, while the picker sleeps: its press and
        # release wait in one queue.
        prog.xdotool("keydown", "Return", "sleep", 0.03, "keyup", "Return")
        nficheros, nimagenes = casas.recuento(casa, cuentas[1])
        prog.espera(b"Encontrados %d archivos de los que son imagenes %d\n" % (nficheros, nimagenes), exacto=True)
        prog.espera(b"Refresco\nRefresco\n")
        prog.espera(b"Refresco\n", plazo=4, exacto=True)   # the menu, with no event of ours
        compruebamenu(prog.captura("menu"), 0)


def privadas(raiz):
    """The private folders an export fills before it puts them in place."""
    try:
        return [os.path.join(raiz, n) for n in os.listdir(raiz)
                if n.startswith(".retratero-") and os.path.isdir(os.path.join(raiz, n))]
    except FileNotFoundError:
        return []


def escrita(raiz, carpeta, nombre):
    """Whether the copy nombre of carpeta is written: in its folder, or in the
    private one a new folder is filled in."""
    return any(os.path.exists(os.path.join(c, nombre)) for c in [os.path.join(raiz, carpeta)] + privadas(raiz))


def interrupcion(entorno):
    """A run stopped while it copies (SIGTERM, SIGINT or SIGHUP, as kill, a
    terminal's Ctrl+C or its closing send) ends by that signal and leaves
    nothing of its own: no temporary file, and a new contact folder, filled
    under a private name, is not left half made; a folder that was there keeps
    the copies made before the signal."""
    for senal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        for habia in (False, True):
            casa = os.path.join(entorno.carpeta, "casa-%s-%s" % (senal.name, habia))
            entradas = [("ana@hotmail.com", binario("a0", 900)), ("ana@hotmail.com", TUBERIA)]
            casas.escribecasa(casa, {"ana_hotmail_com": entradas})
            tuberia, = casas.tuberiasde(casa, "ana_hotmail_com")
            raiz = casas.raizcopias(casa)
            destino = os.path.join(raiz, "ana")
            if habia:
                os.makedirs(destino)
            with entorno.sesion(casa) as prog:
                abre(prog)
                eligecuenta(prog, casa, "ana_hotmail_com")
                prog.pulsa("Return")                  # "Modo Normal"
                with prog.congelada(tuberia, b"") as escritor:
                    os.write(escritor, binario("a1", 100))
                    limite = time.monotonic() + 10
                    while not (escrita(raiz, "ana", "ana_1.png") if not habia else
                               [n for n in os.listdir(destino) if n.startswith(".retratero-")]):
                        comprueba(time.monotonic() < limite, "%s: nothing being written while copying", senal.name)
                        time.sleep(0.02)
                    prog.proceso.send_signal(senal)
                    estado = prog.esperafin()
                comprueba(estado == -senal, "%s: the program ended with %s", senal.name, estado)
            quedan = sorted(os.listdir(raiz))
            comprueba(not [n for n in quedan if n.startswith(".retratero-")], "%s: left in the save root: %s",
                      senal.name, quedan)
            if habia:
                comprueba(sorted(os.listdir(destino)) == [".contacto", "ana_0.png"],
                          "%s: left in the contact folder: %s", senal.name, sorted(os.listdir(destino)))
            else:
                comprueba("ana" not in quedan, "%s: a new folder left half made: %s", senal.name, quedan)


def pantalla(entorno):
    """What only the screen shows: the menu's colours and the contact
    name's shift on entry 2, and the progress frames, frozen on two
    pictures fed through named pipes (25 % without the title, 50 % with
    it), then the completion screen."""
    casa = entorno.casa
    contenido = [binario("p0", 5000), binario("p1", 70000)]
    entradas = [("ana@hotmail.com", TUBERIA), ("ana@hotmail.com", TUBERIA),
                ("ana@hotmail.com", binario("p2", 10)), ("ana@hotmail.com", binario("p3", 20))]
    casas.escribecasa(casa, {"ana_hotmail_com": entradas})
    tuberias = casas.tuberiasde(casa, "ana_hotmail_com")
    comprueba(len(tuberias) == 2, "fixture: %d pipes", len(tuberias))
    with entorno.sesion() as prog:
        abre(prog)
        eligecuenta(prog, casa, "ana_hotmail_com")
        img = prog.captura("menu0")
        compruebamenu(img, 0)
        x0 = xnombre(img)
        menu(prog, "Down")
        compruebamenu(prog.captura("menu1"), 1)
        menu(prog, "Down")
        img = prog.captura("menu2")
        compruebamenu(img, 2)
        # anti-aliased edges over a different patch of sky: give a pixel
        comprueba(abs(xnombre(img) - x0 - 12) <= 1, "the contact name moved %d px with entry 2, not 12",
                  xnombre(img) - x0)
        menu(prog, "Up", 2)
        img = prog.captura("menu0otravez")
        compruebamenu(img, 0)

        prog.pulsa("Return")
        for i, (tuberia, datos, porcentaje) in enumerate(zip(tuberias, contenido, (25, 50))):
            with prog.congelada(tuberia, datos):
                img = prog.capturaquieta("progreso%d" % porcentaje, img, "frame of %d %%" % porcentaje,
                                         conbarra(porcentaje))
                if i == 0:
                    comprueba(prog.titulo() == TITULO_TODOS, "window title during the copy: %r", prog.titulo())
                compruebabarra(img, porcentaje, i > 0, "ana_%d.png" % i)
            hecho = "ana_%d.png" % i
            limite = time.monotonic() + 10
            while not escrita(casas.raizcopias(casa), "ana", hecho):
                comprueba(time.monotonic() < limite, "%s did not appear", hecho)
                time.sleep(0.05)
        resultado = terminacopia(prog)
        img = prog.captura("completado")
        compruebaacento(img, 165, 240)
        resultado()
        esperadas = {"ana/.contacto": casas.registro("ana@hotmail.com"),
                     "ana/ana_0.png": contenido[0], "ana/ana_1.png": contenido[1],
                     "ana/ana_2.png": entradas[2][1], "ana/ana_3.png": entradas[3][1]}
        copiasiguales(casa, esperadas)
        comprueba(prog.errores() == b"Error o no hay contactos :-(\n", "standard error: %r", prog.errores())


# A flat hotmail account first, then one of another domain whose dotted
# address only the profiles file tells (the first of its two logins for that
# folder), an empty one, and a folder without a cache that is not offered.
PORCONTACTO = "lucia_perez_live_com"
LUCIA = "lucia.perez@live.com"
PERFILES_OTROS = ["ana@hotmail.com", "carl@gmail.com", "zoe.vidal@live.com"]
PERFILES = PERFILES_OTROS[:1] + [LUCIA, "lucia_perez@live.com"] + PERFILES_OTROS[1:]
FILA_PICKER = (-2, 18)      # around a picker row's y, the tails of its letters included
FILA_TITULO = (0, 40)       # the menu's 24-point account line at y 1


FOTOS = {s: binario(s, n) for s, n in (("h0", 120), ("mg0", 400), ("ac0", 900), ("ac1", 1500), ("ae0", 700),
                                        ("ad0", 300), ("MG0", 200), ("mg1", 64 * 1024 + 3), ("ac2", 50))}


def casaporcontacto(casa, carpeta, perfiles):
    """Write the per-contact fixture with the account folder named
    carpeta; returns the table."""
    return casas.escribecasa(casa, {
        "ana_hotmail_com": [("luis@hotmail.com", FOTOS["h0"])],
        "carl_gmail_com": None,
        carpeta: [
            ("marta.gil@live.com", FOTOS["mg0"]),                   # before every folder
            CARPETA("ana@hotmail.com", [("ana@hotmail.com", FOTOS["ac0"]), ("", FOTOS["ac1"])]),
            CARPETA("ana@hotmail.es", [("ana@hotmail.es", FOTOS["ae0"])]),
            # a ".dat" in a contact folder's name; a .dat cut before its line
            # feed; a folder inside, named like a .dat, for the program to pass by
            CARPETA("ana.datos@live.com", [(SINSALTO, FOTOS["ad0"]), CARPETA("viejo.dat")]),
            CARPETA("MARTA.GIL@HOTMAIL.COM", [("MARTA.GIL@HOTMAIL.COM", FOTOS["MG0"])]),
            CARPETA("marta.gil@live.com", [("", FOTOS["mg1"])]),
            ("ana@hotmail.com", FOTOS["ac2"], "f" * 56),             # after ana's folder
        ],
        "zoe_vidal_live_com": [],
    }, perfiles)


# What the fixture is meant to give, written out by hand, against which the
# model in casas is checked before it judges the program.
COPIAS_PORCONTACTO = {
    "ana@hotmail.com/ana@hotmail.com_0.png": "ac0", "ana@hotmail.com/ana@hotmail.com_1.png": "ac1",
    "ana@hotmail.com/ana@hotmail.com_2.png": "ac2", "ana@hotmail.es/ana@hotmail.es_0.png": "ae0",
    "ana.datos/ana.datos_0.png": "ad0", "MARTA.GIL@HOTMAIL.COM/MARTA.GIL@HOTMAIL.COM_0.png": "MG0",
    "marta.gil@live.com/marta.gil@live.com_0.png": "mg0", "marta.gil@live.com/marta.gil@live.com_1.png": "mg1",
}


def fotosdelacuenta(prog, casa, cuenta, fila, errores=None):
    """Highlight the account on row fila of the picker (SALIR below the
    accounts the home offers) and take it: the screenshots of that row and
    of the menu's account line, as bytes.
    With errores, first refuse the empty account on the row below, whose
    line on standard error is errores."""
    abre(prog)
    for k in range(1, fila + 1):
        prog.pulsa("Down")
        prog.espera(b"DOWN%d\n" % k, exacto=True)
    y = 20 + 10 * fila
    img = prog.capturacuando("selector", "row %d highlighted" % fila,
                        lambda i: i.cuenta("VERDE", 150, y + 3, 450, y + 11) >= 25
                        and i.cuenta("VERDE", 150, y - 7, 450, y + 1) < 10)
    salir = 20 + 10 * len(casas.cuentasqueofrece(casa))
    comprueba(img.cuenta("ROSA", 280, salir + 3, 330, salir + 11) >= 10, "%s: SALIR is not at y %d",
              img.ruta, salir)
    selector = recorte(img, 0, y + FILA_PICKER[0], 600, y + FILA_PICKER[1])
    if errores is not None:
        prog.pulsa("Down")
        prog.espera(b"DOWN%d\n" % (fila + 1), exacto=True)
        prog.pulsa("Return")
        prog.esperaerror(errores)
        prog.espera(b"%d\n" % (fila + 1), plazo=10, exacto=True)    # the list again
        prog.pulsa("Up")
        prog.espera(b"UP%d\n" % fila, exacto=True)
    eligecuenta(prog, casa, cuenta)
    img = prog.captura("menu")
    comprueba(img.cuenta("ROJO", 100, 5, 500, 30) >= 150, "%s: no account address at the top", img.ruta)
    return selector, recorte(img, 0, FILA_TITULO[0], 600, FILA_TITULO[1])


def porcontacto(entorno):
    """An account laid out a folder per contact, with flat pairs among the
    folders: the picker and the menu show its address from the profiles
    file (the same pixels as the program draws for a folder named so, not
    those of the folder's own name); the counts take in the contact folders;
    "Modo Normal" copies every picture in walk order, .dat files with no
    address filed under their folder's contact, the two contacts named
    "ana" in folders of their whole addresses, each copy dated as its
    picture."""
    casa = entorno.casa
    tabla = casaporcontacto(casa, PORCONTACTO, PERFILES)
    entradas = tabla[PORCONTACTO]
    comprueba(casas.cuentasqueofrece(casa) == [("ana_hotmail_com", "ana@hotmail.com"),
                                               (PORCONTACTO, LUCIA),
                                               ("zoe_vidal_live_com", "zoe.vidal@live.com")],
              "fixture: unexpected accounts %s", casas.cuentasqueofrece(casa))
    comprueba(casas.recuento(casa, PORCONTACTO) == (24, 8), "fixture: cache counts %s",
              casas.recuento(casa, PORCONTACTO))
    esperadas = casas.copiasde(entradas)
    comprueba({r: b for r, b in esperadas.items() if not r.endswith("/.contacto")}
              == {r: FOTOS[f] for r, f in COPIAS_PORCONTACTO.items()},
              "fixture: copies expected %s", sorted(esperadas))
    origenes = casas.origenesde(casa, PORCONTACTO, entradas)
    # Access times of their own, ahead of now: a copy takes the time its .dat
    # gives (the arrival, also the picture's modification time) for both.
    futuro = int(time.time()) + 30 * 86400
    fechas = {}
    for k, ruta in enumerate(sorted(origenes.values())):
        st = os.stat(ruta)
        os.utime(ruta, ns=((futuro + k) * 10**9, st.st_mtime_ns))
        fechas[ruta] = ((futuro + k) * 10**9, st.st_mtime_ns)
    comprueba(len({m for _, m in fechas.values()}) == len(fechas), "fixture: two pictures share a date")

    # The references: the program's own drawing of the dotted address (a
    # folder named so, shown as it is) and of the folder's name.
    referencias = {}
    for clave, carpeta in (("puntos", LUCIA), ("guiones", PORCONTACTO)):
        otra = os.path.join(entorno.carpeta, "casa-" + clave)
        casaporcontacto(otra, carpeta, PERFILES_OTROS)
        comprueba([d for _, d in casas.cuentasqueofrece(otra)][1] == carpeta,
                  "fixture: the %s reference shows %s", clave, casas.cuentasqueofrece(otra))
        with entorno.sesion(otra) as prog:
            referencias[clave] = fotosdelacuenta(prog, otra, carpeta, 1)

    rechazo = ("Error!! El contacto zoe.vidal@live.com no tiene imágenes guardadas o caché\n").encode()
    with entorno.sesion() as prog:
        selector, titulo = fotosdelacuenta(prog, casa, PORCONTACTO, 1, errores=rechazo)
        for que, visto, n in (("picker row", selector, 0), ("menu's account line", titulo, 1)):
            puntos, guiones = referencias["puntos"][n], referencias["guiones"][n]
            comprueba(puntos != guiones, "the references of the %s do not differ", que)
            distintos = sum(a != b for a, b in zip(visto, puntos))
            comprueba(visto == puntos, "the %s differs from the drawing of %s in %d bytes%s", que, LUCIA,
                      distintos, " (it is the folder name's)" if visto == guiones else "")
        cargados = b"".join(b"Se ha cargado : %d %s\n" % (i, d.encode())
                            for i, (d, _) in enumerate(casas.contactos(entradas)))
        comprueba(cargados in prog.todo(), "the index traces are not %r: %r", cargados, prog.todo())

        prog.pulsa("Return")                               # "Modo Normal"
        terminacopia(prog)()
        hechas = casas.fechashechas(casa)             # before reading them
        copiasiguales(casa, esperadas)
        comprueba(casas.carpetashechas(casa) == sorted({r.split("/")[0] for r in COPIAS_PORCONTACTO}),
                  "folders under saves amsn: %s", casas.carpetashechas(casa))
        for ruta, origen in sorted(origenes.items()):
            acceso, modificado = fechas[origen]
            comprueba(hechas[ruta][1] == modificado, "%s: modified at %d, its picture at %d",
                      ruta, hechas[ruta][1], modificado)
            comprueba(hechas[ruta][0] == modificado and acceso != modificado,
                      "%s: accessed at %d, not at its arrival %d", ruta, hechas[ruta][0], modificado)
        comprueba(prog.errores() == rechazo + b"Error o no hay contactos :-(\n",
                  "standard error: %r", prog.errores())



def sinamsn(entorno):
    """Without ~/.amsn the program says so on standard error at once and then,
    for three seconds, in the window: yellow, in the middle of the screen;
    then it ends with status 1, having written nothing on standard output."""
    mensaje = b"No se encontro el direcotrio de amsn"
    os.makedirs(os.path.join(entorno.casa, "Documentos"))
    with entorno.sesion() as prog:
        arranque = time.monotonic()
        prog.buscaventana()
        prog.esperaerror(mensaje)
        x0 = 300 - 3 * len(mensaje)
        # No trace follows the flip: look until the text is there.
        foto = prog.capturacuando("sinamsn", "yellow message",
                                  lambda i: i.cuenta("AMARILLO", x0, 240, 600, 260) > 40)
        amarillas = foto.columnas("AMARILLO", 0, 236, 600, 262)
        comprueba(amarillas and amarillas[0] >= x0 and amarillas[-1] < 300 + 3 * len(mensaje),
                  "the yellow text is not at x %d..%d: columns %s", x0, 300 + 3 * len(mensaje),
                  amarillas[:3] + amarillas[-3:])
        filas = foto.filas("AMARILLO", x0, 200, 420, 300)
        comprueba(filas and filas[0] >= 240 and filas[-1] < 260,
                  "the yellow text is not on the rows from 240: %s", filas)
        comprueba(foto.cuenta("AMARILLO", 0, 0, 600, 235) < 20, "yellow above the message")
        estado = prog.esperafin(plazo=10)
        tardo = time.monotonic() - arranque
        comprueba(estado == 1, "exit status %d, not 1", estado)
        comprueba(2.9 <= tardo <= 8, "the program ended %.1f s after it started, not about 3", tardo)
        comprueba(prog.todo() == b"", "standard output %r", prog.todo())
        comprueba(prog.errores() == mensaje, "standard error %r", prog.errores())


def copiaajena(entorno):
    """A profile copied from Windows, a folder per contact, given as CARPETA
    (its user folder) while HOME has no profile: the program says which aMSN
    folder it shows, the picker offers its account, "Modo Normal" copies
    every picture into HOME's "saves amsn", and nothing is written in the
    copy."""
    casa = entorno.casa
    molde = os.path.join(entorno.carpeta, "molde")
    luis, eva = "luis@hotmail.es", "eva.m@live.com"
    cuenta = "ana_b_hotmail_com"
    entradas = [CARPETA(eva, [(eva, binario("e0", 700))]),
                CARPETA(luis, [(luis, binario("l0", 300)), ("", binario("l1", 200))])]
    casas.escribecasa(molde, {cuenta: entradas}, ["ana.b@hotmail.com"])
    nficheros, nimagenes = casas.recuento(molde, cuenta)
    usuario = os.path.join(entorno.carpeta, "disco viejo", "Documents and Settings", "ana")
    os.makedirs(os.path.join(usuario, "Mis documentos"))
    amsn = os.path.join(usuario, "amsn")
    os.rename(os.path.join(molde, ".amsn"), amsn)
    antes = sorted((r, sorted(d), sorted(a)) for r, d, a in os.walk(usuario))
    with entorno.sesion(argumentos=[usuario]) as prog:
        prog.espera(b"Perfil de aMSN: %s\n" % amsn.encode(), exacto=True)
        abre(prog)
        prog.pulsa("Return")
        prog.espera(b"Encontrados %d archivos de los que son imagenes %d\n" % (nficheros, nimagenes),
                    exacto=True)
        prog.espera(b"Refresco\nRefresco\n")
        conraton(prog, b"Refresco\n")
        prog.pulsa("Return")                               # "Modo Normal"
        terminacopia(prog)()
        copiasiguales(casa, casas.copiasde(entradas))
        comprueba(prog.errores() == b"Error o no hay contactos :-(\n", "standard error %r", prog.errores())
    despues = sorted((r, sorted(d), sorted(a)) for r, d, a in os.walk(usuario))
    comprueba(antes == despues, "the copy of the profile changed")


def refrescoparcial(entorno):
    """A progress frame sends the window only what changed since the last
    (the area the restore put back and the frame's own), and the whole window
    every half second; the window shows, pixel for pixel, what a run sending
    the whole window for every frame shows. Compared on frames 1, 2 (the first
    after the whole-screen restore), 4 and the last, each frozen on a named
    pipe; file names of different lengths, so that a leftover would show.
    Frames 4 and 6 each come at once after a quick picture's frame, so the
    window gets them while their copy waits, 16 ms after that frame."""
    usuarios = ["ana", "bernardo", "carlosalbertoperez", "di", "estebanmartinez", "fe"]
    congeladas = (0, 1, 3, 5)
    fotos = {}
    for clave, variables in (("parcial", None), ("entera", {"RETRATERO_REFRESCO_ENTERO": "1"})):
        casa = os.path.join(entorno.carpeta, "casa-" + clave)
        entradas = [("%s@hotmail.com" % u, TUBERIA if i in congeladas else binario(u, 900 + i))
                    for i, u in enumerate(usuarios)]
        casas.escribecasa(casa, {"ana_hotmail_com": entradas})
        tuberias = casas.tuberiasde(casa, "ana_hotmail_com")
        comprueba(len(tuberias) == len(congeladas), "fixture: %d pipes", len(tuberias))
        fotos[clave] = []
        with entorno.sesion(casa, variables=variables) as prog:
            abre(prog)
            eligecuenta(prog, casa, "ana_hotmail_com")
            antes = prog.captura("%s-menu" % clave)
            prog.pulsa("Return")
            for i, tuberia in zip(congeladas, tuberias):
                # the program truncates k / 6 * 100, as integer division does for these k
                porcentaje = (i + 1) * 100 // len(usuarios)
                with prog.congelada(tuberia, binario(usuarios[i], 700)):
                    antes = prog.capturaquieta("%s-marco%d" % (clave, i + 1), antes, "frame %d" % (i + 1),
                                               conbarra(porcentaje))
                fotos[clave].append(antes)
            terminacopia(prog)()
    for i, parcial, entera in zip(congeladas, fotos["parcial"], fotos["entera"]):
        distintos = sum(1 for k in range(0, len(parcial.datos), 3) if parcial.datos[k:k + 3] != entera.datos[k:k + 3])
        comprueba(distintos == 0, "frame %d: %d pixels differ from the whole-window update", i + 1, distintos)
    comprueba(fotos["parcial"][0].datos != fotos["parcial"][1].datos, "the frames compared are all alike")


PAUSA_NS = 16 * 10**6      # the least time between two progress frames on the window


def refrescosdelaexportacion(registro, titulo):
    """Times (ns) of the window updates cuentarefrescos.c logged once the
    window title became titulo, up to the hold before the completion text."""
    lineas = []
    with open(registro, "rb") as f:
        for linea in f.read().splitlines():
            tipo, cuando, *resto = linea.split(b" ", 2)
            segundos, nanos = cuando.split(b".")
            lineas.append((tipo, int(segundos) * 10**9 + int(nanos), b"".join(resto)))
    inicio = [i for i, (tipo, _, texto) in enumerate(lineas) if tipo == b"titulo" and texto == titulo]
    fin = [i for i, (tipo, _, _) in enumerate(lineas) if tipo == b"espera"]
    comprueba(len(inicio) == 1 and len(fin) == 1 and inicio[0] < fin[0],
              "%s: not one title %r and then one hold", registro, titulo)
    return [cuando for tipo, cuando, _ in lineas[inicio[0]:fin[0]] if tipo == b"refresco"]


def ritmo(entorno):
    """"Modo Normal" on 2,000 small pictures of eight contacts: the progress
    frames reach the window at most once every 16 ms, so the export's updates
    but its last are at most 1 + (the time from its first update to its
    last) / 16 ms; the last frame, which may follow the one before sooner, is
    on the window when the completion text is about to be drawn (100 %, the
    last picture's name); every picture is copied. cuentarefrescos.c, loaded
    into the program, logs each update and title and holds the program on a
    named pipe before it renders that text."""
    comprueba(entorno.precarga, "run.py was given no --precarga: the update log is needed")
    casa = entorno.casa
    contactos = ["contacto%d@hotmail.com" % c for c in range(8)]
    entradas = [(contactos[i % len(contactos)], binario("r%d" % i, 40 + i % 60)) for i in range(2000)]
    casas.escribecasa(casa, {"ana_hotmail_com": entradas})
    ultima = os.path.basename(casas.exportacion(entradas)[-1][0])
    registro = os.path.join(entorno.carpeta, "refrescos.log")
    tuberia = os.path.join(entorno.carpeta, "antesdelfinal")
    os.mkfifo(tuberia)
    variables = {"LD_PRELOAD": entorno.precarga, "CUENTAREFRESCOS_REGISTRO": registro,
                 "CUENTAREFRESCOS_TEXTO": "OPERACION CONCLUIDA", "CUENTAREFRESCOS_TUBERIA": tuberia}
    with entorno.sesion(variables=variables) as prog:
        abre(prog)
        eligecuenta(prog, casa, "ana_hotmail_com")
        prog.pulsa("Return")                               # "Modo Normal"
        with prog.congelada(tuberia, b"", plazo=60):
            img = prog.capturacuando("ultimo", "frame of 100 %", conbarra(100))
            compruebabarra(img, 100, True, ultima)
        terminacopia(prog)()
        copiasiguales(casa, casas.copiasde(entradas))
        comprueba(prog.errores() == b"Error o no hay contactos :-(\n", "standard error: %r", prog.errores())
    veces = refrescosdelaexportacion(registro, TITULO_TODOS)
    comprueba(veces, "no window update logged during the export")
    duracion = veces[-1] - veces[0]
    cabian = 1 + duracion // PAUSA_NS
    comprueba(len(veces) - 1 <= cabian, "%d window updates in the export's %.1f ms: more than its last frame "
              "and %d, one every 16 ms", len(veces), duracion / 1e6, cabian)


def extension(img, clase, x0, y0, x1, y1, minimo=3):
    """The first and last columns of a box that hold at least minimo pixels
    of a class (a star's speck holds fewer); None when none does."""
    es = CLASES[clase]
    columnas = [x for x in range(x0, x1)
                if sum(1 for y in range(y0, y1) if es(img.pixel(x, y))) >= minimo]
    return (columnas[0], columnas[-1]) if columnas else None


def enlugar(que, espanol, ingles, img):
    """The English caption drawn, inside the columns the Spanish one takes,
    and centred where that one is."""
    comprueba(espanol and ingles, "%s: %s drawn in Spanish at %s, in English at %s", img.ruta, que, espanol, ingles)
    comprueba(ingles != espanol, "%s: %s takes the Spanish caption's columns %s", img.ruta, que, espanol)
    comprueba(ingles[0] >= espanol[0] - 1 and ingles[1] <= espanol[1] + 1,
              "%s: %s takes columns %s, beyond the Spanish one's %s", img.ruta, que, ingles, espanol)
    # Widths are measured by advance, the ink has its bearings: a few pixels.
    desvio = (ingles[0] + ingles[1]) / 2 - (espanol[0] + espanol[1]) / 2
    comprueba(abs(desvio) <= 3, "%s: %s is centred %.1f px away from the Spanish one", img.ruta, que, desvio)


def recorrido(entorno, casa, nombre, variables=None):
    """The picker, its refusal of the empty account, the menu with its third
    entry selected and the completion screen of "Modo Normal", photographed;
    with the window's titles and standard error."""
    vista = {}
    with entorno.sesion(variables=variables) as prog:
        abre(prog)
        vista["selector"] = prog.capturacuando(nombre + "-selector", "picker", conselector)
        prog.pulsa("Return")                                  # eva: empty, refused
        prog.esperaerror(b"eva@hotmail.com")
        # Shorter than the Spanish one: any yellow line, with the list gone.
        vista["rechazo"] = prog.capturacuando(
            nombre + "-rechazo", "refusal message",
            lambda i: len(i.columnas("AMARILLO", 0, 0, 600, 60)) >= 100 and i.cuenta("ROSA", 0, 0, 600, 120) == 0)
        prog.espera(b"0\n", plazo=10, exacto=True)
        eligecuenta(prog, casa, "pepe_hotmail_es", abajo=1)
        vista["menu"] = prog.captura(nombre + "-menu")
        menu(prog, "Down", 2)
        vista["menu2"] = prog.captura(nombre + "-menu2")
        menu(prog, "Up", 2)
        prog.pulsa("Return")                                  # "Modo Normal"
        resultado = terminacopia(prog)
        vista["completado"] = prog.captura(nombre + "-completado")
        vista["titulocopia"] = prog.titulo()
        resultado()
        vista["titulomenu"] = prog.titulo()
        vista["errores"] = prog.errores()
    return vista


def ingles(entorno):
    """The window in English, LANG=en_US.UTF-8, beside the same run under C:
    each centred caption drawn in English within the columns of its Spanish
    one and centred as it is, the menu's and the completion screen's lines
    other than in Spanish, the third entry ending before the contact's name,
    the credits inside the window, the titles in English; the traces on
    standard output (the picker waits for them) and the model's lines stay as
    they are."""
    casa = entorno.casa
    casas.escribecasa(casa, {
        "eva_hotmail_com": [],
        "pepe_hotmail_es": [("ana@hotmail.com", binario("a", 100)),
                            ("bea@msn.com", binario("b", 100))],
    })
    es = recorrido(entorno, casa, "es")
    en = recorrido(entorno, casa, "en", {"LANG": "en_US.UTF-8"})
    # A column of a thin stroke (a T's bar) holds a pixel or two; where no
    # star is, one counts.
    for que, vista, caja, clase, minimo in (
            ("the picker's title", "selector", (0, 0, 600, 14), "ROJO", 3),
            ("the picker's last row", "selector", (200, 42, 400, 52), "ROSA", 1),
            ("the refusal", "rechazo", (0, 8, 600, 26), "AMARILLO", 3),
            ("the completion title", "completado", (0, 241, 600, 258), "AZUL", 3)):
        enlugar(que, extension(es[vista], clase, *caja, minimo=minimo), extension(en[vista], clase, *caja, minimo=minimo),
                en[vista])
    for que, caja in (("folder", (0, 270, 60, 285)), ("album", (0, 300, 60, 315))):
        comprueba(recorte(en["completado"], *caja) != recorte(es["completado"], *caja),
                  "%s: the %s line starts as in Spanish", en["completado"].ruta, que)
    # The third entry, selected: it ends before the contact's name beside it.
    img = en["menu2"]
    entrada = extension(img, "AZUL", 0, 242, 300, 250)
    nombre = xnombre(img)
    comprueba(entrada and entrada[1] < nombre - 2, "%s: the third entry %s runs into the name at %d",
              img.ruta, entrada, nombre)
    comprueba(recorte(img, 0, 200, 150, 270) != recorte(es["menu2"], 0, 200, 150, 270),
              "%s: the menu entries read as in Spanish", img.ruta)
    # The credits, right of the version and inside the window.
    creditos = extension(en["menu"], "ROJO", 0, 451, 600, 462, minimo=2)
    version = extension(en["menu"], "VERDE", 0, 451, 200, 462, minimo=2)
    comprueba(creditos and version and version[1] < creditos[0] and creditos[1] < 600,
              "%s: the credits take columns %s, the version %s", en["menu"].ruta, creditos, version)
    comprueba(recorte(en["menu"], 200, 450, 600, 465) != recorte(es["menu"], 200, 450, 600, 465),
              "%s: the credits read as in Spanish", en["menu"].ruta)
    for clave, espanol, ingles in (("titulocopia", TITULO_TODOS, b"RETRATERO: ->Sorting out the pictures<-"),
                                   ("titulomenu", TITULO_MENU, b"RETRATERO  -> Main menu <-")):
        comprueba(es[clave] == espanol and en[clave] == ingles, "window titles %r and %r",
                  es[clave], en[clave])
    rechazo = "Error!! El contacto eva@hotmail.com no tiene imágenes guardadas o caché\n".encode()
    comprueba(es["errores"] == rechazo + b"Error o no hay contactos :-(\n", "standard error under C: %r",
              es["errores"])
    comprueba(en["errores"] == b"Error: the account eva@hotmail.com has no saved pictures and no cache\n"
              b"Error, or there are no contacts :-(\n",
              "standard error in English: %r", en["errores"])


ESCENARIOS = {
    "arranque": arranque,
    "rechazo": rechazo,
    "modonormal": modonormal,
    "carrusel": carrusel,
    "lista": lista,
    "salir": salir,
    "cierre": cierre,
    "interrupcion": interrupcion,
    "toques": toques,
    "aunritmo": aunritmo,
    "pantalla": pantalla,
    "porcontacto": porcontacto,
    "sinamsn": sinamsn,
    "copiaajena": copiaajena,
    "refrescoparcial": refrescoparcial,
    "ingles": ingles,
    "ritmo": ritmo,
}


class ENTORNO:
    """What a scenario is given: its home folder and how to start a run, and
    the library that logs the window's updates (None when not given)."""

    def __init__(self, programa, carpetatrabajo, carpeta, precarga=None):
        self.programa = programa
        self.carpetatrabajo = carpetatrabajo
        self.carpeta = carpeta
        self.precarga = precarga
        self.casa = os.path.join(carpeta, "casa")
        os.makedirs(self.casa)
        self.nsesiones = 0

    def sesion(self, casa=None, argumentos=(), variables=None):
        """A run on the scenario's home, or on another fixture home, with
        these command-line arguments and environment variables."""
        self.nsesiones += 1
        carpeta = os.path.join(self.carpeta, "sesion%d" % self.nsesiones)
        os.makedirs(carpeta)
        return SESION(self.programa, self.carpetatrabajo, casa or self.casa, carpeta, argumentos, variables)
