#!/bin/sh
# Runs every measurement described in bench/README.md and prints the table.
#   sh bench/run.sh            (about 12 minutes on a 15-core machine)
# Builds into build-bench/ (Release, RETRATERO_BENCH=ON), writes the benchmark
# homes into build-bench/perfiles/ once, and leaves the raw results in
# build-bench/resultados/. Repetitions can be lowered for a quick look with
# BENCH_REP_INDICE, BENCH_REP_EXPORTA, BENCH_REP_GUION, BENCH_REP_X11,
# BENCH_REP_REPOSO, BENCH_REP_COPIA.
#   BENCH_COMPARA=COMMIT sh bench/run.sh
# also measures the program as of COMMIT in the same run, interleaved with this
# checkout: its sources (git archive) with this bench/ are built into
# build-bench/compara-<commit>/, and the table is printed for both.
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
build="$raiz/build-bench"
perfiles="$build/perfiles"
resultados="$build/resultados"
python=/usr/bin/python3
bench="$build/bench/bench_retratero"

sh "$raiz/tools/setup.sh"
echo "== build ($build)" >&2
cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRETRATERO_BENCH=ON -DRETRATERO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# The other build: its own program, this benchmark (or its own, when its code
# predates the calls this one makes). Its contenders are twins of this build's
# ("<name>@<commit>"), run by its bench_retratero as a server.
otra=
suyo="this bench/"
if [ -n "${BENCH_COMPARA:-}" ]; then
    otra=$(git -C "$raiz" rev-parse --short "$BENCH_COMPARA")
    compara="$build/compara-$otra"
    echo "== build of $otra ($compara)" >&2
    rm -rf "$compara/fuente"
    mkdir -p "$compara/fuente"
    git -C "$raiz" archive "$otra" | tar -x -C "$compara/fuente"
    rm -rf "$compara/fuente/bench"
    cp -R "$raiz/bench" "$compara/fuente/bench"
    cmake -S "$compara/fuente" -B "$compara/build" -DCMAKE_BUILD_TYPE=Release -DRETRATERO_BENCH=ON \
        -DRETRATERO_TESTS=OFF >/dev/null
    if ! cmake --build "$compara/build" -j"$(nproc)" >/dev/null 2>&1; then
        echo "== $otra does not build with this bench/: with its own" >&2
        suyo="its own bench/"
        rm -rf "$compara/fuente/bench"
        git -C "$raiz" archive "$otra" bench | tar -x -C "$compara/fuente"
        cmake --build "$compara/build" -j"$(nproc)" >/dev/null
    fi
    export BENCH_OTRO="$compara/build/bench/bench_retratero" BENCH_OTRO_NOMBRE="$otra"
fi
# This build and, when there is one, the other, in a random order: for the
# measurements that run the program itself rather than through the benchmark.
builds() {
    if [ -n "$otra" ]; then
        printf '%s\n' "actual $build" "$otra $compara/build" | shuf
    else
        echo "actual $build"
    fi
}

# The generator is deterministic: a home is written again only when its
# arguments change.
genera() {
    nombre=$1
    shift
    if [ "$(cat "$perfiles/$nombre.args" 2>/dev/null)" != "$*" ]; then
        echo "== writing $nombre: $*" >&2
        rm -rf "$perfiles/$nombre" "$perfiles/$nombre.args"
        mkdir -p "$perfiles"
        "$python" "$raiz/tools/make_sample_home.py" bench "$perfiles/$nombre" "$@" >/dev/null
        echo "$*" >"$perfiles/$nombre.args"
    fi
}
genera p20k --pictures 20000 --contacts 2000 --min-size 2048 --max-size 61440 --seed 1
# The same files as p20k, each contact's pairs in cache/<address>/ (aMSN 0.98 and later).
genera p20kc --pictures 20000 --contacts 2000 --min-size 2048 --max-size 61440 --seed 1 --layout percontact
# Index only: the pictures are 41-byte placeholders, the listing has them all.
genera p100k --pictures 100000 --contacts 20000 --min-size 41 --max-size 41 --seed 2
genera preposo --pictures 300 --contacts 60 --seed 3

