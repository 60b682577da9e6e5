# Two entry points: `make run` builds and starts the program, `make test` builds
# and runs every test; `make check` runs the quick deterministic tier before a commit. Both install what is missing first: `make run` only what building and
# running the program takes, `make test` the test tools as well.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64

.PHONY: all deps run-deps configure run-configure build run check test test-asan test-loaded stress bench fuzz format clean deb windows win32 win64 host-tools

all: build

deps:
	@scripts/install-deps.sh test

run-deps:
	@scripts/install-deps.sh run

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONELLA_TESTS=ON >/dev/null

# The program alone: the tests and benchmarks are left out of the build folder's
# configuration until `make test` puts them back.
run-configure: run-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONELLA_TESTS=OFF >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program, its fallback sound module and the tools that build its resources, nothing else.
run: run-configure
	@cmake --build $(BUILD) -j $(JOBS) --target tonella
	./$(BUILD)/tonella

# The program for Windows, cross-compiled with mingw-w64: $(WIN32_BUILD)/tonella.exe (32-bit)
# and $(WIN64_BUILD)/tonella.exe (64-bit). The tools that make the note clips and the icon run
# here, so they are built first in the Linux build folder and the Windows builds use them.
windows: win32 win64

host-tools: configure
	@cmake --build $(BUILD) -j $(JOBS) --target make_clips make_icon

win32: host-tools
	@cmake -S . -B $(WIN32_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake \
		-DTONELLA_HOST_TOOLS_DIR=$(abspath $(BUILD)) >/dev/null
	@cmake --build $(WIN32_BUILD) -j $(JOBS)

win64: host-tools
	@cmake -S . -B $(WIN64_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
		-DTONELLA_HOST_TOOLS_DIR=$(abspath $(BUILD)) >/dev/null
	@cmake --build $(WIN64_BUILD) -j $(JOBS)

# The deterministic tests (the null backend, Qt's offscreen platform, the sound code without a
# server, the resources): no Windows build, no Wine, no sound server, no desktop, no package.
# A group alone: cd $(BUILD) && ctest -L e2e (or sound, windows, package, check).
check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L check

# Everything but the long stress runs, which `make stress` runs; the Windows group checks both
# Windows executables and runs the 64-bit one under Wine.
test: build windows
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE stress

# The whole suite while stress-ng keeps every core busy, as on a machine doing other work.
test-loaded: build windows
	cd $(BUILD) && { stress-ng --cpu 4 --quiet & load=$$!; \
		trap 'kill $$load; wait $$load' EXIT; ctest --output-on-failure -j $(JOBS) -LE stress; }

# The same suite with every target built with the address and undefined-behaviour sanitizers,
# in a folder of its own; the options the tests run with are set for ctest there, in
# cmake/SanitizerTestEnvironment.cmake.in, so a plain ctest in build-asan runs them the same way.
test-asan: deps windows
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONELLA_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE stress

stress: build
	cd $(BUILD) && ctest --output-on-failure -V -L stress

# With BASELINE=REV (any git revision, e.g. HEAD or main) the sound benchmark also measures that
# revision's sound driver, built in $(BUILD)/baseline by bench/baseline.py, interleaved with the
# current one in the same run; README.md is then left as it was and the table, with a column
# for the baseline, goes to $(BUILD)/bench/bench-comparison.md.
bench: build
ifdef BASELINE
	@/usr/bin/python3 bench/baseline.py '$(BASELINE)' $(BUILD) $(JOBS)
	@TONELLA_BASELINE=$$(git rev-parse --short $$(cat $(BUILD)/baseline/commit)) \
		TONELLA_BASELINE_BUILD=$(abspath $(BUILD))/baseline/build \
		cmake --build $(BUILD) --target bench
else
	@cmake --build $(BUILD) --target bench
endif

# Each fuzzer for ten minutes on its seeds, in a fresh temporary folder so that nothing in the
# repository changes; the folder is kept, with the input that failed, when a fuzzer fails.
FUZZ_SECONDS ?= 600
fuzz: configure
	@cmake --build $(BUILD) -j $(JOBS) --target wave_clip_fuzzer definition_fuzzer
	@work=$$(mktemp -d -t tonella-fuzz.XXXXXX) && echo "Fuzzing in $$work" && \
	/usr/bin/python3 tests/sound/run_fuzzer.py $(BUILD)/tests/sound/wave_clip_fuzzer \
		$(BUILD)/tests/sound/fixtures/tone_e4.wav $$work/wave_clip $(FUZZ_SECONDS) && \
	/usr/bin/python3 tests/forms/run_definition_fuzzer.py $(BUILD)/tests/forms/definition_fuzzer \
		$$work/definition $(FUZZ_SECONDS) tests/forms/definition_corpus \
		forms/e.dfm $(BUILD)/forms/Unit2.dfm -dict=tests/forms/definition.dict && \
	rm -rf $$work

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN32_BUILD) $(WIN64_BUILD)

# The Debian package of the installation, in the build folder, from the program's own
# configuration: cpack builds the program and its installed files first.
deb: run-configure
	@scripts/install-deps.sh deb
	cd $(BUILD) && cpack -G DEB
