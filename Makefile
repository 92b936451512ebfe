# Kelvane's two commands: `make play` builds and starts the game, `make test` builds
# and runs every test (plain and with sanitizers) under a virtual X server.
# Both install the Debian packages they need when they are missing.

BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc)

# What building and playing needs.
PLAY_PACKAGES := g++ cmake make libsfml-dev libx11-dev libpng-dev
# What testing needs on top: GoogleTest, the virtual X server with Mesa's software
# OpenGL, and the tools the end-to-end tests drive the game with.
TEST_PACKAGES := $(PLAY_PACKAGES) libgtest-dev xvfb xauth libgl1-mesa-dri xdotool x11-utils

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
APT  := $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends

.PHONY: play test build deps-play deps-test format clean gallery bench tsan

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

build:
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

deps-play:
	@missing=$$(tests/missing-packages.sh $(PLAY_PACKAGES)); \
	if [ -n "$$missing" ]; then $(APT) $$missing || { $(SUDO) apt-get update && $(APT) $$missing; }; fi

deps-test:
	@missing=$$(tests/missing-packages.sh $(TEST_PACKAGES)); \
	if [ -n "$$missing" ]; then $(APT) $$missing || { $(SUDO) apt-get update && $(APT) $$missing; }; fi

# The unit tests built with ThreadSanitizer: the mouse thread against the main loop.
tsan: deps-test
	cmake -S . -B build-tsan -DKELVANE_TSAN=ON -DKELVANE_TOOLS=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-tsan -j $(JOBS)
	tests/with-xvfb.sh ctest --test-dir build-tsan --output-on-failure -E e2e

# Redraws the README's screenshots in docs/ from the real game code.
gallery: deps-test build
	tests/with-xvfb.sh ./$(BUILD)/make_gallery docs

# What the bench needs: the virtual X server with software OpenGL, xdotool for the real
# game's keys, and the X DAMAGE library to count its window updates.
BENCH_PACKAGES := $(PLAY_PACKAGES) xvfb xauth libgl1-mesa-dri xdotool libxdamage-dev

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

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
