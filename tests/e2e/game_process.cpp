// The end-to-end tests' layer over the shared driver: its reasons become assertion
// failures, its waits get the sanitizer build's longer timeouts, and screens are polled
// until a check accepts one, keeping the last screenshot when none does.
#include "game_process.h"

#include "world/legend.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The pause between polls in every waiting loop below; unlike the timeouts, it is not multiplied
// by timeScale.
const Millis pollGap(10);

// Where a failed run keeps its screenshots: e2e-failures/ in the build folder.
const char* const failureFolder = KELVANE_E2E_FAILURE_DIR;

::testing::AssertionResult verdict(bool done, const std::string& why) {
    // Turns a driver call's success flag and reason into an assertion result. The reason is only
    // shown when the call failed.
    return done ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << why;
}

// The running test's name, fit for a file name ("Suite.Test", parameters included).
std::string scenarioName() {
    // current_test_info is null when no test is running, for example during global setup, so that
    // case gets a fixed name instead.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? "outside-a-test"
                                       : std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized GoogleTest names contain '/', such as "Styles/SaveWhilePlaying". Replacing it
    // keeps the screenshot a single file in the failure folder rather than a path into subfolders.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Keeps letters and digits and turns each run of anything else into one '-', never at the start.
// For example, "the marked room!" becomes "the-marked-room".
std::string fileTag(const std::string& words) {
    std::string tag;
    for (char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            tag += c;
        } else if (!tag.empty() && tag.back() != '-') {
            tag += '-';
        }
        // The length is checked after each append, so a tag stops growing once it reaches 40
        // characters.
        if (tag.size() >= 40) {
            break;
        }
    }
    // A tag can end in '-' when the words end in punctuation or the 40-character cut falls on a
    // separator; those trailing hyphens are dropped.
    while (!tag.empty() && tag.back() == '-') {
        tag.pop_back();
    }
    return tag;
}

// Whole milliseconds from `since` to now, used in keepsShowing's failure message.
long elapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<Millis>(Clock::now() - since).count());
}

} // namespace

// Defined here with external linkage for the header's extern declaration; its value is fixed when
// the tests are built.
const int timeScale = KELVANE_E2E_TIME_SCALE;

::testing::AssertionResult runTool(const std::vector<std::string>& args, Millis timeout) {
    // The command line is rebuilt only for messages. Arguments are joined with single spaces and
    // are not quoted.
    std::string command;
    for (const std::string& arg : args) {
        command += (command.empty() ? "" : " ") + arg;
    }
    driver::Game tool;
    std::string why;
    // The checks short-circuit: an empty argument list fails before any scratch folder is made.
    // The tool runs in the test's current folder, not in its scratch folder.
    if (args.empty() || !driver::makeScratch(tool, "tool", why) ||
        !driver::launch(tool, {args[0], {args.begin() + 1, args.end()}, {}, fs::current_path()},
                        why)) {
        return ::testing::AssertionFailure() << "cannot run `" << command << "`: " << why;
    }
    // This timeout is used as given. Unlike GameProcess's waits, it is not multiplied by
    // timeScale.
    const bool ended = driver::waitForExit(tool, timeout, why);
    // Only a normal exit with code 0 passes; a nonzero code or a death by signal fails.
    if (ended && WIFEXITED(tool.status) && WEXITSTATUS(tool.status) == 0) {
        return ::testing::AssertionSuccess();
    }
    // The failure quotes both standard output and standard error. It then gives the exit status if
    // the tool ended, or otherwise the reason waitForExit returned.
    return ::testing::AssertionFailure()
           << "`" << command << "` (its output: \"" << tool.output << driver::readErrors(tool)
           << "\") " << (ended ? driver::describeStatus(tool.status) : why);
}

::testing::AssertionResult GameProcess::startProgram(const std::string& binary,
                                                     const std::vector<std::string>& environment,
                                                     const std::vector<std::string>& arguments,
                                                     const std::string& folder) {
    // Unlike start, no game data is copied into the scratch folder before launching.
    std::string why;
    return verdict(driver::makeScratch(game, "e2e", why) &&
                       driver::launch(game, {binary, arguments, environment, folder}, why),
                   why);
}

