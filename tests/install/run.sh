#!/bin/sh
# Installs build/ (as the build and test steps leave it; RETRATERO_BUILD names
# another build folder) the ways a packager and a user do, checks what lands
# where, that the launcher finds its files from any working folder, what the
# bash completion offers, and runs the installed program once through its
# launcher in a real X server (the end-to-end driver of tests/e2e does that part).
set -eu
cd "$(dirname "$0")/../.."
build=${RETRATERO_BUILD:-build}
inicio=$(date +%s)

if [ ! -x "$build/retratero" ] || [ ! -f "$build/cmake_install.cmake" ]; then
    echo "install test: $build holds no configured build of retratero; build first" >&2
    exit 1
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/retratero-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM

prueba="install test"
. tests/recuento.sh

# The program's texts are checked as the C locale says them, whatever the
# caller's; a run in English names its language.
unset LANGUAGE LC_ALL
LC_MESSAGES=C
export LC_MESSAGES

instala() { # instala DESTDIR PREFIX
    if ! DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$tmp/install.log" 2>&1; then
        cat "$tmp/install.log" >&2
        echo "install test: FAIL: cmake --install --prefix $2 (DESTDIR=$1)" >&2
        exit 1
    fi
}

# --- A packager's install: DESTDIR staging under the usual prefix ---------------
dest=$tmp/dest
prefix=/usr/local
raiz=$dest$prefix
instala "$dest" "$prefix"

