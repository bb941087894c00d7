#!/usr/bin/python3
"""The album page of an export, read as data: its elements and attributes,
its texts (escaped, ill-formed UTF-8 as U+FFFD), its sections and pictures
in order, and where every link leads.

  pagina.py --program PATH [unittest options]
"""

import os
import unittest
import urllib.parse

import comun

# Every element the page may hold, with the attributes each may carry.
PERMITIDOS = {
    "html": {"lang"}, "head": set(), "meta": {"charset", "name", "content", "http-equiv"},
    "style": set(), "title": set(), "body": set(), "h1": set(), "p": {"class"}, "section": {"id"},
    "h2": set(), "figure": set(), "a": {"href"}, "img": {"src", "width", "height", "loading", "alt"},
    "figcaption": set(), "nav": set(), "ol": set(), "li": set(),
}


def etiquetas(nodo):
    return [h.etiqueta for h in nodo.hijos]


def recodificado(enlace):
    """The link as it should be written: each segment of what it decodes to,
    every byte but the unreserved ones as %XX."""
    return "/".join(urllib.parse.quote(urllib.parse.unquote_to_bytes(s), safe="") for s in enlace.split("/"))


class Pagina(unittest.TestCase):
    programa = None

    @classmethod
    def setUpClass(cls):
        cls.carpeta, cls.casa, cls.salida, cls.dias = comun.exportada(cls)
        cls.ruta = comun.ruta(cls.casa, comun.CUENTA)
        with open(cls.ruta, "rb") as f:
            cls.arbol = comun.arbol(f.read())
        cls.cuerpo = cls.arbol.hijo("html").hijo("body")

    def test_the_terminal_names_the_page_after_the_account_line_and_only_one_with_a_page(self):
        lineas = self.salida.splitlines()
        # The account's line, then the one of its own pictures.
        cuenta = [i for i, l in enumerate(lineas) if l.startswith(comun.CUENTA + ": ")]
        self.assertEqual(len(cuenta), 2, self.salida)
        self.assertIn(" imágenes propias copiadas ", lineas[cuenta[1]])
        self.assertEqual(lineas[cuenta[1] + 1], "Álbum: " + self.ruta)
        self.assertEqual([l for l in lineas if l.startswith("Álbum: ")], ["Álbum: " + self.ruta])

    def test_no_page_when_no_picture_would_be_on_it_and_the_earlier_one_stays(self):
        with open(comun.ruta(self.casa, comun.SINPAGINA), "rb") as f:
            self.assertEqual(f.read(), b"<p>anterior</p>\n")
        self.assertIn(comun.SINPAGINA + ": 0 de 1", self.salida)

    def test_only_the_expected_elements_and_attributes(self):
        for nodo in self.arbol.todos():
            if nodo.etiqueta is None:
                continue
            self.assertIn(nodo.etiqueta, PERMITIDOS)
            self.assertLessEqual(set(nodo.atributos), PERMITIDOS[nodo.etiqueta], nodo.etiqueta)
        self.assertEqual(etiquetas(self.arbol), ["html"])
        self.assertEqual(etiquetas(self.arbol.hijo("html")), ["head", "body"])
        estilo = self.arbol.hijo("html").hijo("head").hijo("style").texto
        self.assertNotRegex(estilo, r"url\(|@import", "nothing from outside the save tree")

    def test_title_heading_and_counts(self):
        titulo = "Avatares de los contactos de " + comun.texto(os.fsencode(comun.CUENTA))
        self.assertEqual(self.arbol.hijo("html").hijo("head").hijo("title").texto, titulo)
        self.assertEqual(etiquetas(self.cuerpo)[:3], ["h1", "p", "section"], "12 contacts need no contents")
        self.assertEqual(self.cuerpo.hijos[0].texto, titulo)
        pagina = comun.esperado(comun.CONTACTOS)
        propias = sum(len(f) for _, _, f in comun.esperadaspropias())
        resumen = "%s, %s" % (comun.cuantas(len(pagina), "contacto", "contactos"),
                              comun.cuantas(sum(len(f) for _, f in pagina) + propias, "imagen", "imágenes"))
        self.assertIn(self.cuerpo.hijos[1].texto, {"Exportado el %s: %s" % (d, resumen) for d in self.dias})

    def test_a_section_per_contact_in_index_order_with_its_pictures_newest_first(self):
        # Between the owner's display pictures and their emoticons.
        secciones = self.cuerpo.hijos[3:-2]
        pagina = comun.esperado(comun.CONTACTOS)
        self.assertEqual(etiquetas(self.cuerpo)[2:], ["section"] * (len(secciones) + 3))
        self.assertEqual([s.hijos[0].texto for s in secciones], [comun.encabezado(d) for d, _ in pagina])
        self.assertEqual([s.atributos for s in secciones], [{"id": "c%d" % i} for i in range(len(pagina))],
                         "known by their place, never by their address")
        raiz = os.fsencode(comun.casas.raizcopias(self.casa))
        carpetas = comun.carpetas(comun.CONTACTOS)
        for seccion, (direccion, figuras) in zip(secciones, pagina):
            self.compruebaseccion(seccion, comun.encabezado(direccion),
                                  os.path.join(raiz, os.fsencode(carpetas[os.fsdecode(direccion)])), figuras,
                                  comun.texto(direccion))

    def test_the_owners_display_pictures_first_and_emoticons_last(self):
        secciones = [self.cuerpo.hijos[2]] + self.cuerpo.hijos[-2:]
        raiz = os.fsencode(comun.casas.raizcopias(self.casa))
        for seccion, (titulo, carpeta, figuras) in zip(secciones, comun.esperadaspropias()):
            self.compruebaseccion(seccion, titulo, os.path.join(raiz, os.fsencode(carpeta)), figuras)

    def compruebaseccion(self, seccion, nombre, carpeta, figuras, alt=None):
        """A section titled nombre: its count, then each picture newest first,
        dated, of its own size, linked to its file in carpeta; each picture's
        text alt (the title when None) and its date."""
        with self.subTest(seccion=nombre):
            self.assertEqual(seccion.hijos[0].texto, nombre)
            self.assertEqual(etiquetas(seccion), ["h2", "p"] + ["figure"] * len(figuras))
            self.assertEqual(seccion.hijos[1].texto, comun.cuantas(len(figuras), "imagen", "imágenes"))
            for figura, esperada in zip(seccion.hijos[2:], figuras):
                self.assertEqual(etiquetas(figura), ["a", "figcaption"])
                enlace = figura.hijo("a")
                self.assertEqual(etiquetas(enlace), ["img"])
                imagen = enlace.hijo("img")
                href = enlace.atributos["href"]
                dia = comun.fecha(esperada.fecha)
                ancho, alto = comun.medidas(esperada.imagen)
                self.assertEqual(imagen.atributos, {"src": href, "width": str(ancho), "height": str(alto),
                                                    "loading": "lazy", "alt": (alt or nombre) + " " + dia})
                self.assertEqual(figura.hijo("figcaption").texto, dia)
                self.assertEqual(href, recodificado(href), "every reserved byte encoded, nothing else")
                archivo = comun.destino(self.ruta, href)
                self.assertEqual(os.path.dirname(archivo), carpeta)
                if esperada.previa:
                    self.assertEqual(os.path.basename(archivo), os.fsencode(esperada.previa))
                with open(archivo, "rb") as f:
                    self.assertEqual(f.read(), esperada.imagen, href)


