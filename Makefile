# `make run` builds and starts Pumicor; `make test` builds and runs every test.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
TSAN_BUILD_DIR ?= build-tsan
# The test programs of the engines and controllers, which is where the threads are.
TSAN_FOLDERS ?= platform shared kit junk duplicates largefiles
# Tests left out there: their only other threads are Qt's own (Qt Network's thread, the thread
# pool Qt paints large images with, the file dialog's folder reader), whose synchronisation
# ThreadSanitizer cannot see, and the distribution's Qt has no names for the functions they run.
TSAN_EXCLUDE ?= ^(NetworkProbeTest|Gallery|DeleteConfirmWindow)\.|^Page\.(ChosenFolderIsScanned|DeletingEverything)
empty :=
space := $(empty) $(empty)
JOBS ?= $(shell nproc)

.PHONY: run test tsan build build-test deps clean fuzz

run: build
	$(BUILD_DIR)/bin/pumicor

test: build-test
	cd $(TEST_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# ThreadSanitizer build of the engine and controller tests, in a build folder of its own, with
# clang, which builds it in a third of GCC's time. Its test programs start child processes with
# a plain fork (tests/ForkInsteadOfVfork.cpp).
tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPUMICOR_TSAN=ON -DPUMICOR_WERROR=ON
	cmake --build $(TSAN_BUILD_DIR) -j$(JOBS) --target $(addprefix test_,$(TSAN_FOLDERS))
	cd $(TSAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) -L '^($(subst $(space),|,$(TSAN_FOLDERS)))$$' -E '$(TSAN_EXCLUDE)'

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
