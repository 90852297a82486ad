# Wraps CMake so that the two everyday commands are `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
BUILD_DIR ?= build/release
ASAN_DIR ?= build/asan
# The server alone, for `make run` and `make install`: its own build, with the tests and
# benchmarks not configured, so that it needs only the compiler, CMake and make.
SERVER_BUILD_DIR ?= build/server

.PHONY: all build server run test test-release test-asan bench install clean deps-build deps-test

all: build

# Everything, tests and benchmarks included.
build: deps-test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKEST_BUILD_TESTS=ON -DKEST_BUILD_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

# What a fresh Debian machine lacks is installed first, by the script CI uses too; it
# says what it installs, on standard error.
deps-build:
	@.ci/install-deps build

deps-test:
	@.ci/install-deps test

# An editor reads the protocol from standard output, so the build talks quietly on
# standard error only.
server: deps-build
	@cmake -S . -B $(SERVER_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKEST_BUILD_TESTS=OFF -DKEST_BUILD_BENCH=OFF \
		--log-level=WARNING >&2
	@cmake --build $(SERVER_BUILD_DIR) --target kest-lsp -j $(JOBS) >&2

run: server
	@exec $(SERVER_BUILD_DIR)/kest-lsp

test-release: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-asan: deps-test
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEST_SANITIZE=ON -DKEST_BUILD_TESTS=ON \
		-DKEST_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

test: deps-test
	@$(MAKE) --no-print-directory test-release test-asan

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

install: server
	cmake --install $(SERVER_BUILD_DIR) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf build
