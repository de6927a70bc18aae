# The two commands of the README: `make run` and `make test`.
# Builds go through the CMake presets (CMakePresets.json), one folder each.
JOBS        ?= $(shell nproc)
LISTEN      ?= 127.0.0.1:8787

.PHONY: run test service bench sanitize deps build build-test format format-check clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	@bash scripts/run-demo.sh build/release $(LISTEN)

service: build
	build/release/server/kitabora-service --listen $(LISTEN)

# The tests build treats every compiler warning as an error.
build-test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

test: build-test
	ctest --preset test -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@bash scripts/run-bench.sh build/bench

# Every test again under the address and undefined-behaviour sanitizers.
sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

# The whole tree in the project's .clang-format style; format-check fails on any difference.
format: deps
	@bash scripts/format.sh

format-check: deps
	@bash scripts/format.sh --check

clean:
	rm -rf build
