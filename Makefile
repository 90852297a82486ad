# Wraps CMake so that the two everyday commands are `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
BUILD_DIR ?= build/release
ASAN_DIR ?= build/asan

.PHONY: all build run test test-release test-asan bench install clean deps-build deps-test

all: build

build: deps-build
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

# What a fresh Debian machine lacks is installed first, by the script CI uses too; it
# says what it installs, on standard error.
deps-build:
	@.ci/install-deps build

deps-test:
	@.ci/install-deps test

# An editor reads the protocol from standard output, so the build talks quietly on
# standard error only.
run: deps-build
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release --log-level=WARNING >&2
	@cmake --build $(BUILD_DIR) --target kest-lsp -j $(JOBS) >&2
	@exec $(BUILD_DIR)/kest-lsp

test-release: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEST_SANITIZE=ON -DKEST_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

test: deps-test
	@$(MAKE) --no-print-directory test-release test-asan

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

install: build
	cmake --install $(BUILD_DIR) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf build
