# Two entry points: `make run` builds and starts the program, `make test` builds
# and runs every test; `make check` runs the quick deterministic tier before a commit. Both install what is missing first: `make run` only what building and
# running the program takes, `make test` the test tools as well.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
# Most tests wait on sound, windows and Wine more than they compute: twice as many run at once
# as there are cores. The Windows builds, which the run makes first, count as two each.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))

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
	@scripts/build-windows.sh win32 $(WIN32_BUILD) $(BUILD) $(JOBS)

win64: host-tools
	@scripts/build-windows.sh win64 $(WIN64_BUILD) $(BUILD) $(JOBS)

# The deterministic tests (the null backend, Qt's offscreen platform, the sound code without a
# server, the resources): no Windows build, no Wine, no sound server, no desktop, no package.
# A group alone: cd $(BUILD) && ctest -L e2e (or sound, windows, package, check).
check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L check

# Everything but the long stress runs, which `make stress` runs; the Windows group builds both
# Windows executables as its first tests, checks them and runs them under Wine.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS) -LE stress

# The whole suite while stress-ng keeps every core busy, as on a machine doing other work.
test-loaded: build
	cd $(BUILD) && { stress-ng --cpu 4 --quiet & load=$$!; \
		trap 'kill $$load; wait $$load' EXIT; ctest --output-on-failure -j $(TEST_JOBS) -LE stress; }

# The same suite with every target built with the address and undefined-behaviour sanitizers,
# in a folder of its own; the options the tests run with are set for ctest there, in
# cmake/SanitizerTestEnvironment.cmake.in, so a plain ctest in build-asan runs them the same way.
# The Windows programs are the plain build's, made with its tools.
test-asan: deps windows
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONELLA_SANITIZE=ON \
		-DTONELLA_WINDOWS_HOST_TOOLS_DIR=$(abspath $(BUILD)) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(TEST_JOBS) -LE stress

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

# clang-format 16 (installed with the test tools) is the first of Debian's to insert the braces
# the house style asks for around every controlled statement.
format:
	clang-format-16 -i $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN32_BUILD) $(WIN64_BUILD)

# The Debian package of the installation, in the build folder, from the program's own
# configuration: cpack builds the program and its installed files first.
deb: run-configure
	@scripts/install-deps.sh deb
	cd $(BUILD) && cpack -G DEB