::testing::AssertionResult GameProcess::start(const std::vector<std::string>& levelRows,
                                              const Arrangement& arrange,
                                              const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment) {
    std::string why;
    // The steps run in a fixed order: scratch folder, data copy, optional blueprint, then the
    // arrangement, then launch. Because of this, an arrangement sees and can change the blueprint
    // just written.
    if (!driver::makeScratch(game, "e2e", why) ||
        !driver::copyGameData(KELVANE_SOURCE_DIR, game.folder, why)) {
        return ::testing::AssertionFailure() << why;
    }
    // With no rows given, the blueprint copied from the source tree stays as it is.
    if (!levelRows.empty()) {
        const ::testing::AssertionResult written = writeBlueprint(levelRows);
        if (!written) {
            return written;
        }
    }
    // An empty std::function converts to false, so a null arrangement is skipped.
    if (arrange && !arrange(game.folder, why)) {
        return ::testing::AssertionFailure() << "cannot arrange the scratch folder: " << why;
    }
    return verdict(driver::launch(game, {KELVANE_GAME_BINARY, arguments, environment, ""}, why),
                   why);
}

::testing::AssertionResult GameProcess::findWindow(Millis timeout) {
    std::string why;
    // Every GameProcess wait multiplies its timeout by timeScale before passing it to the driver.
    return verdict(driver::findWindow(game, timeout * timeScale, why), why);
}

::testing::AssertionResult GameProcess::waitForFirstFrame(Millis timeout) {
    std::string why;
    if (!driver::waitForFirstFrame(game, timeout * timeScale, why)) {
        return ::testing::AssertionFailure() << why;
    }
    // Recorded only when the first frame was actually seen; sinceFirstFrame measures from this
    // moment.
    firstFrameSeen = Clock::now();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameProcess::destroyWindow() {
    std::string why;
    return verdict(driver::destroyWindow(game, why), why);
}

::testing::AssertionResult GameProcess::killClient() {
    std::string why;
    return verdict(driver::killClient(game, why), why);
}

::testing::AssertionResult GameProcess::focus() {
    std::string why;
    return verdict(driver::focusWindow(game, why), why);
}

::testing::AssertionResult GameProcess::focusElsewhere() {
    std::string why;
    return verdict(driver::focusElsewhere(game, why), why);
}

::testing::AssertionResult GameProcess::watchUpdates() {
    std::string why;
    return verdict(driver::watchUpdates(game, why), why);
}

::testing::AssertionResult GameProcess::coverAndUncover() {
    std::string why;
    return verdict(driver::coverAndUncover(game, why), why);
}

::testing::AssertionResult GameProcess::keyDown(const std::string& key) {
    std::string why;
    return verdict(driver::keyDown(game, key, why), why);
}

::testing::AssertionResult GameProcess::keyUp(const std::string& key) {
    std::string why;
    return verdict(driver::keyUp(game, key, why), why);
}

::testing::AssertionResult GameProcess::tapKey(const std::string& key, Millis hold) {
    std::string why;
    return verdict(driver::tapKey(game, key, hold, why), why);
}

::testing::AssertionResult GameProcess::movePointer(int x, int y) {
    std::string why;
    return verdict(driver::movePointer(game, x, y, why), why);
}

::testing::AssertionResult GameProcess::buttonDown(int button) {
    std::string why;
    return verdict(driver::buttonDown(game, button, why), why);
}

::testing::AssertionResult GameProcess::buttonUp(int button) {
    std::string why;
    return verdict(driver::buttonUp(game, button, why), why);
}

::testing::AssertionResult GameProcess::waitForExit(int& exitCode, Millis timeout) {
    std::string why;
    // The scaled timeout applies here too. A failure carries the driver's reason, for example a
    // game that is still running.
    if (!driver::waitForExit(game, timeout * timeScale, why)) {
        return ::testing::AssertionFailure() << why;
    }
    // A game killed by a signal is reported by its status, and exitCode is left untouched.
    if (!WIFEXITED(game.status)) {
        return ::testing::AssertionFailure() << "the game " << driver::describeStatus(game.status);
    }
    // exitCode is written only on a normal exit.
    exitCode = WEXITSTATUS(game.status);
    return ::testing::AssertionSuccess();
}

bool writeLevelPicture(const std::string& path, const std::vector<std::string>& rows) {
    // The picture is as wide as the longest row, and at least one pixel wide even when there are
    // no rows or all rows are empty.
    std::size_t width = 1;
    for (const std::string& row : rows) {
        width = std::max(width, row.size());
    }
    // The game reads 22 rows; the rows not given stay empty.
    const unsigned height = 22;
    sf::Image blueprint;
    // For example, 40-character rows give a 40×22 image. Every pixel starts white and keeps that
    // colour wherever a row is short or missing.
    blueprint.create(static_cast<unsigned>(width), height, sf::Color::White);
    // Rows beyond the 22nd are ignored.
    for (std::size_t r = 0; r < rows.size() && r < height; ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            blueprint.setPixel(static_cast<unsigned>(c), static_cast<unsigned>(r),
                               tileColorOf(rows[r][c]));
        }
    }
    // SFML chooses the file format from the extension, so the ".png" paths used here produce PNG
    // files.
    return blueprint.saveToFile(path);
}

