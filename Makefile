# Sonvel: the whole set-up on a fresh Debian 12 machine.
#   make demo       install what is missing, build, and show the engine at work
#   make test       the same set-up, then every test suite
#   make test-asan  the suites under AddressSanitizer and UndefinedBehaviorSanitizer
#   make test-tsan  the threading suites under ThreadSanitizer

SHELL := /bin/bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build and the tests need.
PACKAGES := cmake ninja-build g++ make pkg-config git \
            libgtest-dev libgmock-dev libbenchmark-dev libbz2-dev \
            libasound2-dev

.PHONY: all deps build test test-asan test-tsan bench demo clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then exit 0; fi; \
	if [ "$$(id -u)" = 0 ]; then \
	  echo "Installing:$$missing"; \
	  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq && \
	  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $$missing; \
	else \
	  echo "Missing Debian packages. Run:"; \
	  echo "  sudo apt-get install -y --no-install-recommends$$missing"; \
	  exit 1; \
	fi

build/%/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset $* >/dev/null

build: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS)

test: build
	ctest --preset release -j $(JOBS)

test-asan: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test-tsan: deps build/tsan/build.ninja
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: build
	./build/release/bench/sonvel_bench

demo: build
	@echo 'The engine chain with the trace on, for one German sentence:'
	./build/release/tools/chaintrace/chaintrace "Guten Tag, wie geht es Ihnen?"

clean:
	rm -rf build
