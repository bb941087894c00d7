#!/bin/sh
# Installs every Debian package that the build, the program, the Debian package
# (dpkg-shlibdeps, and file for CPack) and the tests need (exFAT for a save root
# on a USB stick, where the machine can mount one).
# Safe to run again: it only calls apt-get when something is missing.
set -eu

PACKAGES="build-essential cmake pkg-config
libsdl1.2-dev libsdl-ttf2.0-dev libsdl-image1.2-dev libexpat1-dev fonts-comic-neue
libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
xvfb xdotool imagemagick x11-utils python3 python3-pil util-linux time
chromium-headless-shell exfat-fuse exfatprogs
desktop-file-utils groff-base man-db
dpkg-dev file lintian appstream"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "setup: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "setup: need root or sudo to install:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
