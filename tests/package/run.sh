#!/bin/sh
# Builds the Debian package from the checkout the way a user does
# (`make --no-print-directory deb`, into a build folder of its own) and checks
# it: the version, the control fields, lintian, every file with its kind and
# mode, the font link, Depends against dpkg-shlibdeps, the copyright, changelog
# and AppStream metainfo, and one run of the packaged launcher from a scratch
# root that holds the package beside the files of fonts-comic-neue, as apt-get
# would lay them out (the end-to-end driver of tests/e2e does that part).
set -eu
cd "$(dirname "$0")/../.."
inicio=$(date +%s)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/retratero-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
tmp=$(cd "$tmp" && pwd -P) # CPack and realpath name it so
trap 'exit 1' HUP INT TERM

prueba="package test"
. tests/recuento.sh

# The program's texts are checked as the C locale says them, whatever the
# caller's; a run in English names its language.
unset LANGUAGE LC_ALL
LC_MESSAGES=C
export LC_MESSAGES
aborta() {
    echo "package test: FAIL: $*" >&2
    exit 1
}
muestra() { # muestra FILE: a failure's details
    sed 's/^/    /' "$1" >&2
}

# --- The version: the program's own text made a Debian version ---------------
debversion() {
    cmake -DTEXT="$1" -P tests/package/version.cmake 2>/dev/null
}
while IFS='|' read -r texto esperado; do
    if obtenido=$(debversion "$texto"); then :; else obtenido=error; fi
    [ "$obtenido" = "$esperado" ] || falla "version text \"$texto\" gives \"$obtenido\", not \"$esperado\""
done <<'EOF'
V 0.5 Alpha|0.5~alpha
V 1.0|1.0
V 2|2
V 1.2 Beta 2|1.2~beta2
V 2.0 RC1|2.0~rc1
V 0.10.3 beta|0.10.3~beta
0.5 Alpha|error
V 0.5 Alpha!|error
V 0.5-1|error
V 0.5 Alpha Beta|error
V |error
|error
EOF

texto=$(sed -n 's/.*char version\[[0-9]*\] *= *"\([^"]*\)".*/\1/p' config.h)
version=$(debversion "$texto") || aborta "config.h: version text \"$texto\" gives no Debian version"
arch=$(dpkg --print-architecture)
nombre=retratero_$version-1_$arch.deb

# --- Build it as `make deb` does; the last line is the package ----------------
if ! RETRATERO_DEB_BUILD=$tmp/build make --no-print-directory deb >"$tmp/deb.log" 2>&1; then
    muestra "$tmp/deb.log"
    aborta "make deb"
fi
deb=$(tail -n 1 "$tmp/deb.log")
case $deb in
    /*) ;;
    *) aborta "the last line of make deb is not an absolute path: $deb" ;;
esac
[ -f "$deb" ] || aborta "make deb names $deb, which does not exist"
[ "$(basename "$deb")" = "$nombre" ] || falla "the package is $(basename "$deb"), not $nombre"
[ "$(dirname "$deb")" = "$tmp/build" ] || falla "the package is not in its build folder: $deb"

# --- Control fields: exactly these, no Homepage -------------------------------
dpkg-deb -f "$deb" >"$tmp/control.txt"
sed -n 's/^\([A-Za-z0-9-]*\):.*/\1/p' "$tmp/control.txt" | LC_ALL=C sort >"$tmp/campos"
printf '%s\n' Architecture Depends Description Installed-Size Maintainer Package Priority \
    Section Version >"$tmp/campos.esperados"
if ! diff -u "$tmp/campos.esperados" "$tmp/campos" >"$tmp/diferencia"; then
    falla "the control fields differ:"
    muestra "$tmp/diferencia"
fi
while IFS='|' read -r campo valor; do
    obtenido=$(dpkg-deb -f "$deb" "$campo")
    [ "$obtenido" = "$valor" ] || falla "control field $campo is \"$obtenido\", not \"$valor\""
done <<EOF
Package|retratero
Version|$version-1
Architecture|$arch
Section|utils
Priority|optional
Maintainer|RETRATERO developers <retratero@example.org>
EOF
# The description: packaging/description's first line as the synopsis, the
# rest as the extended description, an empty line becoming " .".
awk 'NR == 1 { print; next } /^$/ { print " ."; next } { print " " $0 }' packaging/description \
    >"$tmp/descripcion.esperada"
