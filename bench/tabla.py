#!/usr/bin/python3
"""Prints the benchmark table (Markdown) from the results that bench/run.sh
leaves in one folder: dummy.json and x11.json (Google Benchmark), reposo.txt
(one idle run a line: percent from /proc/PID/stat, percent from schedstat) and
memoria.txt (one run a line: name, peak resident kB).

When another build was measured in the same run (BENCH_COMPARA), its figures
carry "@<commit>" (benchmark names "<name>@<commit>", reposo@<commit>.txt,
memoria.txt names "retratero@<commit>-<profile>"), and a second table is printed
for it, against the same baselines.

usage: tabla.py RESULTS-FOLDER
"""

import json
import os
import statistics
import sys


def carga(ruta):
    """{benchmark name: {"median": ms, "runs": [ms...], counters...}}"""
    if not os.path.exists(ruta):
        return {}
    with open(ruta) as f:
        datos = json.load(f)
    filas = {}
    for b in datos["benchmarks"]:
        nombre = b["run_name"].split("/iterations:")[0]
        fila = filas.setdefault(nombre, {"runs": [], "errores": []})
        if b.get("error_occurred"):
            fila["errores"].append(b.get("error_message", "error"))
            continue
        if b.get("run_type") == "iteration":
            fila["runs"].append(b["real_time"])
            for clave in ("pausa_s", "conpausa_s", "contactos", "archivos", "cpu_s", "x_cpu_s"):
                if clave in b:
                    fila.setdefault(clave + "_runs", []).append(b[clave])
    for fila in filas.values():
        fila["median"] = statistics.median(fila["runs"]) if fila["runs"] else None
        for clave in list(fila):
            if clave.endswith("_runs"):
                fila[clave[:-5]] = statistics.median(fila[clave])
    return filas


def lineas(ruta):
    if not os.path.exists(ruta):
        return []
    with open(ruta) as f:
        return [l.split() for l in f if l.strip()]


def ms(valor):
    if valor is None:
        return "n/a"
    if valor >= 10000:
        return "%.1f s" % (valor / 1000)
    if valor < 10:
        return "%.2f ms" % valor
    return "%.0f ms" % valor


