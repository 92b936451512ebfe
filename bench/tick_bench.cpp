// How long one tick takes on the shipped level: a tick must stay well under its 34 ms
// slot (software OpenGL included) or the game slows down. Run from the repository root.
#include "app/shell.h"
#include "common/input.h"
#include "common/state.h"
#include "player/player.h"
#include "resources/textures.h"
#include "ui/frame.h"
#include "world/level.h"
#include "world/play.h"

#include <benchmark/benchmark.h>

static std::int32_t benchClock = 0;
static std::int32_t scriptedClock() {
    return benchClock;
}
static bool noKey(sf::Keyboard::Key) {
    return false;
}

static void loadShippedLevel() {
    static bool loaded = false;
    if (!loaded) {
        clockReader = scriptedClock;
        keyDownReader = noKey;
        loadLevel();
        loadPlayerTextures();
        loadTexture("title", "assets/title.png");
        uiFont.loadFromFile("assets/arial.ttf");
        loaded = true;
    }
}

// One play tick: the whole world and the bot updated and drawn, then finished on the GPU.
static void BM_PlayTick(benchmark::State& state) {
    loadShippedLevel();
    onTitleScreen = false;
    resetLevel();
    resetPlayer();
    for (auto _ : state) {
        benchClock += tickSlotMs;
        runFrame();
        window.display();
    }
}
BENCHMARK(BM_PlayTick)->Unit(benchmark::kMillisecond);

// One title-screen tick: background, demo scene, panel and every line of text.
static void BM_TitleTick(benchmark::State& state) {
    loadShippedLevel();
    onTitleScreen = true;
    for (auto _ : state) {
        benchClock += tickSlotMs;
        runFrame();
        window.display();
    }
}
BENCHMARK(BM_TitleTick)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