dpkg-deb -f "$deb" Description >"$tmp/descripcion"
if ! diff -u "$tmp/descripcion.esperada" "$tmp/descripcion" >"$tmp/diferencia"; then
    falla "the description is not packaging/description:"
    muestra "$tmp/diferencia"
fi
[ "$(wc -l <"$tmp/descripcion")" -ge 4 ] || falla "the extended description is too short"

# --- lintian: no error, and no warning but these, each with its reason --------
cat >"$tmp/lintian.permitidos" <<'EOF'
initial-upload-closes-no-bugs    not uploaded to Debian, so there is no ITP bug to close
EOF
r=0
lintian --no-tag-display-limit "$deb" >"$tmp/lintian" 2>"$tmp/lintian.err" || r=$?
if grep -q '^E: ' "$tmp/lintian"; then
    falla "lintian reports errors:"
    muestra "$tmp/lintian"
elif [ "$r" -ne 0 ]; then
    falla "lintian ended with status $r:"
    muestra "$tmp/lintian.err"
fi
grep '^W: ' "$tmp/lintian" | while read -r _ _ etiqueta _; do
    grep -q "^$etiqueta " "$tmp/lintian.permitidos" || echo "$etiqueta"
done >"$tmp/lintian.nuevos"
if [ -s "$tmp/lintian.nuevos" ]; then
    falla "lintian warns: $(tr '\n' ' ' <"$tmp/lintian.nuevos")"
    muestra "$tmp/lintian"
fi

