#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time over a
# scratch copy of its seed corpus. Fails on any crash, leak or sanitizer report;
# the inputs that failed are kept in build-fuzz/artefactos/.
set -eu
cd "$(dirname "$0")/../.."
segundos=${FUZZ_SECONDS:-30}
build=build-fuzz
objetivos="leemetadatos muestradir perfiles libreta"

# A folder configured earlier with another compiler would keep it.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRETRATERO_FUZZ=ON -DRETRATERO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target $(for o in $objetivos; do printf 'fuzz_%s ' "$o"; done)

trabajo=$(mktemp -d /tmp/retratero-fuzz-XXXXXX)
trap 'rm -rf "$trabajo"' EXIT INT TERM
fallos=""
for o in $objetivos; do
    mkdir -p "$trabajo/$o/corpus" "$trabajo/$o/artefactos"
    cp tests/fuzz/corpus/"$o"/* "$trabajo/$o/corpus/"
    echo "== fuzz_$o for ${segundos}s"
    estado=0
    "$build/tests/fuzz/fuzz_$o" -max_total_time="$segundos" -max_len=1024 -print_final_stats=1 \
        -artifact_prefix="$trabajo/$o/artefactos/" "$trabajo/$o/corpus" >"$trabajo/$o/log" 2>&1 || estado=$?
    # A report that did not stop the run still fails it.
    if [ "$estado" -ne 0 ] || grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|==ERROR' "$trabajo/$o/log"; then
        echo "fuzz_$o FAILED (status $estado):"
        tail -n 40 "$trabajo/$o/log"
        mkdir -p "$build/artefactos/$o"
        cp "$trabajo/$o/artefactos/"* "$build/artefactos/$o/" 2>/dev/null || true
        fallos="$fallos $o"
    else
        grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$trabajo/$o/log" || true
    fi
done

if [ -n "$fallos" ]; then
    echo "fuzz: failures in:$fallos" >&2
    exit 1
fi
echo "fuzz: all targets ran clean"
