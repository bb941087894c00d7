# The commands of the README.
#   make run    set up, build and start RETRATERO
#   make check  set up, build and run every test
#   make deb    set up and build the Debian package; its path is the last line
.PHONY: run check build deb clean

run:
	@sh tools/setup.sh
	@sh tools/run.sh

check:
	@sh tools/setup.sh
	@sh tools/check.sh

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j"$$(nproc)"

deb:
	@sh tools/setup.sh
	@sh packaging/deb.sh

clean:
	rm -rf build build-asan build-fuzz build-deb