# --- The files: exactly these, owned by root, each with its kind and mode ------
cat >"$tmp/esperado" <<EOF
exe  ./usr/bin/retratero
exe  ./usr/libexec/retratero/retratero
data ./usr/share/applications/retratero.desktop
data ./usr/share/bash-completion/completions/retratero
data ./usr/share/icons/hicolor/128x128/apps/retratero.png
gz   ./usr/share/man/man1/retratero.1.gz
data ./usr/share/metainfo/org.example.retratero.metainfo.xml
data ./usr/share/doc/retratero/copyright
gz   ./usr/share/doc/retratero/changelog.Debian.gz
link ./usr/share/retratero/comic.ttf
EOF
for po in po/*.po; do
    echo "data ./usr/share/locale/$(basename "$po" .po)/LC_MESSAGES/retratero.mo"
done >>"$tmp/esperado"
dpkg-deb -c "$deb" >"$tmp/contenido"
awk '$1 !~ /^d/ { print $6 }' "$tmp/contenido" | LC_ALL=C sort >"$tmp/hay"
awk '{ print $2 }' "$tmp/esperado" | LC_ALL=C sort >"$tmp/deberia"
if ! diff -u "$tmp/deberia" "$tmp/hay" >"$tmp/diferencia"; then
    falla "the package's files differ from the expected list:"
    muestra "$tmp/diferencia"
fi
awk '$2 != "root/root" { print $6 " is owned by " $2 }
     $1 ~ /^d/ && $1 != "drwxr-xr-x" { print $6 " has mode " $1 }' "$tmp/contenido" >"$tmp/malos"
[ ! -s "$tmp/malos" ] || { falla "ownership or modes:"; muestra "$tmp/malos"; }
while read -r clase ruta; do
    modo=$(awk -v r="$ruta" '$6 == r { print $1 }' "$tmp/contenido")
    case $clase in
        exe) deberia=-rwxr-xr-x ;;
        link) deberia=lrwxrwxrwx ;;
        *) deberia=-rw-r--r-- ;;
    esac
    [ -z "$modo" ] || [ "$modo" = "$deberia" ] || falla "$ruta has mode $modo, not $deberia"
done <"$tmp/esperado"

raiz=$tmp/raiz
dpkg-deb -x "$deb" "$raiz"
dpkg-deb -e "$deb" "$tmp/DEBIAN"
(cd "$raiz" && md5sum --check --quiet "$tmp/DEBIAN/md5sums") >"$tmp/md5" 2>&1 ||
    { falla "md5sums does not match the files:"; muestra "$tmp/md5"; }
[ "$(wc -l <"$tmp/DEBIAN/md5sums")" -eq "$(grep -c '^exe\|^data\|^gz' "$tmp/esperado")" ] ||
    falla "md5sums does not list every file"

# The program: stripped, as dh_strip leaves it.
programa=$raiz/usr/libexec/retratero/retratero
readelf -S -W "$programa" >"$tmp/secciones" 2>&1 || falla "the program is not ELF"
if grep -q ' \.symtab \| \.debug_\| \.comment ' "$tmp/secciones"; then
    falla "the program is not stripped: $(grep -o ' \.symtab \| \.debug_[a-z_]*\| \.comment ' "$tmp/secciones" | tr -d '\n')"
fi

# The launcher falls back on the installed paths, never on the staging tree's.
lanzador=$raiz/usr/bin/retratero
[ "$(head -c 9 "$lanzador")" = '#!/bin/sh' ] || falla "the launcher is not a shell script"
grep -qF "'/usr/libexec/retratero'/retratero" "$lanzador" || falla "the launcher does not fall back on /usr/libexec/retratero"
grep -qF "'/usr/share/retratero'" "$lanzador" || falla "the launcher does not fall back on /usr/share/retratero"
if grep -qF "$tmp" "$lanzador"; then falla "the launcher names the build folder"; fi

# The same desktop entry, icon and bash completion as `cmake --install` installs.
while read -r fuente ruta; do
    cmp -s "packaging/$fuente" "$raiz/$ruta" || falla "$ruta is not packaging/$fuente"
done <<'EOF'
retratero.desktop          usr/share/applications/retratero.desktop
retratero.png              usr/share/icons/hicolor/128x128/apps/retratero.png
retratero.bash-completion  usr/share/bash-completion/completions/retratero
EOF
if ! desktop-file-validate "$raiz/usr/share/applications/retratero.desktop" >"$tmp/validate" 2>&1 ||
    [ -s "$tmp/validate" ]; then
    falla "desktop-file-validate:"
    muestra "$tmp/validate"
fi

# gzip -9n: no name or time stored, best compression flagged; the text intact.
for gz in usr/share/man/man1/retratero.1.gz usr/share/doc/retratero/changelog.Debian.gz; do
    [ -f "$raiz/$gz" ] || continue
    /usr/bin/python3 - "$raiz/$gz" >"$tmp/gzip" 2>&1 <<'EOF' || { falla "$gz:"; muestra "$tmp/gzip"; }
import gzip, struct, sys
datos = open(sys.argv[1], "rb").read()
magia, metodo, banderas, hora, extra = struct.unpack("<HBBIB", datos[:9])
assert magia == 0x8b1f and metodo == 8, "not gzip"
assert banderas == 0, "header flags %#x: a name or comment is stored (not gzip -n)" % banderas
assert hora == 0, "a time is stored (not gzip -n)"
assert extra == 2, "not compressed with gzip -9 (XFL %d)" % extra
gzip.decompress(datos)
EOF
done
if [ -f "$raiz/usr/share/man/man1/retratero.1.gz" ]; then
    gzip -dc "$raiz/usr/share/man/man1/retratero.1.gz" | cmp -s - packaging/retratero.1 ||
        falla "the manual page is not packaging/retratero.1"
fi

# The font: a relative link that resolves into fonts-comic-neue, never a copy.
enlace=$raiz/usr/share/retratero/comic.ttf
destino=$(readlink "$enlace" || true)
[ "$destino" = ../fonts/opentype/comic-neue/ComicNeue-Regular.otf ] ||
    falla "comic.ttf links to \"$destino\", not ../fonts/opentype/comic-neue/ComicNeue-Regular.otf"
real=$(cd "$raiz/usr/share/retratero" && realpath -m -- "$destino")
real=/${real#"$raiz"/}
dueno=$(dpkg -S "$real" 2>/dev/null || true)
[ "$dueno" = "fonts-comic-neue: $real" ] || falla "comic.ttf resolves to $real, which fonts-comic-neue does not provide (${dueno:-no package})"

# --- Depends: what dpkg-shlibdeps gives for the program, and the font ---------
mkdir -p "$tmp/shlibdeps/debian"
: >"$tmp/shlibdeps/debian/control"
if (cd "$tmp/shlibdeps" && dpkg-shlibdeps -O "$programa") >"$tmp/shlibs" 2>"$tmp/shlibs.err"; then
    { sed -n 's/^shlibs:Depends=//p' "$tmp/shlibs"; echo fonts-comic-neue; } |
        tr ',' '\n' | sed 's/^ *//; s/ *$//; /^$/d' | LC_ALL=C sort >"$tmp/depende.esperado"
    dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ *$//; /^$/d' | LC_ALL=C sort \
        >"$tmp/depende"
    if ! diff -u "$tmp/depende.esperado" "$tmp/depende" >"$tmp/diferencia"; then
        falla "Depends is not what dpkg-shlibdeps gives plus fonts-comic-neue:"
        muestra "$tmp/diferencia"
    fi
    [ "$(grep -c . "$tmp/depende.esperado")" -ge 3 ] || falla "dpkg-shlibdeps found too few libraries"
    # Backups are read through libarchive.
    grep -q '^libarchive13' "$tmp/depende" || falla "Depends does not name libarchive13"
    if awk '{ print $1 }' "$tmp/depende" | grep -E -- '-dev$|^(build-essential|cmake|pkg-config|g\+\+|gcc|clang)$'; then
        falla "Depends names a build package"
    fi
