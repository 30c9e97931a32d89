# `make run` builds and starts Pumicor; `make test` builds and runs every test.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
TSAN_BUILD_DIR ?= build-tsan
# Every test program that starts a worker (all but diskutil's, which starts none).
TSAN_FOLDERS ?= platform shared kit junk duplicates largefiles about uninstaller disks quitapps startup internet shredder tray app
# Tests left out there, by name. Qt is not built with ThreadSanitizer and the distribution's Qt
# has no names for its functions, so synchronisation done inside Qt's libraries is invisible;
# which of these tests reports then depends on timing, so each is named here.
# Qt Network's thread:
TSAN_EXCLUDE_TESTS := NetworkProbeTest\..* UpdateCheck\..*
# the thread pool Qt paints large images with (a dialog, a page or a panel full of images; every
# PanelTest builds the panel, whose toggle images Qt scales there):
TSAN_EXCLUDE_TESTS += Gallery\..* DeleteConfirmWindow\..* LargeFileCleanerPage\.DeletingEverything.* PanelTest\..* \
  DarkTheme\..* PanelLook\..* JunkPageLook\..* DuplicatePages\.TheReviewReadsTheSameUnderADarkTheme \
  LargeFileList\.ReadsTheSameUnderADarkTheme \
  DiskPageTest\.FormatShowsProgressThenTheNotice \
  ShredderPageTest\.TheShredWindowConfirmsShowsTheRunAndItsEnd \
  TrayWiringTest\.ATrayThatComesLaterGetsTheIconAndTheCloseButtonFollowsIt \
  UninstallPage\.UninstallsTheTickedApplicationAndItsFiles UninstallPage\.WhatCouldNotBeRemovedIsToldAndStaysListed \
  UninstallPage\.StopAndCloseEndAfterTheItemInHandWhichTheLabelNames
# the file dialog's folder reader:
TSAN_EXCLUDE_TESTS += LargeFileCleanerPage\.ChosenFolderIsScanned.* ShredderPageTest\.OpenPanelTakesTheChoiceAndCancelChangesNothing \
  ShredderPageTest\.EnterOnATypedFolderOpensItAndOnlyTheAddButtonAdds StartupItemsPageIntegration\.AddAndRemoveThroughTheAutostartFolder
# Qt D-Bus's thread:
TSAN_EXCLUDE_TESTS += UninstallRoundTrip\.DebianPackagesThroughPackageKit
empty :=
space := $(empty) $(empty)
TSAN_EXCLUDE ?= ^($(subst $(space),|,$(strip $(TSAN_EXCLUDE_TESTS))))$$
JOBS ?= $(shell nproc)

.PHONY: run test tsan build build-test run-deps test-deps clean fuzz

run: build
	$(BUILD_DIR)/bin/pumicor

test: build-test
	cd $(TEST_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# ThreadSanitizer build of the tests, in a build folder of its own, with
# clang, which builds it in a third of GCC's time. Its test programs start child processes with
# a plain fork (tests/ForkInsteadOfVfork.cpp).
tsan: test-deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPUMICOR_TSAN=ON -DPUMICOR_WERROR=ON
	cmake --build $(TSAN_BUILD_DIR) -j$(JOBS) --target $(addprefix test_,$(TSAN_FOLDERS))
	cd $(TSAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) -L '^($(subst $(space),|,$(TSAN_FOLDERS)))$$' -E '$(TSAN_EXCLUDE)'

build: run-deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPUMICOR_TESTS=OFF
	cmake --build $(BUILD_DIR) -j$(JOBS)

build-test: test-deps
	cmake -S . -B $(TEST_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPUMICOR_SANITIZE=ON -DPUMICOR_WERROR=ON
	cmake --build $(TEST_BUILD_DIR) -j$(JOBS)

# Runs every fuzz target for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz: test-deps
	scripts/fuzz $(FUZZ_SECONDS)

# Building and running need fewer packages than the tests, CI's checks and the benchmarks.
run-deps:
	scripts/install-deps run

test-deps:
	scripts/install-deps test

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(TSAN_BUILD_DIR)
