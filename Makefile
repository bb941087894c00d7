# The two commands of the README.
#   make run    set up, build and start RETRATERO
#   make check  set up, build and run every test
.PHONY: run check build clean

run:
	@sh tools/setup.sh
	@sh tools/run.sh

check:
	@sh tools/setup.sh
	@sh tools/check.sh

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j"$$(nproc)"

clean:
	rm -rf build build-asan build-fuzz
