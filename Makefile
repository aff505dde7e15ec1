# The two commands: `make run` and `make test`. Both install what is missing first.
# `make lint` checks formatting and runs clang-tidy over the build's compile commands.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench lint clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/app/linecircle

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	./bench/run-bench $(BUILD_DIR)
	./$(BUILD_DIR)/bench/surface_bench
	./$(BUILD_DIR)/bench/pause_bench

lint: configure
	./scripts/lint all $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