::testing::AssertionResult GameProcess::writeBlueprint(const std::vector<std::string>& rows) {
    // The blueprint inside the scratch copy, which the game reads unless its command line names
    // another level.
    const fs::path path = fs::path(game.folder) / "level editor" / "blueprint.png";
    if (!writeLevelPicture(path.string(), rows)) {
        return ::testing::AssertionFailure() << "cannot write the blueprint " << path;
    }
    return ::testing::AssertionSuccess();
}

sf::Image GameProcess::capture() const {
    const driver::Screenshot shot = driver::capture(game);
    sf::Image image;
    // A failed capture reports zero size. The image is then left empty (0×0), which callers detect
    // by checking for a width of 0.
    if (shot.width > 0 && shot.height > 0) {
        image.create(static_cast<unsigned>(shot.width), static_cast<unsigned>(shot.height),
                     shot.rgba.data());
    }
    return image;
}

std::string GameProcess::keepScreenshot(const sf::Image& shot, const std::string& tag) {
    // A zero width means the capture failed, so there is nothing to save.
    if (shot.getSize().x == 0) {
        return "(no screenshot: the window could not be read)";
    }
    std::error_code error;
    // A failure to create the folder is only noticed after the name is chosen. It is then reported
    // the same way as a failed save.
    fs::create_directories(failureFolder, error);
    // The counter goes up before the name is built, so numbering starts at 1. It also goes up when
    // the save fails, so screenshotKept turns true even then.
    ++keptScreenshots;
    // Gives names such as
    // "LevelFile.PlaysTheFileNamedOnTheCommandLineAndWritesToNoLevel-1-the-marked-room.png".
    const fs::path path =
        fs::path(failureFolder) /
        (scenarioName() + "-" + std::to_string(keptScreenshots) + "-" + fileTag(tag) + ".png");
    if (error || !shot.saveToFile(path.string())) {
        return "(the screenshot could not be saved to " + path.string() + ")";
    }
    return path.string();
}

std::string GameProcess::failureEvidence(const sf::Image& shot, const std::string& tag) {
    std::string evidence = "\n  screenshot: " + keepScreenshot(shot, tag);
    // How the game ended is added only once it has stopped. game.ended tells whether its status is
    // known or only that it is gone.
    if (!running()) {
        evidence += game.ended ? "\n  the game " + driver::describeStatus(game.status)
                               : "\n  the game is no longer running";
    }
    return evidence;
}

