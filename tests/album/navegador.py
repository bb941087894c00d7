#!/usr/bin/python3
"""The album page of an export in a real browser (headless Chromium): every
image loads from the file its link names, shown within 96 x 96 with its
aspect kept, nothing wider than a phone's or a desktop's window, and none of
the page's own text runs as script.

  navegador.py --program PATH --navegador CHROMIUM [unittest options]
      The tests.
  navegador.py --program PATH --navegador CHROMIUM --captura PNG
      The README's screenshot: an account's album of the sample profile.

A probe copy of the page beside it reports what the browser made of it: it
drops the page's Content-Security-Policy (which would stop the probe's own
script, and with it any injected one, hiding whether escaping alone holds),
makes every image eager (a headless window loads lazy ones only near its
viewport) and, once they have all loaded or failed, writes its findings
into the page, which --dump-dom then prints.
"""

import html
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import comun
from make_sample_home import ACCOUNT_PERCONTACT, write_sample_home  # noqa: E402 (comun finds it)

SONDA = """<script>
addEventListener("load", async () => {
  const imagenes = [...document.images];
  for (const imagen of imagenes)
    imagen.loading = "eager";
  // Listeners beside the page's own handlers, were there any: never over them.
  await Promise.all(imagenes.map(i => i.complete ? null : new Promise(listo => {
    i.addEventListener("load", listo);
    i.addEventListener("error", listo);
  })));
  const pagina = document.documentElement;
  const informe = {
    marcas: Object.keys(window).filter(k => k.startsWith("hecho_")),
    ancho: pagina.clientWidth,
    desborde: pagina.scrollWidth,
    imagenes: imagenes.map(i => ({
      src: i.getAttribute("src"),
      cargada: i.complete && i.naturalWidth > 0,
      natural: [i.naturalWidth, i.naturalHeight],
      caja: [i.getBoundingClientRect().width, i.getBoundingClientRect().height],
    })),
  };
  const salida = document.createElement("pre");
  salida.id = "sonda";
  salida.textContent = JSON.stringify(informe);
  document.body.append(salida);
});
</script>
"""

# A phone's window and a desktop's.
VENTANAS = [(360, 740), (1280, 900)]
MARCO = 96


def chromium(navegador, carpeta, *argumentos):
    """The browser on its own fresh profile; its standard output."""
    orden = [navegador, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(dir=carpeta)]
    if os.geteuid() == 0:
        orden.append("--no-sandbox")
    hecho = subprocess.run(orden + list(argumentos), env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                                          "HOME": carpeta},
                           capture_output=True, timeout=90, check=False)
    if hecho.returncode != 0:
        raise RuntimeError("%s ended with %d: %s" % (navegador, hecho.returncode, hecho.stderr.decode(errors="replace")))
    return hecho.stdout.decode()


def sonda(pagina, extra=""):
    """The probe copy of the page's bytes, with extra before the probe."""
    texto = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", pagina.decode("utf-8"))
    return texto.replace("</body>", extra + SONDA + "</body>", 1)


class Navegador(unittest.TestCase):
    programa = navegador = None

    @classmethod
    def setUpClass(cls):
        cls.exportacion = comun.exportada(cls)
        cls.ruta = comun.ruta(cls.exportacion.casa, comun.CUENTA)
        with open(cls.ruta, "rb") as f:
            cls.pagina = f.read()

    def informe(self, copia, ancho, alto):
        """What the probe copy reports in a window of that size."""
        ruta = os.path.join(os.path.dirname(self.ruta), ".sonda.html")
        with open(ruta, "w", encoding="utf-8") as f:
            f.write(copia)
        dom = chromium(self.navegador, self.exportacion.carpeta, "--window-size=%d,%d" % (ancho, alto),
                       "--virtual-time-budget=10000", "--dump-dom", pathlib.Path(ruta).as_uri())
        encontrado = re.search(r'<pre id="sonda">(.*?)</pre>', dom, re.S)
        self.assertIsNotNone(encontrado, "the probe wrote nothing:\n" + dom)
        return json.loads(html.unescape(encontrado.group(1)))

    def test_every_image_loads_from_its_file_within_the_frame_and_nothing_overflows(self):
        figuras = sum(len(f) for _, f in comun.esperado(comun.CONTACTOS)) + \
            sum(len(f) for _, _, f in comun.esperadaspropias())
        for ancho, alto in VENTANAS:
            with self.subTest(ventana=ancho):
                informe = self.informe(sonda(self.pagina), ancho, alto)
                self.assertEqual(informe["marcas"], [], "the page ran text of its own")
                self.assertLessEqual(informe["desborde"], informe["ancho"], "wider than the window")
                self.assertEqual(len(informe["imagenes"]), figuras)
                for imagen in informe["imagenes"]:
                    self.assertTrue(imagen["cargada"], imagen)
                    with open(comun.destino(self.ruta, imagen["src"]), "rb") as f:
                        natural = comun.medidas(f.read())
                    self.assertEqual(tuple(imagen["natural"]), natural, imagen["src"])
                    escala = min(1, MARCO / natural[0], MARCO / natural[1])
                    for lado, medida in zip(imagen["caja"], natural):
                        self.assertAlmostEqual(lado, medida * escala, delta=0.5, msg=imagen)

    def test_the_payloads_run_when_not_escaped_and_so_the_probe_would_see_them(self):
        # Each address unescaped where the page puts it: as an element's text
        # and in a quoted attribute of an image that loads.
        imagen = re.search(rb'<img src="([^"]*)"', self.pagina).group(1).decode()
        marcas, crudas = set(), ""
        for direccion, _ in comun.CONTACTOS:
            marcas.update(re.findall(rb"hecho_\w+", direccion))
            cruda = comun.texto(direccion)
            crudas += '<p>%s</p><img src="%s" alt="%s">\n' % (cruda, imagen, cruda)
        informe = self.informe(sonda(self.pagina, crudas), *VENTANAS[-1])
        self.assertEqual(sorted(informe["marcas"]), sorted(m.decode() for m in marcas))


