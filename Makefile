# make run   builds the program and starts it
# make test  builds the program and its tests and runs the tests
# WERROR=ON turns compiler warnings into errors (CI does this).

BUILD ?= build
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build deps clean bench

run: build
	@$(BUILD)/cubic

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCUBIC_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

clean:
	rm -rf $(BUILD)

# Benchmarks: not part of the tests.
bench:
	bench/run
