# The two commands a newcomer needs: `make run` and `make test`.
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test test-sanitize fuzz bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build build -j$(JOBS)

# Only what it runs: the program, the catalogue builder and the sample
# catalogue, not the tests and benchmarks that `build` makes too.
run: configure
	cmake --build build -j$(JOBS) --target zorvik zorvik-mkdb sample_catalogue
	./build/bin/zorvik-mkdb check build/bin && ./build/bin/zorvik

test: build
	ctest --test-dir build --output-on-failure -j$(JOBS)

# The same tests under the address and undefined-behaviour sanitizers.
test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVIK_SANITIZE=ON
	cmake --build build-sanitize -j$(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j$(JOBS)

# Each fuzzer for FUZZ_SECONDS on its seed corpus, in a clang build of its own.
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZORVIK_FUZZ=ON -DZORVIK_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build build-fuzz -j$(JOBS) --target fuzzers
	ctest --test-dir build-fuzz --output-on-failure -j$(JOBS) -R '^fuzz_'

# Builds and runs every benchmark (bench/README.md has the figures).
bench: build
	cmake --build build -j$(JOBS) --target benchmarks
	for b in build/bin/bench_*; do $$b || exit 1; done

clean:
	rm -rf build build-sanitize build-fuzz