class Indice(unittest.TestCase):
    """A page of more than 30 contacts opens on a list of them."""
    programa = None

    @classmethod
    def setUpClass(cls):
        _, cls.ruta = comun.exportadamuchos(cls)
        with open(cls.ruta, "rb") as f:
            cls.cuerpo = comun.arbol(f.read()).hijo("html").hijo("body")

    def test_the_contents_come_first_every_link_reaches_its_contact(self):
        self.assertEqual(etiquetas(self.cuerpo)[:3], ["h1", "p", "nav"])
        nav = self.cuerpo.hijos[2]
        self.assertEqual(etiquetas(nav), ["p", "ol"])
        secciones = [h for h in self.cuerpo.hijos if h.etiqueta == "section"]
        ids = {s.atributos["id"]: s for s in secciones}
        self.assertEqual(len(ids), len(comun.MUCHOS_CONTACTOS))
        # The initials, each once in the index's order, each to its first contact.
        orden = sorted(comun.MUCHOS_CONTACTOS)
        iniciales = []
        for d in orden:
            inicial = d.decode()[0]
            if inicial not in [i for i, _ in iniciales]:
                iniciales.append((inicial, "#c%d" % orden.index(d)))
        letras = [(a.texto, a.atributos["href"]) for a in nav.hijos[0].hijos]
        self.assertEqual(letras, iniciales)
        # Every contact with its heading and its count.
        elementos = nav.hijos[1].hijos
        self.assertEqual(len(elementos), len(orden))
        for k, (elemento, direccion) in enumerate(zip(elementos, orden)):
            nombre = comun.MUCHOS_NOMBRES.get(direccion)
            encabezado = (nombre + " \u2014 " if nombre else "") + direccion.decode()
            enlace = elemento.hijo("a")
            self.assertEqual((enlace.texto, enlace.atributos["href"], elemento.texto.strip()),
                             (encabezado, "#c%d" % k, "(1 imagen)"))
            self.assertEqual(ids[enlace.atributos["href"][1:]].hijos[0].texto, encabezado)
        for a in nav.hijos[0].hijos + [e.hijo("a") for e in elementos]:
            self.assertIn(a.atributos["href"][1:], ids, "each href reaches an id")


def main():
    propias, resto = comun.argumentos(__doc__)
    Pagina.programa = Indice.programa = propias.program
    unittest.main(argv=resto, verbosity=2)


if __name__ == "__main__":
    main()
