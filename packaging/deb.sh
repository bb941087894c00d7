#!/bin/sh
# Builds the Debian package (`make deb`): the program built with Debian's build
# flags in a folder of its own (build-deb, or RETRATERO_DEB_BUILD), then packed
# by CPack (cmake/deb.cmake, packaging/deb-stage.cmake). The last line printed
# is the absolute path of the .deb.
set -eu
cd "$(dirname "$0")/.."
build=${RETRATERO_DEB_BUILD:-build-deb}

# The flags dpkg-buildpackage gives a package's build, with every hardening
# feature (bindnow as well); the preprocessor's go with the compiler's, as
# CMake has no variable of their own.
DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
export DEB_BUILD_MAINT_OPTIONS
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DRETRATERO_TESTS=OFF -DRETRATERO_FUZZ=OFF -DRETRATERO_BENCH=OFF -DRETRATERO_SANITIZE= \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)"

log=$build/cpack.log
if ! (cd "$build" && cpack -G DEB) >"$log" 2>&1; then
    cat "$log" >&2
    echo "deb: cpack failed" >&2
    exit 1
fi
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log")
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
    cat "$log" >&2
    echo "deb: cpack named no package" >&2
    exit 1
fi
echo "$deb"
