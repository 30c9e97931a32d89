# `make run` builds and starts Pumicor; `make test` builds and runs every test.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
TSAN_BUILD_DIR ?= build-tsan
# The test programs of the engines and controllers, which is where the threads are.
TSAN_FOLDERS ?= platform Public fastClean duplicat LagFile
empty :=
space := $(empty) $(empty)
JOBS ?= $(shell nproc)

.PHONY: run test tsan build build-test deps clean fuzz

run: build
	$(BUILD_DIR)/bin/pumicor

test: build-test
	cd $(TEST_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# ThreadSanitizer build of the engine and controller tests, in a build folder of its own.
tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPUMICOR_TSAN=ON -DPUMICOR_WERROR=ON
	cmake --build $(TSAN_BUILD_DIR) -j$(JOBS) --target $(addprefix test_,$(TSAN_FOLDERS))
	cd $(TSAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) -L '^($(subst $(space),|,$(TSAN_FOLDERS)))$$'

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUMICOR_TESTS=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS)

build-test: deps
	cmake -S . -B $(TEST_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPUMICOR_SANITIZE=ON -DPUMICOR_WERROR=ON
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS)

# Runs every fuzz target for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/fuzz $(FUZZ_SECONDS)

deps:
	scripts/install-deps

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(TSAN_BUILD_DIR)