# Exactly these files, nothing outside the prefix, each with its kind.
cat >"$tmp/esperado" <<EOF
exe  .$prefix/bin/retratero
exe  .$prefix/libexec/retratero/retratero
data .$prefix/share/applications/retratero.desktop
data .$prefix/share/bash-completion/completions/retratero
data .$prefix/share/icons/hicolor/128x128/apps/retratero.png
data .$prefix/share/man/man1/retratero.1
data .$prefix/share/retratero/comic.ttf
EOF
for po in po/*.po; do
    echo "data .$prefix/share/locale/$(basename "$po" .po)/LC_MESSAGES/retratero.mo"
done >>"$tmp/esperado"
(cd "$dest" && find . ! -type d | LC_ALL=C sort) >"$tmp/hay"
awk '{print $2}' "$tmp/esperado" | LC_ALL=C sort >"$tmp/deberia"
if ! diff -u "$tmp/deberia" "$tmp/hay" >"$tmp/diferencia"; then
    falla "installed files differ from the expected layout:"
    cat "$tmp/diferencia" >&2
fi
while read -r clase ruta; do
    archivo=$dest/$ruta
    if [ ! -f "$archivo" ]; then
        falla "$ruta is not a plain file"
    elif [ "$clase" = exe ] && [ ! -x "$archivo" ]; then
        falla "$ruta is not executable"
    elif [ "$clase" = data ] && [ -x "$archivo" ]; then
        falla "$ruta is executable"
    fi
done <"$tmp/esperado"

cmp -s "$build/comic.ttf" "$raiz/share/retratero/comic.ttf" || falla "comic.ttf is not the build's font"
for po in po/*.po; do
    catalogo=locale/$(basename "$po" .po)/LC_MESSAGES/retratero.mo
    cmp -s "$build/$catalogo" "$raiz/share/$catalogo" || falla "share/$catalogo is not the build's catalog"
done

# The desktop entry: valid, and pointing at the launcher and the icon installed.
escritorio=$raiz/share/applications/retratero.desktop
if ! desktop-file-validate "$escritorio" >"$tmp/validate" 2>&1 || [ -s "$tmp/validate" ]; then
    falla "desktop-file-validate:"
    cat "$tmp/validate" >&2
fi
for linea in Type=Application "Exec=retratero %f" Icon=retratero Terminal=false; do
    grep -qx "$linea" "$escritorio" || falla "the desktop entry lacks $linea"
done
grep -q '^Categories=\(.*;\)\?Utility;' "$escritorio" || falla "the desktop entry is not in Utility"
for clave in Name 'Name\[es\]' Comment 'Comment\[es\]'; do
    grep -q "^$clave=." "$escritorio" || falla "the desktop entry lacks $clave"
done
orden=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$escritorio")
[ -x "$raiz/bin/$orden" ] || falla "Exec=$orden is not the installed launcher"

# The icon: a PNG as large as the folder it sits in says.
/usr/bin/python3 - "$raiz/share/icons/hicolor/128x128/apps/retratero.png" <<'EOF' || falla "the icon is not a 128x128 PNG"
import struct, sys
cabeza = open(sys.argv[1], "rb").read(24)
assert cabeza[:8] == b"\x89PNG\r\n\x1a\n" and cabeza[12:16] == b"IHDR", "not a PNG"
assert struct.unpack(">II", cabeza[16:24]) == (128, 128), struct.unpack(">II", cabeza[16:24])
EOF

# The manual page: formats without a single warning, has what a reader looks for.
manual=$raiz/share/man/man1/retratero.1
if ! groff -man -Tutf8 -ww -z "$manual" 2>"$tmp/groff" || [ -s "$tmp/groff" ]; then
    falla "groff warns about the manual page:"
    cat "$tmp/groff" >&2
fi
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>"$tmp/manerr" | col -b >"$tmp/man.txt" || true
[ ! -s "$tmp/manerr" ] || { falla "man -l:"; cat "$tmp/manerr" >&2; }
for texto in NAME SYNOPSIS KEYS FILES ENVIRONMENT 'EXIT STATUS' 'EXPORT FROM A TERMINAL' \
    'displaypic/cache' 'saves amsn' 'Sigueinte Contacto' 'Lista de contactos' \
    'Copiar solo avatares de:' Salir HOME --exportar '--cuenta DIRECCION'; do
    grep -qF -e "$texto" "$tmp/man.txt" || falla "the manual page does not mention \"$texto\""
done
lexgrog "$manual" 2>&1 | grep -q '"retratero - ' || falla "whatis cannot read the manual page's NAME"

# --- Where the launcher finds the program -------------------------------------
# staged: DESTDIR tree whose configured prefix does not exist, so only the
# launcher's own location can lead it to the program. real: a genuine prefix,
# whose configured paths must lead a copy of the launcher placed anywhere.
instala "$tmp/staged" "$tmp/gone"
instala "" "$tmp/real"
mkdir -p "$tmp/empty" "$tmp/links" "$tmp/moved" "$tmp/alone"
ln -s "$tmp/staged$tmp/gone/bin/retratero" "$tmp/links/retratero"
cp "$tmp/real/bin/retratero" "$tmp/moved/retratero"
cp "$tmp/staged$tmp/gone/bin/retratero" "$tmp/alone/retratero"

# The program reaching the aMSN search proves that it found comic.ttf in its
# working folder (the font is opened first); the home has no .amsn.
llego='No se encontro el direcotrio de amsn'
while read -r caso lanzador estado mensaje; do
    [ -n "$caso" ] || continue
    r=0
    (cd / && HOME=$tmp/empty SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 20 "$lanzador" >"$tmp/out" 2>"$tmp/err") || r=$?
    [ "$r" -eq "$estado" ] || falla "launcher $caso: exit status $r, not $estado"
    case $mensaje in
        llego) grep -qF "$llego" "$tmp/err" || falla "launcher $caso: the program did not start" ;;
        *) grep -qF "retratero: missing" "$tmp/err" || falla "launcher $caso: no message naming what is missing" ;;
    esac
done <<EOF
staged   $tmp/staged$tmp/gone/bin/retratero  1    llego
symlink  $tmp/links/retratero                 1    llego
moved    $tmp/moved/retratero                 1    llego
alone    $tmp/alone/retratero                 127  missing
EOF

# The program finds its catalogs from where it is: in the staged tree, whose
# configured prefix does not exist, through its own place alone.
for lanzador in "$tmp/staged$tmp/gone/bin/retratero" "$tmp/links/retratero" "$tmp/moved/retratero"; do
    r=0
    (cd / && HOME=$tmp/empty LC_MESSAGES=en_US.UTF-8 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 20 "$lanzador" >"$tmp/out" 2>"$tmp/err") || r=$?
    if [ "$r" -ne 1 ] || ! grep -qF 'The aMSN folder was not found' "$tmp/err"; then
        falla "launcher $lanzador in English: status $r, standard error: $(head -c 300 "$tmp/err")"
    fi
done

# A relative CARPETA is the user's, from the folder the launcher was run in,
# spaces and a leading dash included.
mkdir -p "$tmp/usuario/copia de ana/amsn/ana_live_com/displaypic/cache" "$tmp/usuario/-raro/.amsn"
printf 'amsn_profiles_version 1\n' >"$tmp/usuario/-raro/.amsn/profiles"
relativa() { # what must be shown, then the arguments
    esperado=$tmp/usuario/$1
    shift
    : >"$tmp/out"
    # The picker waits for keys: the program is ended once it has shown its line.
    (cd "$tmp/usuario" && HOME=$tmp/empty SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        exec "$tmp/real/bin/retratero" "$@" >"$tmp/out" 2>"$tmp/err") &
    programa=$!
    for _ in $(seq 100); do
        grep -q '^Perfil de aMSN: ' "$tmp/out" 2>/dev/null && break
        kill -0 "$programa" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$programa" 2>/dev/null || true
    wait "$programa" 2>/dev/null || true
    grep -qxF "Perfil de aMSN: $esperado" "$tmp/out" ||
        falla "launcher with $*: it did not show $esperado: $(head -c 300 "$tmp/out")"
}
relativa "copia de ana/amsn" "copia de ana"
relativa "-raro/.amsn" -- -raro

# The word after --cuenta is an address, however relative it looks, and the
# CARPETA after it is still the user's: a whole export from the terminal, with
# no display, of the one account named (nothing on standard error: no copy
# failed, and it is no terminal for a progress line).
cache="$tmp/usuario/copia de ana/amsn/ana_hotmail_com/displaypic/cache"
mkdir -p "$cache"
printf '1200000000\nbob@hotmail.com\n' >"$cache/foto.dat"
printf 'la foto de bob' >"$cache/foto.png"
r=0
(cd "$tmp/usuario" && HOME=$tmp/empty timeout 20 env -u DISPLAY "$tmp/real/bin/retratero" \
    --exportar --cuenta ana@hotmail.com "copia de ana" >"$tmp/out" 2>"$tmp/err") || r=$?
printf '%s\n' "Perfil de aMSN: $tmp/usuario/copia de ana/amsn" \
    'ana@hotmail.com: 1 de 1 imágenes copiadas (1 contacto)' \
    "Álbum: $tmp/empty/saves amsn/ana@hotmail.com.html" \
    "Copias en: $tmp/empty/saves amsn/" >"$tmp/out.esperada"
diff -u "$tmp/out.esperada" "$tmp/out" >"$tmp/diferencia" || true
if [ "$r" -ne 0 ] || [ -s "$tmp/diferencia" ] || [ -s "$tmp/err" ]; then
    falla "launcher with --exportar --cuenta ana@hotmail.com \"copia de ana\": status $r; output, errors:"
    cat "$tmp/diferencia" "$tmp/err" >&2
fi
cmp -s "$cache/foto.png" "$tmp/empty/saves amsn/bob/bob_0.png" || falla "the export did not copy bob's picture"

# The bash completion, called as bash calls it: the words so far in COMP_WORDS,
# the command and the word under the cursor as arguments. Folders come from the
# folder the user is in, addresses from the logins of ~/.amsn/profiles whose
# account folder is there.
completion=$raiz/share/bash-completion/completions/retratero
mkdir -p "$tmp/conperfil/.amsn/ana_hotmail_com" "$tmp/conperfil/.amsn/ana_b_live_com"
printf 'amsn_profiles_version 1\nana@hotmail.com 0\nana.b@live.com 0\nsin.carpeta@live.com 0\n' \
    >"$tmp/conperfil/.amsn/profiles"
ofrece() { # ofrece 'REPLY|REPLY...' WORD...: the replies for the last word, in byte order
    esperado=$1
    shift
    obtenido=$(cd "$tmp/usuario" && HOME=$tmp/conperfil bash --norc --noprofile -c '
        . "$1" || exit
        shift
        # -o filenames has readline quote "copia de ana" as one word.
        [[ $(complete -p retratero) =~ -o\ filenames.*-F\ ([^ ]+) ]] || exit
        COMP_WORDS=(retratero "$@")
        COMP_CWORD=$#
        "${BASH_REMATCH[1]}" retratero "${COMP_WORDS[COMP_CWORD]}"
        printf "%s\n" "${COMPREPLY[@]}"' bash "$completion" "$@" 2>&1 | LC_ALL=C sort | paste -sd '|')
    [ "$obtenido" = "$esperado" ] || falla "completing retratero $*: \"$obtenido\", not \"$esperado\""
}
ofrece '--|--cuenta|--exportar|--help|--version|-e|-h' -
ofrece '--exportar' "copia de ana" --e
ofrece 'copia de ana' -e cop
ofrece 'copia de ana' 'copia\ d'
ofrece '-raro' -- -
ofrece 'ana.b@live.com|ana@hotmail.com' -e --cuenta ''
ofrece 'ana.b@live.com' --cuenta = ana.
ofrece '-e' --cuenta -- -e

# --- One run as a person makes it: the end-to-end "Salir" scenario, through the
# staged launcher, from / ---------------------------------------------------------
timeout 150 /usr/bin/python3 tests/e2e/run.py salir --program "$raiz/bin/retratero" --workdir / ||
    falla "the end-to-end run through the installed launcher"

termina "layout, desktop entry, icon, manual page, launcher, bash completion and one run"
