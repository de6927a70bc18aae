# The two commands of the README: `make run` and `make test`.
BUILD_DIR   ?= build/release
TEST_DIR    ?= build/test
JOBS        ?= $(shell nproc)
LISTEN      ?= 127.0.0.1:8787

.PHONY: run test service bench sanitize deps build build-test clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKITABORA_BUILD_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-demo.sh $(BUILD_DIR) $(LISTEN)

service: build
	$(BUILD_DIR)/server/kitabora-service --listen $(LISTEN)

build-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKITABORA_BUILD_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKITABORA_BUILD_TESTS=OFF -DKITABORA_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@bash scripts/run-bench.sh build/bench

# Every test again under the address and undefined-behaviour sanitizers.
sanitize: deps
	cmake --preset sanitize
	cmake --build build/sanitize -j $(JOBS)
	ctest --preset sanitize

clean:
	rm -rf build
