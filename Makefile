# make run   builds the program and starts it
# make test  builds the program and its tests and runs the tests
# make bench runs the benchmark of the correctly rounded functions (not part of test)
# WERROR=ON turns compiler warnings into errors (CI does this).

BUILD ?= build
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build bench deps clean

run: build
	@$(BUILD)/cubic

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCUBIC_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target rounding_bench -j $(JOBS)
	$(BUILD)/bench/rounding_bench

deps:
	@scripts/install-deps

clean:
	rm -rf $(BUILD)
