#!/bin/sh
# Builds RETRATERO and starts it from the build folder, where comic.ttf is.
#
#   RETRATERO_HOME=/path  run on the profile under /path/.amsn (the copies go to
#                         /path/saves amsn/)
#   CARPETA=/path         run on the profile copy in /path, a disk or a backup
#                         archive (see retratero --help);
#                         the copies go to your own home
#   otherwise             run on your own ~/.amsn when there is one, or else on a
#                         sample profile made in build/sample-home
#
# RETRATERO only reads .amsn; it writes nothing but "<home>/saves amsn/". The
# sample profile is written inside the build folder, never into a real home.
set -eu
# A relative CARPETA is the user's, from where make was run.
origen=$PWD
cd "$(dirname "$0")/.."
root=$PWD
carpeta=${CARPETA:-}
case $carpeta in
    "" | /*) ;;
    *) carpeta=$origen/$carpeta ;;
esac

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"

if [ -n "${RETRATERO_HOME:-}" ]; then
    if ! home=$(cd "$RETRATERO_HOME" 2>/dev/null && pwd); then
        echo "run: RETRATERO_HOME=$RETRATERO_HOME is not a folder" >&2
        exit 2
    fi
    if [ ! -d "$home/.amsn" ]; then
        echo "run: $home has no .amsn folder, so there is nothing to rescue" >&2
        exit 2
    fi
    echo "run: using the profile in $home/.amsn (RETRATERO_HOME)"
elif [ -n "$carpeta" ]; then
    home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
    echo "run: using the profile copy in $carpeta (CARPETA)"
else
    # The program falls back to the password database when HOME is unset; so do we.
    home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
    if [ -n "$home" ] && [ -d "$home/.amsn" ]; then
        echo "run: using your own aMSN profile in $home/.amsn"
    else
        home=$root/build/sample-home
        echo "run: no ~/.amsn here, so RETRATERO runs on a sample profile"
        # --force replaces only the sample's .amsn; earlier copies under
        # "saves amsn" stay.
        /usr/bin/python3 tools/make_sample_home.py sample "$home" --force
        echo "run: HOME=$home for this run (set RETRATERO_HOME=/path to use another profile)"
    fi
fi
echo "run: the copies will land in $home/saves amsn/<user part>/<user part>_<n>.png"
echo "run: leave with \"Salir\" or by closing the window"

cd build
status=0
if [ -n "$carpeta" ]; then
    HOME=$home ./retratero -- "$carpeta" || status=$?
else
    HOME=$home ./retratero || status=$?
fi
# Every ordinary end of the program, "Salir" included, is exit status 1.
case $status in
    0 | 1) exit 0 ;;
esac
echo "run: retratero ended with status $status" >&2
exit "$status"