else
    falla "dpkg-shlibdeps on the program:"
    muestra "$tmp/shlibs.err"
fi

# --- copyright in DEP-5, GPL-3+; the tree's COPYING is that licence -------------
cmp -s COPYING /usr/share/common-licenses/GPL-3 || falla "COPYING is not the text of the GNU GPL version 3"
/usr/bin/python3 - "$raiz/usr/share/doc/retratero/copyright" >"$tmp/dep5" 2>&1 <<'EOF' || { falla "copyright:"; muestra "$tmp/dep5"; }
import re, sys
texto = open(sys.argv[1], encoding="utf-8").read()
parrafos = []
for bloque in re.split(r"\n\s*\n", texto.strip("\n")):
    campos, ultimo = {}, None
    for linea in bloque.split("\n"):
        if linea.startswith((" ", "\t")):
            assert ultimo, "a continuation line opens a paragraph: %r" % linea
            campos[ultimo] += "\n" + linea.strip()
        else:
            m = re.match(r"([A-Za-z-]+):(.*)$", linea)
            assert m, "not a field: %r" % linea
            ultimo = m.group(1)
            assert ultimo not in campos, "field %s twice in a paragraph" % ultimo
            campos[ultimo] = m.group(2).strip()
    parrafos.append(campos)
cabeza, resto = parrafos[0], parrafos[1:]
assert cabeza.get("Format") == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", \
    "the header's Format: %r" % cabeza.get("Format")
archivos = [p for p in resto if "Files" in p]
licencias = {p["License"].split("\n")[0]: p["License"] for p in resto if "Files" not in p}
assert archivos and archivos[0]["Files"] == "*", "the first Files paragraph is not Files: *"
for p in archivos:
    assert p.get("Copyright"), "Files: %s without Copyright" % p["Files"]
    corto = p.get("License", "").split("\n")[0]
    assert corto, "Files: %s without License" % p["Files"]
    assert "\n" in p["License"] or corto in licencias, "license %s has no text" % corto
assert archivos[0]["License"] == "GPL-3+", "the project's files are under %r" % archivos[0]["License"]
gpl = licencias.get("GPL-3+", "")
assert "either version 3 of the License, or\n(at your option) any later version" in gpl, \
    "the GPL-3+ text does not say version 3 or later"
assert '"/usr/share/common-licenses/GPL-3"' in gpl, "the GPL-3+ text does not point at common-licenses"
EOF

# --- changelog.Debian: its top entry is this package -----------------------------
gzip -dc "$raiz/usr/share/doc/retratero/changelog.Debian.gz" >"$tmp/changelog" 2>/dev/null ||
    falla "changelog.Debian.gz does not decompress"
while IFS='|' read -r campo valor; do
    obtenido=$(dpkg-parsechangelog -l "$tmp/changelog" -S "$campo" 2>"$tmp/parse.err" || true)
    [ "$obtenido" = "$valor" ] || falla "changelog.Debian: $campo is \"$obtenido\", not \"$valor\" $(cat "$tmp/parse.err")"
done <<EOF
Source|retratero
Version|$version-1
Distribution|unstable
Maintainer|RETRATERO developers <retratero@example.org>
EOF

