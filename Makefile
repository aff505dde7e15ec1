# The two commands: `make run` and `make test`. Both install what is missing first:
# `make run` (and a plain `make`) only what building and running the program needs,
# `make test` the test tools too. `make lint` checks formatting, runs shellcheck over
# every shell script and clang-tidy over the build's compile commands.
# The build settings are CMake's presets (CMakePresets.json): `release` in BUILD_DIR,
# `sanitize` in build-sanitize/, `fallback` in build-fallback/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The program's output, not make's "Entering directory" lines from CMake's own makefiles.
MAKEFLAGS += --no-print-directory

.PHONY: all deps deps-run deps-package configure configure-run configure-package build run package test test-sanitize test-fallback bench lint clean

RUN_PACKAGES := scripts/debian-packages-run.txt
PACKAGE_PACKAGES := scripts/debian-packages-package.txt
TEST_PACKAGES := scripts/debian-packages-test.txt

# A plain `make`: the build packages only, and everything they let build.
all: configure-run
	@cmake --build $(BUILD_DIR) -j $(JOBS)

deps-run:
	@./scripts/install-deps $(RUN_PACKAGES)

deps-package:
	@./scripts/install-deps $(RUN_PACKAGES) $(PACKAGE_PACKAGES)

deps:
	@./scripts/install-deps $(RUN_PACKAGES) $(PACKAGE_PACKAGES) $(TEST_PACKAGES)

# The release preset, in BUILD_DIR. Only its errors, warnings and notices are
# shown (stderr); a failure stops the target.
CONFIGURE = cmake --preset release -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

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
	@./$(BUILD_DIR)/app/linecircle

# The Debian package and its -dbgsym, from the same build as `make run`: only
# what the package holds is built (in parallel); cpack builds nothing more.
package: configure-package
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target package-contents
	@cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/linecircle_*.deb $(BUILD_DIR)/linecircle-dbgsym_*.deb

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer, LeakSanitizer and UBSan (the
# sanitize preset: its test preset sets the sanitizers' options); the first
# finding fails its test. The suppressions cover third-party libraries only.
test-sanitize: deps
	@cmake --preset sanitize $(CMAKE_FLAGS) >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The build without our own Wayland presenter (as where qt6-base-private-dev or
# libwayland-dev is missing): the Wayland suite through the toolkit's repaint.
test-fallback: deps
	@mkdir -p build-fallback
	@cmake --preset fallback $(CMAKE_FLAGS) >build-fallback/configure.log || \
		{ cat build-fallback/configure.log; exit 1; }
	@grep 'Native Wayland' build-fallback/configure.log
	@cmake --build --preset fallback -j $(JOBS)
	ctest --preset fallback -j $(JOBS)

bench: build
	./bench/run-bench $(BUILD_DIR)
	./$(BUILD_DIR)/bench/surface_bench
	./$(BUILD_DIR)/bench/pause_bench

lint: configure
	./scripts/lint all $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fallback
