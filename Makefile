# make run             builds only the program and starts it: it needs a compiler, CMake, libedit
#                      and GMP, and none of the tests' tools
# make build           builds only the program, the same way
# make test            builds the program, its tests and tools and runs the tests (installing or
#                      naming the tests' tools too: GoogleTest, MPFR, valgrind, mandoc, Python)
# make test-sanitized  the same tests on a build with AddressSanitizer and UBSan (in build-sanitized)
# make fuzz            builds the fuzz targets with clang and libFuzzer (in build-fuzz)
# make test-cross      builds for arm64, s390x and ppc64el (run under qemu-user) and i686 and
#                      compares their results with this machine's (in build-arm64, build-i686,
#                      build-s390x, build-ppc64el)
# make bench           builds and runs the benchmarks, not part of the tests (in build-bench)
# make install         builds only the program and installs it, stripped, and its manual page under
#                      PREFIX (/usr/local unless given; DESTDIR is honoured)
# make uninstall       removes what `make install` of that build put under PREFIX, and the folders
#                      it made there (over repeated installs too)
# make package         builds the Debian package with dpkg-buildpackage from debian/ (in
#                      build/package: cubic_VERSION_ARCH.deb)
# make test-package    builds the package and checks it: lintian, hardening-check, a second build
#                      elsewhere with the same bytes, install and uninstall into a DESTDIR, and
#                      the package installed with dpkg, run with its manual and removed (as root)
# WERROR=ON turns compiler warnings into errors (CI does this); SANITIZE=ON builds with the
# sanitizers.

# The build's own messages say what it builds; the directories it enters would only add noise.
MAKEFLAGS += --no-print-directory

BUILD ?= build
WERROR ?= OFF
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
FUZZ_CXX ?= clang++-14

.PHONY: run test test-sanitized test-cross build configure configure-program deps deps-program \
	fuzz bench clean install uninstall package test-package

run: build
	@$(BUILD)/cubic

build: configure-program
	cmake --build $(BUILD) --target cubic -j $(JOBS)

test: configure
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitized:
	$(MAKE) test BUILD=build-sanitized SANITIZE=ON

# The host build, whose session the cross builds must match, with its tools (make_session).
test-cross: configure
	BUILD=$(BUILD) JOBS=$(JOBS) WERROR=$(WERROR) scripts/test-cross

# With the tests and tools, which need their own packages.
configure: deps
	cmake -S . -B "$(BUILD)" -DBUILD_TESTING=ON -DCUBIC_WERROR=$(WERROR) -DCUBIC_SANITIZE=$(SANITIZE)

# For the program alone: a build folder configured here first leaves the tests and tools out, so
# that nothing of theirs is looked for; one that `make test` configured keeps them (its tests stay
# runnable, and they are built only when `make test` asks).
configure-program: deps-program
	cmake -S . -B "$(BUILD)" $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) \
	  -DCUBIC_WERROR=$(WERROR) -DCUBIC_SANITIZE=$(SANITIZE)

deps:
	@scripts/install-deps

deps-program:
	@scripts/install-deps program

install: configure-program
	cmake --build "$(BUILD)" --target cubic -j $(JOBS)
	DESTDIR="$(DESTDIR)" packaging/install "$(BUILD)" "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" packaging/uninstall "$(BUILD)" "$(PREFIX)"

# The package is built from a copy of the tree by debian/rules alone, with its Build-Depends.
package:
	@scripts/install-deps package
	JOBS=$(JOBS) packaging/build-package $(BUILD)/package

test-package: package
	JOBS=$(JOBS) packaging/test-package $(BUILD)/package

fuzz:
	@scripts/install-deps fuzz
	CXX=$(FUZZ_CXX) cmake -S . -B build-fuzz -DCUBIC_FUZZ=ON -DBUILD_TESTING=OFF -DCUBIC_WERROR=$(WERROR)
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) build-sanitized build-fuzz build-bench build-arm64 build-i686 build-s390x build-ppc64el

# Benchmarks: not part of the tests.
bench:
	JOBS=$(JOBS) bench/run