def cociente(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def veces(r):
    if r is None:
        return "n/a"
    return "%.0f×" % r if r >= 100 else "%.2f×" % r


def cumple(r, limite, estricto=False):
    if r is None:
        return "n/a"
    return "yes" if (r < limite if estricto else r <= limite) else "**no**"


def tabla(carpeta, d, x, sufijo=""):
    """The table's rows for the build whose figures carry `sufijo` ("" for the
    checkout run.sh built). The baselines are shared: a baseline of its own (the
    walk along the links of its own index) is taken when there is one."""
    filas = []

    def fila(que, valor, base, r, rcpu, meta, ok, n):
        filas.append("| %s | %s | %s | %s | %s | %s | %s | %s |" % (que, valor, base, r, rcpu, meta, ok, n))

    def propio(nombre):
        return nombre + sufijo

    def basede(tabla, nombre):
        return nombre + sufijo if nombre + sufijo in tabla else nombre

    def med(tabla, nombre):
        return tabla.get(nombre, {}).get("median")

    def cpu(tabla, nombre):
        return tabla.get(nombre, {}).get("cpu_s")

    def nruns(tabla, *nombres):
        return "/".join(str(len(tabla.get(n, {}).get("runs", []))) for n in nombres)

    def contra(tabla, que, prog, base, textobase, meta="", limite=None, estricto=False):
        """A row of prog against base: wall-time ratio, CPU-time ratio."""
        prog, base = propio(prog), basede(tabla, base)
        r = cociente(med(tabla, prog), med(tabla, base))
        rc = cociente(cpu(tabla, prog), cpu(tabla, base))
        ok = cumple(r, limite, estricto) if limite is not None else ""
        fila(que, ms(med(tabla, prog)), "%s %s" % (textobase, ms(med(tabla, base))), veces(r), veces(rc),
             meta, ok, nruns(tabla, prog, base))

    def parte(tabla, que, prog):
        """A row of a part of the export (prog) and its share of the whole."""
        prog, total = propio(prog), propio("exporta/retratero")
        r = cociente(med(tabla, prog), med(tabla, total))
        fila(que, ms(med(tabla, prog)), "share of the export", "%.0f %%" % (100 * r) if r is not None else "n/a",
             "", "", "", nruns(tabla, prog))

    def contador(tabla, que, prog, clave):
        """A counter of prog, in seconds: the X server's CPU time during it (which
        its CPU ratio leaves out)."""
        valor = tabla.get(propio(prog), {}).get(clave)
        if valor is not None:
            fila(que, ms(valor * 1000), "", "", "", "", "", nruns(tabla, propio(prog)))

    for perfil, texto in (("20k", "20,000 pictures / 2,000 contacts"),
                          ("100k", "100,000 pictures / 20,000 contacts"),
                          ("20kc", "20,000 pictures in 2,000 contact folders")):
        p = "indice/%s/" % perfil
        contra(d, "Index, %s, in process" % texto, p + "retratero", p + "piso", "floor", "≤ 1.3×", 1.3)
        contra(d, "Index, %s, whole process" % texto, p + "retratero_proceso", p + "piso_proceso", "floor",
               "≤ 1.0×", 1.0)
    pausa = d.get(propio("indice/20k/retratero"), {}).get("pausa_s")
    if pausa is not None:
        fila("Account picker's pause after Return (left out above)", ms(pausa * 1000), "", "", "", "", "", "")
    contra(d, "Walking the 20,000-contact index with devsiguiente, as the export does",
           "recorrido/100k/devsiguiente", "recorrido/100k/sig", "following the links")

    e = "exporta/"
    contra(d, "Export \"Modo Normal\", 20,000 pictures, dummy driver", e + "retratero", e + "cp", "cp + sync",
           "≤ 1.2×", 1.2)
    contra(d, "Export, same, against the shell script", e + "retratero", e + "guion", "script", "< 1×", 1,
           estricto=True)
    contra(d, "Export again, every picture already there, dummy driver", e + "retratero_repetida",
           e + "retratero", "first export")
    parte(d, "Export, dummy driver: a progress frame for every picture, alone", e + "solomarcos")
    contra(d, "Export, dummy driver: copying alone (copiaimagen)", e + "solocopia", e + "cp", "cp + sync")
    contra(d, "Export from a terminal (retratero --exportar), 20,000 pictures, whole process", e + "terminal",
           e + "cp", "cp + sync", "≤ 0.45×", 0.45)
    contra(d, "Export from a terminal, save root in memory (/dev/shm)", e + "terminal_memoria", e + "cp_memoria",
           "cp there + sync", "≤ 0.4×", 0.4)
    contra(d, "Export from a terminal, on one processor (taskset -c 0)", e + "terminal_1cpu", e + "cp_1cpu",
           "cp + sync there", "≤ 1.05×", 1.05)
    contra(d, "Export from a terminal, save root in memory, on one processor (taskset -c 0)",
           e + "terminal_memoria_1cpu", e + "cp_memoria_1cpu", "cp there + sync, one processor", "≤ 1.0×", 1.0)
    contra(d, "Export from a terminal, save root in memory, against eight cp side by side", e + "terminal_memoria",
           e + "cp8_memoria", "eight cp there + sync", "≤ 1.0×", 1.0)
    contra(d, "Export from a terminal, against eight cp side by side", e + "terminal", e + "cp8",
           "eight cp + sync")
    contra(x, "Export, 20,000 pictures, Xvfb (x11 driver)", e + "retratero", e + "cp", "cp + sync", "≤ 0.6×", 0.6)
    if propio(e + "retratero_entero") in x:
        contra(x, "Export, Xvfb, every frame sending the whole window (RETRATERO_REFRESCO_ENTERO)",
               e + "retratero_entero", e + "cp", "cp + sync")
    parte(x, "Export, Xvfb: a progress frame for every picture, alone", e + "solomarcos")
    contador(x, "Export, Xvfb: the X server's CPU time meanwhile", e + "retratero", "x_cpu_s")
    contador(x, "Export, Xvfb, frames alone: the X server's CPU time meanwhile", e + "solomarcos", "x_cpu_s")

    reposo = lineas(os.path.join(carpeta, "reposo%s.txt" % sufijo))
    if reposo:
        stat = statistics.median(float(l[0]) for l in reposo)
        sched = statistics.median(float(l[1]) for l in reposo)
        fila("Idle main menu, CPU over 10 s, Xvfb", "%.2f %% of a core" % stat,
             "schedstat %.2f %%" % sched, "", "", "< 1 %", "yes" if stat < 1 else "**no**", str(len(reposo)))

    memoria = {}
    for nombre, kb in lineas(os.path.join(carpeta, "memoria.txt")):
        memoria.setdefault(nombre, []).append(int(kb))
    for perfil, texto, meta in (("20k", "20,000 pictures", ""), ("100k", "100,000 pictures", "< 64 MB"),
                                ("20kc", "20,000 pictures in contact folders", "")):
        prog = memoria.get("retratero%s-%s" % (sufijo, perfil))
        piso = memoria.get("floor-" + perfil)
        if not prog:
            continue
        mb = statistics.median(prog) / 1024
        base = "floor %.1f MB" % (statistics.median(piso) / 1024) if piso else ""
        fila("Peak resident size after indexing, %s" % texto, "%.1f MB" % mb, base, "", "", meta,
             ("yes" if mb < 64 else "**no**") if meta else "", str(len(prog)))
    return filas


def imprime(filas):
    print("| Measurement | RETRATERO | Baseline | Ratio | CPU ratio | Goal | Met | Runs |")
    print("|---|---|---|---|---|---|---|---|")
    for f in filas:
        print(f)


def main():
    carpeta = sys.argv[1]
    d = carga(os.path.join(carpeta, "dummy.json"))
    x = carga(os.path.join(carpeta, "x11.json"))
    otras = sorted({n.split("@", 1)[1] for t in (d, x) for n in t if "@" in n})
    if otras:
        print("This checkout:\n")
    imprime(tabla(carpeta, d, x))
    for otra in otras:
        print("\nThe program as of %s, in the same run:\n" % otra)
        imprime(tabla(carpeta, d, x, "@" + otra))
    errores = [(n, f["errores"]) for t in (d, x) for n, f in t.items() if f["errores"]]
    for nombre, lista in errores:
        print("\nERROR in %s: %s" % (nombre, "; ".join(sorted(set(lista)))))


if __name__ == "__main__":
    main()