class Indice(unittest.TestCase):
    """A page of many contacts, with its contents list, in a phone's and a
    desktop's width: every image loads, nothing overflows, and a screenshot
    of each is left in the working folder (album-indice-<width>.png)."""
    programa = navegador = None

    @classmethod
    def setUpClass(cls):
        cls.carpeta, cls.ruta = comun.exportadamuchos(cls)
        with open(cls.ruta, "rb") as f:
            cls.pagina = f.read()

    def test_every_image_loads_and_each_width_is_shot(self):
        for ancho, alto in ((1280, 900), (390, 844)):
            with self.subTest(ventana=ancho):
                ruta = os.path.join(os.path.dirname(self.ruta), ".sonda.html")
                with open(ruta, "w", encoding="utf-8") as f:
                    f.write(sonda(self.pagina))
                dom = chromium(self.navegador, self.carpeta, "--window-size=%d,%d" % (ancho, alto),
                               "--virtual-time-budget=10000", "--dump-dom", pathlib.Path(ruta).as_uri())
                informe = json.loads(html.unescape(re.search(r'<pre id="sonda">(.*?)</pre>', dom, re.S).group(1)))
                self.assertEqual(informe["marcas"], [])
                self.assertLessEqual(informe["desborde"], informe["ancho"], "wider than the window")
                self.assertEqual(len(informe["imagenes"]), len(comun.MUCHOS_CONTACTOS))
                self.assertTrue(all(i["cargada"] for i in informe["imagenes"]), informe["imagenes"])
                foto = os.path.abspath("album-indice-%d.png" % ancho)
                chromium(self.navegador, self.carpeta, "--window-size=%d,%d" % (ancho, alto), "--hide-scrollbars",
                         "--virtual-time-budget=10000", "--screenshot=" + foto, pathlib.Path(self.ruta).as_uri())
                with open(foto, "rb") as f:
                    cabecera = f.read(24)
                self.assertEqual(comun.medidas(cabecera), (ancho, alto))


def captura(programa, navegador, destino):
    """The album of the sample profile's per-contact account, as a desktop
    browser shows it, into destino."""
    carpeta = tempfile.mkdtemp(prefix="retratero-album-")
    try:
        casa = os.path.join(carpeta, "casa")
        write_sample_home(casa, out=None)
        comun.exporta(programa, casa, zona=None)
        pagina = pathlib.Path(comun.ruta(casa, ACCOUNT_PERCONTACT))
        chromium(navegador, carpeta, "--window-size=1100,1440", "--hide-scrollbars", "--virtual-time-budget=10000",
                 "--screenshot=" + os.path.abspath(destino), pagina.as_uri())
    finally:
        shutil.rmtree(carpeta, ignore_errors=True)


def main():
    propias, resto = comun.argumentos(__doc__, "--navegador", "--captura")
    if propias.captura:
        captura(propias.program, propias.navegador, propias.captura)
        return
    Navegador.programa, Navegador.navegador = propias.program, propias.navegador
    Indice.programa, Indice.navegador = propias.program, propias.navegador
    unittest.main(argv=resto, verbosity=2)


if __name__ == "__main__":
    main()
