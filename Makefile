# `make run` builds and starts Pumicor; `make test` builds and runs every test.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
JOBS ?= $(shell nproc)

.PHONY: run test build build-test deps clean fuzz

run: build
	$(BUILD_DIR)/bin/pumicor

test: build-test
	cd $(TEST_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUMICOR_TESTS=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS)

build-test: deps
	cmake -S . -B $(TEST_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPUMICOR_SANITIZE=ON
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS)

# Runs every fuzz target for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/fuzz $(FUZZ_SECONDS)

deps:
	scripts/install-deps

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR)