rm -rf "$resultados"
mkdir -p "$resultados"
export BENCH_CASA20K="$perfiles/p20k" BENCH_CASA100K="$perfiles/p100k" BENCH_CASA20KC="$perfiles/p20kc"
cd "$build"

{
    echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'),"\
        "$(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo) memory, $(uname -sr)"
    echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
    if git -C "$raiz" rev-parse --short HEAD >/dev/null 2>&1; then
        echo "commit: $(git -C "$raiz" rev-parse --short HEAD)$(git -C "$raiz" diff --quiet HEAD -- . ':!bench' ||
            echo ' (+ uncommitted changes outside bench/)')"
    else
        echo "source: $raiz (not a git checkout)"
    fi
    [ -z "$otra" ] || echo "compared with: $otra (its sources, $suyo), interleaved"
} >"$resultados/maquina.txt"

echo "== 1, 2: index and export, dummy video driver" >&2
"$bench" --benchmark_enable_random_interleaving=true \
    --benchmark_out="$resultados/dummy.json" --benchmark_out_format=json >&2

# A display of our own; killed on the way out.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
    n=$((n + 1))
done
# Wide enough for the other build's window beside this one's.
Xvfb ":$n" -noreset -nolisten tcp -screen 0 1280x1024x24 >"$resultados/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
i=0
until xdpyinfo -display ":$n" >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done

echo "== 3: export on Xvfb :$n" >&2
BENCH_VIDEO=x11 DISPLAY=":$n" BENCH_XVFB_PID=$xvfb BENCH_REP_EXPORTA="${BENCH_REP_X11:-3}" "$bench" \
    --benchmark_filter='^exporta/(cp|retratero|retratero_entero|solomarcos)(@[^/]*)?/' \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$resultados/x11.json" --benchmark_out_format=json >&2

echo "== 4: idle main menu on Xvfb :$n" >&2
# reposo.txt for this build, reposo@<commit>.txt for the other.
for i in $(seq "${BENCH_REP_REPOSO:-3}"); do
    builds | while read -r cual carpeta; do
        sufijo=
        [ "$cual" = actual ] || sufijo="@$cual"
        sh "$raiz/bench/reposo.sh" ":$n" "$carpeta" "$perfiles/preposo" 10 >>"$resultados/reposo$sufijo.txt"
    done
done

echo "== 5: peak resident size after indexing" >&2
for perfil in p20k p100k p20kc; do
    etiqueta=${perfil#p}
    cache="$perfiles/$perfil/.amsn/bench_hotmail_com/displaypic/cache/"
    modo=
    [ "$perfil" != p20kc ] || modo=--porcontacto
    for i in 1 2 3; do
        builds | while read -r cual carpeta; do
            sufijo=
            [ "$cual" = actual ] || sufijo="@$cual"
            HOME="$perfiles/$perfil" /usr/bin/time -f "retratero$sufijo-$etiqueta %M" -a -o "$resultados/memoria.txt" \
                "$carpeta/bench/bench_retratero" --hijo-indice >/dev/null 2>&1
        done
        /usr/bin/time -f "floor-$etiqueta %M" -a -o "$resultados/memoria.txt" \
            "$build/bench/floor_index" $modo "$cache" >/dev/null
    done
done

echo "== 6: export straight from a tar.gz" >&2
sh "$raiz/bench/copia.sh" "$build/retratero" "$perfiles/p20kc" "${BENCH_REP_COPIA:-5}" >"$resultados/copia.txt"

echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$resultados/maquina.txt"
cat "$resultados/maquina.txt"
"$python" "$raiz/bench/tabla.py" "$resultados"
echo
echo "| Row | straight | unpacked first | ratio | goal | runs |"
echo "|---|---|---|---|---|---|"
cat "$resultados/copia.txt"
