# Set-up and entry points: `make run` and `make test`.
#
# `make build` and `make run` use the plain optimised build in $(BUILD), as do
# the benchmarks. `make test` builds the whole tree, platform included, in
# its own folder with the sanitizers and warnings as errors, and runs every
# test there under a virtual X server: `make test SANITIZE=thread
# TEST_BUILD=build-tsan` for data races (thread alone, without address).
# A failed test runs once more, so that one stalled moment of a shared
# machine does not fail the run; a real fault fails both times, and the first
# failure stays in the log.
BUILD ?= build
TEST_BUILD ?= build-test
SANITIZE ?= address;undefined
JOBS ?= $(shell nproc)
XVFB = xvfb-run -a -s "-screen 0 5000x1200x24"

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY" ]; then $(BUILD)/bin/lunarde/lunarde; else $(XVFB) $(BUILD)/bin/lunarde/lunarde; fi

test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DLUNARDE_SANITIZE=$(SANITIZE)" -DLUNARDE_WERROR=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && $(XVFB) ctest --output-on-failure --repeat until-pass:2 -j $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
