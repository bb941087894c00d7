#!/bin/sh
# CPU used by the main menu while it waits: starts the program on an X display
# with a home holding one account, accepts the account the way a user does (the
# window focused, Return held 0.3 s), waits for the menu, then samples the
# process's CPU time over the given seconds.
# usage: reposo.sh DISPLAY BUILD-FOLDER HOME [SECONDS]
# prints: <percent of one core from /proc/PID/stat> <same from schedstat, in ns>
set -eu
pantalla=$1
build=$2
casa=$3
segundos=${4:-10}
salida=$(mktemp /tmp/retratero-reposo-XXXXXX)
export DISPLAY="$pantalla"

cd "$build"
HOME=$casa SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./retratero >"$salida" 2>/dev/null &
pid=$!
# SDL turns SIGTERM into a quit event, which the program does not read.
trap 'kill -KILL "$pid" 2>/dev/null || true; rm -f "$salida"' EXIT

# The picker writes the highlighted row, flushed, each time it draws itself.
espera() { # text, tenths of a second
    i=0
    while ! grep -q "$1" "$salida"; do
        i=$((i + 1))
        [ "$i" -le "$2" ] || return 1
        kill -0 "$pid" 2>/dev/null || { echo "reposo: the program ended" >&2; exit 1; }
        sleep 0.1
    done
}
espera '^0$' 200 || { echo "reposo: no account picker" >&2; exit 1; }
ventana=$(timeout 20 xdotool search --sync --name '^RETRATERO$' | head -n 1)
[ -n "$ventana" ] || { echo "reposo: no RETRATERO window" >&2; exit 1; }
# Accepting is announced on standard output, flushed, before the index loads.
for intento in 1 2 3; do
    xdotool windowfocus --sync "$ventana"
    xdotool keydown Return
    sleep 0.3
    xdotool keyup Return
    ! espera 'Encontrados' 20 || break
    [ "$intento" -lt 3 ] || { echo "reposo: the account was not accepted" >&2; exit 1; }
done
# The contact table is written, and flushed, as the last step before the menu.
espera 'Se ha cargado' 200 || { echo "reposo: no contact table" >&2; exit 1; }
sleep 2

tiempocpu() { # utime + stime in clock ticks
    awk '{ print $14 + $15 }' "/proc/$pid/stat"
}
tiempons() { # on-CPU time of every thread, in nanoseconds
    cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }'
}
tics=$(getconf CLK_TCK)
c0=$(tiempocpu)
n0=$(tiempons)
r0=$(date +%s%N)
sleep "$segundos"
c1=$(tiempocpu)
n1=$(tiempons)
r1=$(date +%s%N)
kill -0 "$pid" 2>/dev/null || { echo "reposo: the program ended while idle" >&2; exit 1; }
awk -v c="$((c1 - c0))" -v t="$tics" -v n="$((n1 - n0))" -v r="$((r1 - r0))" \
    'BEGIN { printf "%.3f %.3f\n", 100 * (c / t) / (r / 1e9), 100 * n / r }'