::testing::AssertionResult GameProcess::waitForScreen(const std::string& what,
                                                      const ScreenTest& test, Millis timeout) {
    // The timeout is scaled in place, so the failure message reports the stretched figure.
    timeout *= timeScale;
    const auto started = Clock::now();
    while (true) {
        const sf::Image shot = capture();
        std::string seen;
        // An unreadable window counts as a miss, and polling goes on until the timeout.
        if (shot.getSize().x == 0) {
            seen = "the window could not be read";
        } else if (test(shot, seen)) {
            return ::testing::AssertionSuccess();
        }
        // The deadline is checked after a capture, so even a zero timeout tests at least one
        // screenshot.
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "[" << scenarioName() << "] the window did not show " << what << " within "
                   << timeout.count() << " ms\n  last seen: " << seen
                   << failureEvidence(shot, what);
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::waitForTitle(const std::string& expected, Millis timeout) {
    // Scaled in place like waitForScreen's timeout. The title is compared exactly, so a different
    // suffix or an empty title keeps polling.
    timeout *= timeScale;
    const auto started = Clock::now();
    while (true) {
        const std::string seen = title();
        if (seen == expected) {
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "[" << scenarioName() << "] the window was not titled \"" << expected
                   << "\" within " << timeout.count() << " ms\n  last seen: \"" << seen << "\""
                   << failureEvidence(capture(), "title " + expected);
        }
        std::this_thread::sleep_for(pollGap);
    }
}

::testing::AssertionResult GameProcess::keepsShowing(const std::string& what,
                                                     const ScreenTest& test, Millis duration) {
    // The duration is not scaled by timeScale. The do-while loop checks at least one screenshot
    // even when the duration is zero.
    const auto started = Clock::now();
    do {
        const sf::Image shot = capture();
        std::string seen;
        // A single unreadable or rejected screenshot ends the check at once.
        if (shot.getSize().x == 0 || !test(shot, seen)) {
            return ::testing::AssertionFailure()
                   << "[" << scenarioName() << "] the window stopped showing " << what << " after "
                   << elapsedMs(started) << " ms\n  seen: "
                   << (shot.getSize().x == 0 ? "the window could not be read" : seen)
                   << failureEvidence(shot, what);
        }
        std::this_thread::sleep_for(pollGap);
    } while (Clock::now() - started < duration);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameProcess::pressUntil(const std::string& key, const std::string& what,
                                                   const ScreenTest& test, Millis timeout) {
    // If the key cannot be pressed, nothing is released and the wait never starts.
    const ::testing::AssertionResult down = keyDown(key);
    if (!down) {
        return down;
    }
    ::testing::AssertionResult shown = waitForScreen(what, test, timeout);
    // The key is released whether or not the screen appeared. If the wait failed, its message is
    // returned and a failed release is not reported.
    const ::testing::AssertionResult up = keyUp(key);
    if (!shown) {
        return shown << "\n  (key " << key << " was held down the whole time)";
    }
    return up;
}

::testing::AssertionResult GameProcess::waitForOutputLines(std::size_t lines, Millis timeout) {
    // Only '\n' is counted, so a final line without a newline does not count: "a\nb" holds one
    // line.
    timeout *= timeScale;
    const auto started = Clock::now();
    while (true) {
        // The output is read again on each pass, so text written since the last poll is counted.
        const std::string& text = output();
        const auto count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        if (count >= lines) {
            return ::testing::AssertionSuccess();
        }
        if (Clock::now() - started > timeout) {
            return ::testing::AssertionFailure()
                   << "standard output held " << count << " line(s), not " << lines << ", after "
                   << timeout.count() << " ms: \"" << text << "\"";
        }
        std::this_thread::sleep_for(pollGap);
    }
}

Millis GameProcess::sinceFirstFrame() const {
    // Measured from the moment waitForFirstFrame last succeeded.
    return std::chrono::duration_cast<Millis>(Clock::now() - firstFrameSeen);
}
