#!/bin/sh
# Builds and runs every test: unit, slow (label lento) and end-to-end tests on
# the normal build, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a bounded time, an install
# into a temporary folder, and the Debian package.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRETRATERO_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit

echo "== fuzz targets"
sh tests/fuzz/run.sh

echo "== installed program"
sh tests/install/run.sh

echo "== Debian package"
sh tests/package/run.sh
