#!/bin/sh
# Installs every Debian package that the build, the program, the Debian package
# (dpkg-shlibdeps, and file for CPack) and the tests need (exFAT for a save root
# on a USB stick, where the machine can mount one; bsdtar, 7-Zip, zip and the
# compressors for the backups the tests read), and the two locales the tests
# run the program in (its English catalog, and Spanish with none).
# Safe to run again: it only calls apt-get, or generates a locale, when
# something is missing.
set -eu

PACKAGES="build-essential cmake pkg-config gettext locales
libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libexpat1-dev libarchive-dev fonts-comic-neue
libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
xvfb xdotool imagemagick x11-utils python3 python3-pil util-linux time
chromium-headless-shell exfat-fuse exfatprogs
libarchive-tools zstd xz-utils bzip2 7zip zip
desktop-file-utils groff-base man-db
dpkg-dev file lintian appstream"
LOCALES="en_US.UTF-8 es_ES.UTF-8"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

# `locale -a` names en_US.UTF-8 as en_US.utf8.
sinlocales() {
    for l in $LOCALES; do
        locale -a 2>/dev/null | grep -qxi "${l%.UTF-8}.utf8" || printf ' %s' "$l"
    done
}

SUDO=""
comoroot() {
    if [ "$(id -u)" -eq 0 ]; then
        SUDO=""
    elif command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "setup: need root or sudo to install:$1" >&2
        exit 1
    fi
}

if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    comoroot "$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
fi

faltan=$(sinlocales)
[ -z "$faltan" ] && exit 0

# Debian's locale-gen builds every locale /etc/locale.gen names, and only
# those: each is named there (its commented line taken in) before it runs.
echo "setup: generating the locales$faltan"
comoroot "$faltan"
for l in $faltan; do
    if grep -q "^# *$l UTF-8\$" /etc/locale.gen 2>/dev/null; then
        $SUDO sed -i "s/^# *$l UTF-8\$/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8\$" /etc/locale.gen 2>/dev/null; then
        echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
done
$SUDO locale-gen
faltan=$(sinlocales)
if [ -n "$faltan" ]; then
    echo "setup: the locales$faltan are still missing after locale-gen" >&2
    exit 1
fi
