# Two entry points: `make run` builds and starts the program, `make test` builds
# and runs every test. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-asan test-loaded stress bench format clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tonella

# Everything but the long stress runs, which `make stress` runs.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE stress

# The whole suite while stress-ng keeps every core busy, as on a machine doing other work.
test-loaded: build
	cd $(BUILD) && { stress-ng --cpu 4 --quiet & load=$$!; \
		trap 'kill $$load; wait $$load' EXIT; ctest --output-on-failure -j $(JOBS) -LE stress; }

# The same suite with every target built with the address and undefined-behaviour sanitizers,
# in a folder of its own. A sanitizer report ends the program with an error (the leak check
# runs when a program ends by itself, not when it is killed); the options reach the build-time
# tools and every program the tests start. Leaks inside system libraries that cannot be fixed
# here are suppressed in tests/sanitizers/lsan.supp.
# fast_unwind_on_malloc=0: Qt is built without frame pointers, and the fast unwinder stops at
# its first frame; a suppression can name the library a leak belongs to only from the real
# stack of the allocation. Ten frames are enough for that and cost far less time than the
# default thirty (menus open about twice as slowly as with the fast unwinder, not three times).
test-asan: export ASAN_OPTIONS = detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=10
test-asan: export UBSAN_OPTIONS = print_stacktrace=1:halt_on_error=1
# print_suppressions=0: the list of suppressions used would otherwise end up on the stderr of
# programs whose tests expect them to print nothing.
test-asan: export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0
# A session bus address that leads nowhere. With $DISPLAY set and no bus, libdbus (inside Qt
# and SDL) forks to autolaunch one, and the child allocates before it execs; the sanitizer's
# allocator is not fork-safe, so a child forked while another thread held its lock hangs, and
# the program's sound start-up waits on it for good. The program itself never uses D-Bus, and
# tests that run a bus of their own pass its address.
test-asan: export DBUS_SESSION_BUS_ADDRESS = unix:path=$(CURDIR)/$(ASAN_BUILD)/no-session-bus
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONELLA_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE stress

stress: build
	cd $(BUILD) && ctest --output-on-failure -L stress

bench: build
	@cmake --build $(BUILD) --target bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
