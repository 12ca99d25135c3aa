# The two commands of the quick start: `make demo` and `make check`. Everything else is CMake: each
# build is a preset of CMakePresets.json, configured here into $(BUILD)/<preset>.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CONFIG   = cmake -S . --preset
CTEST    = ctest --output-on-failure -j $(JOBS)
# Under Wine a test that fails is run once more before it counts: many Wine processes at once now and
# then crash one of them (seen once, a segfault of a unit test that passed in 50 runs alone). A fault
# that shows every time fails both runs, and ctest prints the failed try either way.
WINE_CTEST = $(CTEST) --repeat until-pass:2

.PHONY: demo check check-stages deps deps-demo deps-package program linux asan test-linux test-asan fuzz-smoke package test-package bench clean \
        windows windows64 test-windows test-windows64 test-windows-here

# The quick start: only what building the program needs, and only the program.
demo: deps-demo program
	cd examples && $(abspath $(BUILD))/linux/fillvar app.conf.template app.conf -Dapp=app.properties
	@echo "--- examples/app.conf:"
	@cat examples/app.conf

# The stages of make check, in order; .ci/run runs them one by one and times each.
CHECK_STAGES = deps test-linux test-asan fuzz-smoke test-package test-windows-here test-i386
check: $(CHECK_STAGES)

check-stages:
	@echo $(CHECK_STAGES)

deps:
	@scripts/install-deps

deps-demo:
	@scripts/install-deps demo

deps-package:
	@scripts/install-deps package

# The program alone: without the tests, the build needs neither GoogleTest nor Python.
program:
	$(CONFIG) linux -B $(BUILD)/linux -DFILLVAR_TESTS=OFF >/dev/null
	cmake --build $(BUILD)/linux -j $(JOBS) --target fillvar

linux:
	$(CONFIG) linux -B $(BUILD)/linux -DFILLVAR_TESTS=ON >/dev/null
	cmake --build $(BUILD)/linux -j $(JOBS)

asan:
	$(CONFIG) asan -B $(BUILD)/asan >/dev/null
	cmake --build $(BUILD)/asan -j $(JOBS)

test-linux: linux
	cd $(BUILD)/linux && $(CTEST)

test-asan: asan
	cd $(BUILD)/asan && $(CTEST)

# Windows: the shipping 32-bit fillvar.exe (build/windows), and a 64-bit build (build/windows64) whose
# tests run under a 64-bit-only Wine, for machines that cannot run 32-bit programs.
windows:
	$(CONFIG) windows -B $(BUILD)/windows >/dev/null
	cmake --build $(BUILD)/windows -j $(JOBS)
	rm -f $(BUILD)/windows/fillvar-*-windows-*.zip
	cd $(BUILD)/windows && cpack -G ZIP >/dev/null
	python3 tests/program/check_zip.py --build $(BUILD)/windows

windows64:
	$(CONFIG) windows64 -B $(BUILD)/windows64 >/dev/null
	cmake --build $(BUILD)/windows64 -j $(JOBS)

# Needs a machine that runs 32-bit programs and its 32-bit Wine (scripts/install-deps adds it there).
test-windows: windows
	cd $(BUILD)/windows && $(WINE_CTEST)

test-windows64: windows64
	cd $(BUILD)/windows64 && $(WINE_CTEST)

# What make check runs for Windows: the shipped 32-bit build and its zip, tested under the 32-bit Wine
# where this machine runs 32-bit programs (scripts/runs-32-bit tries one); elsewhere the zip is still
# built and checked, and the 64-bit build is tested under wine64.
test-windows-here:
	@if reason=$$(scripts/runs-32-bit); then \
	    $(MAKE) --no-print-directory test-windows; \
	else \
	    echo "Not testing the 32-bit fillvar.exe: $$reason; testing the 64-bit build under wine64"; \
	    $(MAKE) --no-print-directory windows test-windows64; \
	fi

# A 32-bit Linux build (cmake/linux-i686.cmake), the data model of the shipped 32-bit fillvar.exe: its
# unit and program tests run under qemu-i386, called explicitly, so the machine needs no 32-bit support.
.PHONY: i386 test-i386
i386:
	$(CONFIG) i386 -B $(BUILD)/i386 >/dev/null
	cmake --build $(BUILD)/i386 -j $(JOBS)

test-i386: i386
	cd $(BUILD)/i386 && $(CTEST)

# Every fuzz target for a short while, so a regression in a parser shows up in CI; scripts/fuzz with
# a longer time is the real fuzzing run.
fuzz-smoke:
	scripts/fuzz 20

# The Debian package of the program, built without the tests, so that it needs only the build tools,
# dpkg-dev and file and works right after `make demo`. Then its test: lintian, and the package unpacked
# into a temporary root (never installed on this machine), its program run and every example of the
# guide run against it.
package: deps-package program
	rm -f $(BUILD)/linux/fillvar_*.deb
	cd $(BUILD)/linux && cpack -G DEB >/dev/null
	@ls $(BUILD)/linux/fillvar_*.deb

test-package: deps package
	python3 tests/program/check_package.py --build $(BUILD)/linux

# The benchmarks: Google Benchmark cases, then the whole program against envsubst and cat.
bench: deps
	$(CONFIG) bench -B $(BUILD)/bench >/dev/null
	cmake --build $(BUILD)/bench -j $(JOBS)
	$(BUILD)/bench/bench/fillvar_benchmarks
	bench/run-bench $(BUILD)/bench/fillvar

clean:
	rm -rf $(BUILD)
