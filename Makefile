# Set-up and entry points: `make run` and `make test`.
BUILD ?= build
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
	@scripts/make-data

run: build
	@if [ -x $(BUILD)/bin/lunarde/lunarde ]; then \
	  if [ -n "$$DISPLAY" ]; then $(BUILD)/bin/lunarde/lunarde; else $(XVFB) $(BUILD)/bin/lunarde/lunarde; fi; \
	else echo "the mixer is not built yet"; fi

test: build
	@cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
