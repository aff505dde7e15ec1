# The two commands: `make run` and `make test`. Both install what is missing first:
# `make run` only what building and running the program needs, `make test` the rest too.
# `make lint` checks formatting, runs shellcheck over every shell script and clang-tidy over
# the build's compile commands.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps deps-run deps-package configure configure-run configure-package build run package test test-sanitize test-fallback bench lint clean

all: build

RUN_PACKAGES := scripts/debian-packages-run.txt
PACKAGE_PACKAGES := scripts/debian-packages-package.txt
TEST_PACKAGES := scripts/debian-packages-test.txt

deps-run:
	@./scripts/install-deps $(RUN_PACKAGES)

deps-package:
	@./scripts/install-deps $(RUN_PACKAGES) $(PACKAGE_PACKAGES)

deps:
	@./scripts/install-deps $(RUN_PACKAGES) $(PACKAGE_PACKAGES) $(TEST_PACKAGES)

CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

configure-run: deps-run
	@$(CONFIGURE)

configure-package: deps-package
	@$(CONFIGURE)

configure: deps
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure-run
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target linecircle
	./$(BUILD_DIR)/app/linecircle

# The Debian package and its -dbgsym, from the same build as `make run`: only
# what the package holds is built (in parallel); cpack builds nothing more.
package: configure-package
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target package-contents
	@cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/linecircle_*.deb $(BUILD_DIR)/linecircle-dbgsym_*.deb

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer, LeakSanitizer and UBSan; the first
# finding fails its test. The suppressions cover third-party libraries only.
SANITIZE_DIR ?= build-sanitize
SUPP := $(CURDIR)/tests/sanitize
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINECIRCLE_SANITIZE=ON \
		-DLINECIRCLE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=1:strict_init_order=1 \
	LSAN_OPTIONS=suppressions=$(SUPP)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The build without our own Wayland presenter (as where qt6-base-private-dev or
# libwayland-dev is missing): the Wayland suite through the toolkit's repaint.
FALLBACK_DIR ?= build-fallback
test-fallback: deps
	@cmake -S . -B $(FALLBACK_DIR) -DCMAKE_BUILD_TYPE=Release -DLINECIRCLE_WAYLAND=OFF \
		-DLINECIRCLE_BENCH=OFF $(CMAKE_FLAGS) | grep 'Native Wayland'
	@cmake --build $(FALLBACK_DIR) -j $(JOBS) --target linecircle wayland_native_tests \
		wayland_window_tests
	ctest --test-dir $(FALLBACK_DIR) --output-on-failure -j $(JOBS) -L wayland

bench: build
	./bench/run-bench $(BUILD_DIR)
	./$(BUILD_DIR)/bench/surface_bench
	./$(BUILD_DIR)/bench/pause_bench

lint: configure
	./scripts/lint all $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FALLBACK_DIR)
