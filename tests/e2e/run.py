#!/usr/bin/python3
"""End-to-end runs of RETRATERO in a real X server.

  run.py SCENARIO --program PATH [--workdir DIR] [--precarga LIB]
      Runs one scenario (see --list) on a fixture home of its own, under an
      Xvfb of its own.  The working folder is DIR (where comic.ttf is) or,
      for a launcher that finds its own, the scenario's temporary folder.
      LIB is the built cuentarefrescos.c, which the scenarios that count the
      window's updates load into the program.
      Exit status 0 when every check passed.  On failure the temporary
      folder (screenshots, standard error, the home) is kept and named.

  run.py sample --program PATH --workdir DIR --docs DIR
      Runs the program on the sample home of tools/make_sample_home.py and
      writes the README's screenshots into the docs folder.

Needs Xvfb, xdotool and ImageMagick (tools/setup.sh installs them).
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from conductor import FALLO  # noqa: E402
import escenarios  # noqa: E402

LIMITE = 100      # seconds for one scenario; CTest gives 120


def _sinplazo(*_):
    raise FALLO("the scenario took more than %d s" % LIMITE)


def ejecuta(nombre, programa, carpetatrabajo, precarga):
    carpeta = tempfile.mkdtemp(prefix="retratero-e2e-%s-" % nombre)
    entorno = escenarios.ENTORNO(programa, carpetatrabajo, carpeta, precarga)
    inicio = time.monotonic()
    signal.signal(signal.SIGALRM, _sinplazo)
    signal.alarm(LIMITE)
    try:
        escenarios.ESCENARIOS[nombre](entorno)
    except Exception as e:
        signal.alarm(0)
        print("FAIL %s after %.1f s: %s" % (nombre, time.monotonic() - inicio, e))
        if not isinstance(e, FALLO):
            traceback.print_exc(file=sys.stdout)
        _informe(carpeta)
        print("kept for inspection: %s" % carpeta)
        return 1
    signal.alarm(0)
    print("ok %s (%.1f s)" % (nombre, time.monotonic() - inicio))
    if not os.environ.get("RETRATERO_E2E_KEEP"):
        shutil.rmtree(carpeta, ignore_errors=True)
    else:
        print("kept: %s" % carpeta)
    return 0


def _informe(carpeta):
    for raiz, _, archivos in sorted(os.walk(carpeta)):
        if "stderr.txt" in archivos:
            with open(os.path.join(raiz, "stderr.txt"), "rb") as f:
                print("--- %s/stderr.txt:\n%r" % (os.path.relpath(raiz, carpeta), f.read()[-2000:]))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("scenario", nargs="?", help="scenario name, or sample")
    p.add_argument("--program", help="the built retratero (or a launcher)")
    p.add_argument("--workdir", help="working folder for the program (holds comic.ttf)")
    p.add_argument("--precarga", help="the library that logs the window's updates (cuentarefrescos.c)")
    p.add_argument("--docs", help="sample mode: folder for the screenshots")
    p.add_argument("--list", action="store_true", help="list the scenarios")
    a = p.parse_args()
    if a.list:
        for nombre, funcion in escenarios.ESCENARIOS.items():
            print("%-12s %s" % (nombre, funcion.__doc__.split("\n")[0]))
        return 0
    if not a.scenario or not a.program:
        p.error("give a scenario and --program")
    programa = os.path.abspath(a.program)
    carpetatrabajo = os.path.abspath(a.workdir) if a.workdir else None
    if a.scenario == "sample":
        if not a.docs or not carpetatrabajo:
            p.error("sample needs --workdir and --docs")
        import muestra
        return muestra.capturas(programa, carpetatrabajo, os.path.abspath(a.docs))
    if a.scenario not in escenarios.ESCENARIOS:
        p.error("unknown scenario %s (see --list)" % a.scenario)
    precarga = os.path.abspath(a.precarga) if a.precarga else None
    return ejecuta(a.scenario, programa, carpetatrabajo, precarga)


if __name__ == "__main__":
    sys.exit(main())
