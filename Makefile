# The two commands a newcomer needs: `make run` and `make test`.
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CONFIGURE = cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
# The catalogue `make run` imports from the registries, in the build folder.
REGISTRY_CATALOGUE = build/registry

.PHONY: all deps deps-test configure configure-test build programs run run-sample test \
  test-sanitize test-builds fuzz bench format clean

all: build

# What the program and the catalogue builder need; `deps-test` adds the
# registries and what the tests, benchmarks and fuzzers need.
deps:
	@./scripts/install-deps.sh program

deps-test:
	@./scripts/install-deps.sh test

# Builds whatever the machine has the tools for (the tests only when their
# tools are there); the test build requires them all and turns the library's
# invariant checks on.
configure: deps
	$(CONFIGURE) -DZORVIK_TEST_TOOLS_REQUIRED=OFF

# Warnings are errors in the developers' builds (this one, the sanitizer and
# fuzz builds, CI's), never forced on a plain configure.
WERROR = -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

configure-test: deps-test
	$(CONFIGURE) -DZORVIK_TEST_TOOLS_REQUIRED=ON -DZORVIK_CHECKS=ON $(WERROR)

build: configure
	cmake --build build -j$(JOBS)

# Only what `cmake --install` installs: the programs and the sample catalogue.
programs: configure
	cmake --build build -j$(JOBS) --target programs

# Zorvik on the registry catalogue, imported when it is missing or older than
# the registries; when they cannot be installed or imported, on the sample.
run: programs
	@if ./scripts/registry-catalogue.sh build/bin/zorvik-mkdb $(REGISTRY_CATALOGUE); then \
	  ./build/bin/zorvik --catalogue $(REGISTRY_CATALOGUE); \
	else \
	  sleep 2; \
	  ./build/bin/zorvik-mkdb check build/bin && ./build/bin/zorvik; \
	fi

# Zorvik on the bundled sample catalogue, the one the tests use.
run-sample: programs
	./build/bin/zorvik-mkdb check build/bin && ./build/bin/zorvik

test: configure-test
	cmake --build build -j$(JOBS)
	ctest --test-dir build --output-on-failure -j$(JOBS)

# The same tests under the address and undefined-behaviour sanitizers.
test-sanitize: deps-test
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVIK_SANITIZE=ON \
	  -DZORVIK_TEST_TOOLS_REQUIRED=ON $(WERROR)
	cmake --build build-sanitize -j$(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j$(JOBS)

# The builds a packager or another developer makes, each with its tests: the
# Release and MinSizeRel builds with the default compiler, and the whole tree
# with clang++.
test-builds: deps-test
	for type in Release MinSizeRel; do \
	  cmake -S . -B build-$$type -DCMAKE_BUILD_TYPE=$$type -DZORVIK_TEST_TOOLS_REQUIRED=ON \
	    $(WERROR) && \
	  cmake --build build-$$type -j$(JOBS) && \
	  ctest --test-dir build-$$type --output-on-failure -j$(JOBS) || exit 1; \
	done
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZORVIK_TEST_TOOLS_REQUIRED=ON $(WERROR)
	cmake --build build-clang -j$(JOBS)
	ctest --test-dir build-clang --output-on-failure -j$(JOBS)

# Each fuzzer for FUZZ_SECONDS on its seed corpus, in a clang build of its own.
FUZZ_SECONDS ?= 60
fuzz: deps-test
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZORVIK_FUZZ=ON -DZORVIK_FUZZ_SECONDS=$(FUZZ_SECONDS) $(WERROR)
	cmake --build build-fuzz -j$(JOBS) --target fuzzers
	ctest --test-dir build-fuzz --output-on-failure -j$(JOBS) -R '^fuzz_'

# Builds and runs every benchmark (bench/README.md has the figures), without
# the invariant checks the test build runs: they would be measured too.
bench: deps-test
	$(CONFIGURE) -DZORVIK_TEST_TOOLS_REQUIRED=ON -DZORVIK_CHECKS=OFF
	cmake --build build -j$(JOBS)
	cmake --build build -j$(JOBS) --target benchmarks
	for b in build/bin/bench_*; do $$b || exit 1; done

# Lays out every C++ source with .clang-format, by the one formatter version
# the format_clean test uses.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

clean:
	rm -rf build build-sanitize build-fuzz build-Release build-MinSizeRel build-clang