# --- AppStream metainfo: valid, and tied to the packaged desktop entry ----------
metainfo=$raiz/usr/share/metainfo/org.example.retratero.metainfo.xml
if ! appstreamcli validate --no-net "$metainfo" >"$tmp/appstream" 2>&1; then
    falla "appstreamcli validate:"
    muestra "$tmp/appstream"
fi
if ! appstreamcli validate-tree --no-net "$raiz" >"$tmp/appstream" 2>&1; then
    falla "appstreamcli validate-tree:"
    muestra "$tmp/appstream"
fi
/usr/bin/python3 - "$metainfo" "$raiz" >"$tmp/metainfo" 2>&1 <<'EOF' || { falla "metainfo:"; muestra "$tmp/metainfo"; }
import os, sys
import xml.etree.ElementTree as ET
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
c = ET.parse(sys.argv[1]).getroot()
assert c.get("type") == "desktop-application", c.get("type")
assert c.findtext("project_license") == "GPL-3.0-or-later", c.findtext("project_license")
assert c.findtext("metadata_license") in ("FSFAP", "CC0-1.0", "MIT"), c.findtext("metadata_license")
resumenes = {s.get(LANG): s.text for s in c.findall("summary")}
assert resumenes.get(None) and resumenes.get("es"), "summaries: %r" % resumenes
assert c.find("description/p") is not None, "no description"
lanzables = [l.text for l in c.findall("launchable") if l.get("type") == "desktop-id"]
assert lanzables, "no desktop-id launchable"
for l in lanzables:
    assert os.path.isfile(os.path.join(sys.argv[2], "usr/share/applications", l)), "%s is not packaged" % l
imagenes = [i.text for i in c.findall("screenshots/screenshot/image")]
assert imagenes and all(i.startswith("https://") and i.endswith(".png") for i in imagenes), imagenes
assert os.path.basename(sys.argv[1]) == c.findtext("id") + ".metainfo.xml", "file name and id differ"
EOF

# --- One run as a person makes it, from a scratch root: the package and the
# files of fonts-comic-neue, as its dependency would provide them --------------
dpkg -L fonts-comic-neue | while read -r f; do
    if [ -L "$f" ] || [ -f "$f" ]; then
        cp -P --parents -- "$f" "$raiz"
    fi
done
[ -f "$enlace" ] || falla "with fonts-comic-neue's files, comic.ttf still does not resolve"

# The launcher picks the scratch root's program and data, not the installed
# paths it falls back on: its trace names them.
mkdir "$tmp/casa"
r=0
(cd / && HOME=$tmp/casa SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 20 sh -x "$lanzador" >"$tmp/out" 2>"$tmp/err") || r=$?
[ "$r" -eq 1 ] || falla "the packaged launcher: exit status $r, not 1"
grep -qF 'No se encontro el direcotrio de amsn' "$tmp/err" || falla "the packaged program did not start"
ejecuto=$(sed -n 's/^+ exec //p' "$tmp/err" | tail -n 1)
carpeta=$(sed -n 's/^+ cd -- //p' "$tmp/err" | tail -n 1)
[ -n "$ejecuto" ] && [ "$(realpath -- "$ejecuto")" = "$(realpath -- "$programa")" ] ||
    falla "the launcher ran \"$ejecuto\", not the scratch root's program"
[ -n "$carpeta" ] && [ "$(realpath -- "$carpeta")" = "$(realpath -- "$raiz/usr/share/retratero")" ] ||
    falla "the launcher ran in \"$carpeta\", not the scratch root's data folder"

# In English, from the package's own catalogs.
r=0
(cd / && HOME=$tmp/casa LC_MESSAGES=en_US.UTF-8 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 20 "$lanzador" >"$tmp/out" 2>"$tmp/err") || r=$?
if [ "$r" -ne 1 ] || ! grep -qF 'The aMSN folder was not found' "$tmp/err"; then
    falla "the packaged program in English: status $r, standard error: $(head -c 300 "$tmp/err")"
fi

timeout 150 /usr/bin/python3 tests/e2e/run.py salir --program "$lanzador" --workdir / ||
    falla "the end-to-end run through the packaged launcher"

termina "$nombre: control, lintian, files, font link, Depends, copyright, changelog, metainfo and one run"
