# Corvale's front door. `make run` and `make test` set up everything they need on a fresh
# Debian 12 machine (through scripts/install-deps, only when something is missing).

SIM      := build/host/corvale-sim
ELF      := build/corvale.elf
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
OPENOCD  := openocd -f board/st_nucleo_f4.cfg

.PHONY: all deps firmware host test test-asan test-fuzz test-qemu-long mutants run web bench flash debug compdb clean

all: firmware host

deps:
	@scripts/install-deps --check || scripts/install-deps

build/firmware/build.ninja: | deps
	cmake --preset firmware

build/host/build.ninja: | deps
	cmake --preset host

build/fuzz/build.ninja: | deps
	cmake --preset fuzz

firmware: deps build/firmware/build.ninja
	cmake --build --preset firmware -j $(JOBS)

host: deps build/host/build.ninja
	cmake --build --preset host -j $(JOBS)

# Every test: image checks, peripheral and device models, the real firmware on the virtual board
# (with the long runs, label soak); before them the same against the sanitized board, and the
# fuzzers. The thousands of random programs against QEMU (label qemu-long) are left to
# test-qemu-long.
test: firmware host test-asan test-fuzz
	ctest --preset host -j $(JOBS) -LE 'qemu-long|asan'

test-qemu-long: firmware host
	ctest --preset host -L qemu-long

# The test programs against the board built under AddressSanitizer and UndefinedBehaviorSanitizer
# (label asan): every test but the long runs (label soak), which take the same paths many times
# over and would take too long there.
test-asan: firmware deps build/host/build.ninja
	cmake --build --preset host-asan -j $(JOBS)
	ctest --preset host-asan -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS on its seed corpus and regression cases (fuzz/).
FUZZ_SECONDS ?= 20
test-fuzz: deps build/fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run-smoke $(FUZZ_SECONDS)

# The mutation check (not part of `make test`): every one-line fault listed in scripts/mutants/
# must fail a test, or carry a reason why it is no fault. Works on a scratch copy of the tree
# (build/mutants/tree) with its own build trees; the working tree is never touched.
mutants: deps
	scripts/mutants/run -j $(JOBS)

# The firmware on the virtual board with the built-in gentle tilt, so the numbers move.
# Live in a terminal (arrow keys tilt, q quits); without one it runs 5 virtual seconds and exits.
run: firmware host
	$(SIM) --tilt $(ELF)

# The firmware on the virtual board, shown and driven in a browser: open the URL it prints
# (127.0.0.1 only; WEB_PORT=0 picks a free port). Ctrl-C ends it.
WEB_PORT ?= 8411
web: firmware host
	$(SIM) --web $(WEB_PORT) $(ELF)

bench: firmware host
	@if [ -x scripts/bench ]; then scripts/bench; else echo "bench: no benchmark yet"; fi

# A real Nucleo-F411RE on USB (ST-LINK): program it, or serve GDB on port 3333.
flash: firmware
	$(OPENOCD) -c "program $(ELF) verify reset exit"

debug: firmware
	$(OPENOCD)

# One compile_commands.json for clangd covering both build trees.
compdb: firmware host
	python3 scripts/merge-compdb build/firmware/compile_commands.json \
	    build/host/compile_commands.json > compile_commands.json

clean:
	rm -rf build
