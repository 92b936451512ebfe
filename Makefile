# Kelvane's two commands: `make play` builds and starts the game, `make test` builds
# and runs every test (plain and with sanitizers) under a virtual X server, then fuzzes
# the blueprint and run readers and the play for a minute. Both install the Debian
# packages they need when they are missing.

BUILD      ?= build
SAN_BUILD  ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)

# What building and playing needs.
PLAY_PACKAGES := g++ cmake make libsfml-dev libx11-dev libpng-dev
# What testing needs on top: GoogleTest, the virtual X server with Mesa's software
# OpenGL, the XTest library the end-to-end tests and the soak press keys with, and the DAMAGE
# library they count the window's updates with.
TEST_PACKAGES := $(PLAY_PACKAGES) libgtest-dev xvfb xauth libgl1-mesa-dri libxtst-dev \
	libxdamage-dev x11-utils \
	clang libclang-rt-14-dev
# The fuzzers: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES := $(PLAY_PACKAGES) clang libclang-rt-14-dev
# How long `make fuzz` runs, split between the two fuzzers; `make test` fuzzes for a minute.
FUZZ_SECONDS ?= 300
TEST_FUZZ_SECONDS := 60
# What making the Debian package needs: dpkg-shlibdeps reads the program's libraries off it
# for the package's dependencies, and file tells CPack which files are programs.
PACKAGE_PACKAGES := $(PLAY_PACKAGES) dpkg-dev file
# The install tests: the package, and the desktop-entry, AppStream and manual-page checkers.
TEST_PACKAGES += dpkg-dev file desktop-file-utils appstream groff-base man-db bsdextrautils

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
APT  := $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends

.PHONY: play test build deps-play deps-test deps-fuzz format clean gallery bench tsan fuzz \
	fuzz-build fuzz-corpus soak install package deps-package level-previews

play: deps-play
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target kelvane
	./$(BUILD)/kelvane

test: deps-test build
	cmake -S . -B $(SAN_BUILD) -DKELVANE_SANITIZE=ON -DKELVANE_TOOLS=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SAN_BUILD) -j $(JOBS)
	tests/with-xvfb.sh sh -c 'ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -E e2e && \
		ctest --test-dir $(BUILD) --output-on-failure -R e2e && \
		ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -E e2e && \
		ctest --test-dir $(SAN_BUILD) --output-on-failure -R e2e'
	$(MAKE) --no-print-directory fuzz-build
	tests/fuzz/run.sh level $(FUZZ_BUILD) $$(( $(TEST_FUZZ_SECONDS) / 2 )) --quiet
	tests/fuzz/run.sh run $(FUZZ_BUILD) $$(( $(TEST_FUZZ_SECONDS) - $(TEST_FUZZ_SECONDS) / 2 )) --quiet

build:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

deps-play:
	@missing=$$(tests/missing-packages.sh $(PLAY_PACKAGES)); \
	if [ -n "$$missing" ]; then $(APT) $$missing || { $(SUDO) apt-get update && $(APT) $$missing; }; fi

deps-test:
	@missing=$$(tests/missing-packages.sh $(TEST_PACKAGES)); \
	if [ -n "$$missing" ]; then $(APT) $$missing || { $(SUDO) apt-get update && $(APT) $$missing; }; fi

deps-package:
	@missing=$$(tests/missing-packages.sh $(PACKAGE_PACKAGES)); \
	if [ -n "$$missing" ]; then $(APT) $$missing || { $(SUDO) apt-get update && $(APT) $$missing; }; fi

# Installs the game, its data, desktop entry, icons and manual under PREFIX (DESTDIR is
# honoured). Only the program, the icons and the compressed manual page are built for it.
PREFIX ?= /usr/local
install: deps-play
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target kelvane kelvane_icons kelvane_manual
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Makes the Debian package $(BUILD)/kelvane_VERSION_ARCH.deb of that same install.
package: deps-package
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target kelvane kelvane_icons kelvane_manual
	cd $(BUILD) && cpack -G DEB

deps-fuzz:
	@missing=$$(tests/missing-packages.sh $(FUZZ_PACKAGES)); \
	if [ -n "$$missing" ]; then $(APT) $$missing || { $(SUDO) apt-get update && $(APT) $$missing; }; fi

# The blueprint and run fuzzers, in a build folder of their own: clang, libFuzzer, ASan and
# UBSan.
fuzz-build: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DKELVANE_FUZZ=ON -DKELVANE_TESTS=OFF \
		-DKELVANE_TOOLS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target level_fuzz run_fuzz

# Each fuzzer replays every input that ever failed it, then fuzzes for its half of
# FUZZ_SECONDS (findings go to $(FUZZ_BUILD)/fuzz/findings and $(FUZZ_BUILD)/fuzz-run/findings).
fuzz: fuzz-build
	tests/fuzz/run.sh level $(FUZZ_BUILD) $$(( $(FUZZ_SECONDS) / 2 ))
	tests/fuzz/run.sh run $(FUZZ_BUILD) $$(( $(FUZZ_SECONDS) - $(FUZZ_SECONDS) / 2 ))

# Plays the real game under Xvfb with seeded random keys and clicks for MINUTES, then
# reports crashes, resident memory and whether it still closes on request.
SEED    ?= 1
MINUTES ?= 30
soak: deps-test
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target kelvane soak
	tests/with-xvfb.sh ./$(BUILD)/soak --game ./$(BUILD)/kelvane --seed $(SEED) --minutes $(MINUTES)

# Writes the fuzzer's seed pictures again (they are committed in tests/fuzz/corpus).
fuzz-corpus: build
	./$(BUILD)/make_fuzz_corpus tests/fuzz/corpus

# The unit tests built with ThreadSanitizer: the mouse thread against the main loop and a
# replay, the level's loader thread, and the windowless runs and --verify.
tsan: deps-test
	cmake -S . -B $(TSAN_BUILD) -DKELVANE_TSAN=ON -DKELVANE_TOOLS=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	tests/with-xvfb.sh ctest --test-dir $(TSAN_BUILD) --output-on-failure -E e2e

# Redraws the README's screenshots in docs/ from the real game code, and the level set's
# previews in docs/levels/.
gallery: deps-test build
	tests/with-xvfb.sh ./$(BUILD)/make_gallery docs
	$(MAKE) --no-print-directory level-previews

# Each level of the set drawn whole, as --preview draws it, into docs/levels/NAME.png.
level-previews:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS) --target kelvane
	mkdir -p docs/levels
	for level in "level editor/levels/"*.png; do \
		./$(BUILD)/kelvane --preview "docs/levels/$$(basename "$$level")" "$$level" || exit 1; \
	done

# What the bench needs: the virtual X server with software OpenGL, the XTest library for
# the real game's keys, and the X DAMAGE library to count its window updates.
BENCH_PACKAGES := $(PLAY_PACKAGES) xvfb xauth libgl1-mesa-dri libxtst-dev libxdamage-dev

# CPU per tick on the play, pause and title screens, in-process and of the real game in real
# time (software OpenGL under Xvfb); BENCH_SECONDS and friends set the durations.
bench:
	@missing=$$(tests/missing-packages.sh $(BENCH_PACKAGES)); \
	if [ -n "$$missing" ]; then $(APT) $$missing || { $(SUDO) apt-get update && $(APT) $$missing; }; fi
	cmake -S . -B $(BUILD) -DKELVANE_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target kelvane kelvane_bench
	tests/with-xvfb.sh ./$(BUILD)/bench/kelvane_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Every build folder the targets above make (bench and gallery build into $(BUILD)).
clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
