#!/bin/sh
# An export straight from a backup (a tar.gz of the profile's home) against
# unpacking it with tar -xzf first and then exporting the folder, interleaved:
#   sh bench/copia.sh PROGRAM PROFILE_HOME RUNS
# PROFILE_HOME holds .amsn; the archive holds it as home/ana/.amsn. Prints the
# medians in ms and their ratio; the goal is at most 1.0x.
set -eu
programa=$1
perfil=$2
veces=${3:-5}
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
mkdir -p "$trabajo/casa"
tar -czf "$trabajo/copia.tar.gz" -C "$perfil" --transform 's,^\.amsn,home/ana/.amsn,' .amsn
ms() { echo $(( $(date +%s%N) / 1000000 )); }
directo=""
desempaquetado=""
for i in $(seq "$veces"); do
    rm -rf "$trabajo/casa/saves amsn" "$trabajo/casa/.cache"
    t=$(ms)
    HOME="$trabajo/casa" XDG_CACHE_HOME= "$programa" -e "$trabajo/copia.tar.gz" >/dev/null 2>&1
    directo="$directo $(( $(ms) - t ))"
    rm -rf "$trabajo/casa/saves amsn" "$trabajo/disco"
    t=$(ms)
    mkdir "$trabajo/disco"
    tar -xzf "$trabajo/copia.tar.gz" -C "$trabajo/disco"
    HOME="$trabajo/casa" "$programa" -e "$trabajo/disco" >/dev/null 2>&1
    desempaquetado="$desempaquetado $(( $(ms) - t ))"
done
mediana() { printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
a=$(mediana "$directo")
b=$(mediana "$desempaquetado")
printf '| Export from a tar.gz, against tar -xzf then the export | %s ms | %s ms | %s× | ≤ 1.0× | %s |\n' \
    "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')" "$veces"
