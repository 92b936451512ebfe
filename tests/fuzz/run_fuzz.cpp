// The run fuzzer: any bytes, as a run file someone passed around, go through the run reader
// and, when they read as a run, are played on the shipped level with no window, as --verify
// plays them, so the input door, the key rules and the played clock see them too.
#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "app/runs/playback.h"
#include "app/runs/progress.h"
#include "app/runs/run_file.h"
#include "resources/image_file.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Ticks played of each run: the title screen, a start and a few seconds of play, with room
// for a pause and a pick-up. A run's later ticks only make each try slower; the reader
// has already seen all of it.
constexpr int playedTicks = 150;

const sf::Image& shippedLevel() {
    static const sf::Image level = [] {
        sf::Image image;
        std::string problem;
        if (!readPngFile(KELVANE_SHIPPED_LEVEL, image, problem)) {
            std::fprintf(stderr, "run_fuzz: the shipped level: %s\n", problem.c_str());
            std::abort();
        }
        return image;
    }();
    return level;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GameRun run;
    std::string error;
    if (!parseRun(std::string_view(reinterpret_cast<const char*>(data), size), run, error)) {
        return 0;
    }
    // Every input starts from the state a fresh start-up has, as --verify's run does.
    startFresh(ScriptedStart, &shippedLevel());
    const int lastTick = lastRunTick(run);
    const int wanted = run.endWritten ? run.end.ticks : lastTick + 1;
    playRun(run, std::min(std::max(wanted, 1), playedTicks), [] { return runSoFar.goalTick >= 0; });
    return 0;
}
