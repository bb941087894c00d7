#!/usr/bin/python3
"""Prints the benchmark table (Markdown) from the results that bench/run.sh
leaves in one folder: dummy.json and x11.json (Google Benchmark), reposo.txt
(one idle run a line: percent from /proc/PID/stat, percent from schedstat) and
memoria.txt (one run a line: name, peak resident kB).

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
            for clave in ("pausa_s", "conpausa_s", "contactos", "archivos"):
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
    return "%.0f ms" % valor


def cociente(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def veces(r):
    return "n/a" if r is None else "%.2f×" % r


def cumple(r, limite, estricto=False):
    if r is None:
        return "n/a"
    return "yes" if (r < limite if estricto else r <= limite) else "**no**"


def main():
    carpeta = sys.argv[1]
    d = carga(os.path.join(carpeta, "dummy.json"))
    x = carga(os.path.join(carpeta, "x11.json"))
    filas = []

    def fila(que, valor, base, r, meta, ok, n):
        filas.append("| %s | %s | %s | %s | %s | %s | %s |" % (que, valor, base, r, meta, ok, n))

    def med(tabla, nombre):
        return tabla.get(nombre, {}).get("median")

    def nruns(tabla, *nombres):
        return "/".join(str(len(tabla.get(n, {}).get("runs", []))) for n in nombres)

    for perfil, texto in (("20k", "20,000 pictures / 2,000 contacts"),
                          ("100k", "100,000 pictures / 20,000 contacts")):
        p = "indice/%s/" % perfil
        r = cociente(med(d, p + "retratero"), med(d, p + "piso"))
        fila("Index, %s, in process" % texto, ms(med(d, p + "retratero")),
             "floor %s" % ms(med(d, p + "piso")), veces(r), "≤ 1.5×", cumple(r, 1.5),
             nruns(d, p + "retratero", p + "piso"))
        r = cociente(med(d, p + "retratero_proceso"), med(d, p + "piso_proceso"))
        fila("Index, %s, whole process" % texto, ms(med(d, p + "retratero_proceso")),
             "floor %s" % ms(med(d, p + "piso_proceso")), veces(r), "≤ 1.5×", cumple(r, 1.5),
             nruns(d, p + "retratero_proceso", p + "piso_proceso"))
    pausa = d.get("indice/20k/retratero", {}).get("pausa_s")
    if pausa is not None:
        fila("Account picker's pause after Return (left out above)", ms(pausa * 1000), "", "", "", "", "")

    e = "exporta/"
    prog = med(d, e + "retratero")
    r = cociente(prog, med(d, e + "cp"))
    fila("Export \"Modo Normal\", 20,000 pictures, dummy driver", ms(prog), "cp %s" % ms(med(d, e + "cp")),
         veces(r), "≤ 3×", cumple(r, 3), nruns(d, e + "retratero", e + "cp"))
    r = cociente(prog, med(d, e + "guion"))
    fila("Export, same, against the shell script", ms(prog), "script %s" % ms(med(d, e + "guion")),
         veces(r), "< 1×", cumple(r, 1, estricto=True), nruns(d, e + "retratero", e + "guion"))
    r = cociente(med(d, e + "solomarcos"), prog)
    fila("Export, dummy driver: progress frames alone", ms(med(d, e + "solomarcos")),
         "share of the export", "%.0f %%" % (100 * r) if r is not None else "n/a", "", "",
         nruns(d, e + "solomarcos"))
    r = cociente(med(d, e + "solocopia"), med(d, e + "cp"))
    fila("Export, dummy driver: copying alone (copiaarchivo)", ms(med(d, e + "solocopia")),
         "cp %s" % ms(med(d, e + "cp")), veces(r), "", "", nruns(d, e + "solocopia"))

    progx = med(x, e + "retratero")
    r = cociente(progx, med(x, e + "cp"))
    fila("Export, 20,000 pictures, Xvfb (x11 driver)", ms(progx), "cp %s" % ms(med(x, e + "cp")),
         veces(r), "", "", nruns(x, e + "retratero", e + "cp"))
    r = cociente(med(x, e + "solomarcos"), progx)
    fila("Export, Xvfb: progress frames alone", ms(med(x, e + "solomarcos")), "share of the export",
         "%.0f %%" % (100 * r) if r is not None else "n/a", "", "", nruns(x, e + "solomarcos"))

    reposo = lineas(os.path.join(carpeta, "reposo.txt"))
    if reposo:
        stat = statistics.median(float(l[0]) for l in reposo)
        sched = statistics.median(float(l[1]) for l in reposo)
        fila("Idle main menu, CPU over 10 s, Xvfb", "%.2f %% of a core" % stat,
             "schedstat %.2f %%" % sched, "", "< 1 %", "yes" if stat < 1 else "**no**", str(len(reposo)))

    memoria = {}
    for nombre, kb in lineas(os.path.join(carpeta, "memoria.txt")):
        memoria.setdefault(nombre, []).append(int(kb))
    for perfil, texto, meta in (("20k", "20,000 pictures", ""), ("100k", "100,000 pictures", "< 64 MB")):
        prog = memoria.get("retratero-" + perfil)
        piso = memoria.get("floor-" + perfil)
        if not prog:
            continue
        mb = statistics.median(prog) / 1024
        base = "floor %.1f MB" % (statistics.median(piso) / 1024) if piso else ""
        fila("Peak resident size after indexing, %s" % texto, "%.1f MB" % mb, base, "", meta,
             ("yes" if mb < 64 else "**no**") if meta else "", str(len(prog)))

    errores = [(n, f["errores"]) for t in (d, x) for n, f in t.items() if f["errores"]]
    print("| Measurement | RETRATERO | Baseline | Ratio | Goal | Met | Runs |")
    print("|---|---|---|---|---|---|---|")
    for f in filas:
        print(f)
    for nombre, lista in errores:
        print("\nERROR in %s: %s" % (nombre, "; ".join(sorted(set(lista)))))


if __name__ == "__main__":
    main()
