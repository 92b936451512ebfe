// Reading and writing run files. The reader is strict: a run that means something other
// than what its maker thinks would prove nothing, so any line it cannot take whole is named.
#include "app/runs/run_file.h"

#include "resources/file_read.h"
#include "resources/shown_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

using Key = sf::Keyboard::Key;

// What maxRunItems' memory is worked out from.
static_assert(sizeof(RunItem) <= 28, "a run's item stays small");

namespace {

// A word of the file that a message quotes is cut to about a line's width.
constexpr std::size_t wordRoom = 60;

const std::pair<const char*, Key> keyNames[] = {
    {"A", Key::A},         {"D", Key::D},        {"W", Key::W},           {"S", Key::S},
    {"Space", Key::Space}, {"Left", Key::Left},  {"Right", Key::Right},   {"Up", Key::Up},
    {"Down", Key::Down},   {"Esc", Key::Escape}, {"Other", Key::Unknown}, {"R", Key::R},
};

bool keyByName(const std::string& name, Key& key) {
    for (const auto& entry : keyNames) {
        if (name == entry.first) {
            key = entry.second;
            return true;
        }
    }
    return false;
}

std::string nameOfKey(Key key) {
    for (const auto& entry : keyNames) {
        if (entry.second == key) {
            return entry.first;
        }
    }
    return "Other";
}

// A whole decimal number in [least, most], nothing else in the text.
bool readNumber(const std::string& text, long long least, long long most, long long& value) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= least && value <= most;
}

bool readInt(const std::string& text, int least, int most, int& value) {
    long long wide = 0;
    if (!readNumber(text, least, most, wide)) {
        return false;
    }
    value = static_cast<int>(wide);
    return true;
}

// "X,Y" in game pixels; positions outside the window are recorded too, so any int goes.
bool readPoint(const std::string& text, int& x, int& y) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return false;
    }
    long long wideX = 0;
    long long wideY = 0;
    if (!readNumber(text.substr(0, comma), INT_MIN, INT_MAX, wideX) ||
        !readNumber(text.substr(comma + 1), INT_MIN, INT_MAX, wideY)) {
        return false;
    }
    x = static_cast<int>(wideX);
    y = static_cast<int>(wideY);
    return true;
}

// The line without its comment: '#' starts one anywhere outside double quotes.
std::string_view withoutComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

// The next word of `rest`, taken off its front; empty when only blanks are left. A line is
// read in place, word by word: a line as long as the whole file is never copied.
std::string_view nextWord(std::string_view& rest) {
    constexpr const char* blanks = " \t\v\f";
    const std::size_t start = std::min(rest.find_first_not_of(blanks), rest.size());
    const std::size_t stop = std::min(rest.find_first_of(blanks, start), rest.size());
    const std::string_view word = rest.substr(start, stop - start);
    rest.remove_prefix(stop);
    return word;
}

// "+K", "-K" or "K", with "(K,K,...)" after a press or release for the keys down.
bool readKeyItem(const std::string& token, RunItem& item, std::string& why) {
    std::string name = token;
    item.kind = RunItem::Tap;
    if (token[0] == '+' || token[0] == '-') {
        item.kind = token[0] == '+' ? RunItem::Press : RunItem::Release;
        name = token.substr(1);
    }
    const std::size_t open = name.find('(');
    std::string heldText;
    if (open != std::string::npos) {
        if (item.kind == RunItem::Tap || name.back() != ')') {
            why = quotedText(token, wordRoom) + ": the keys down are written as +K(A,D) or -K(A,D)";
            return false;
        }
        heldText = name.substr(open + 1, name.size() - open - 2);
        name = name.substr(0, open);
        item.heldWritten = true;
    }
    if (!keyByName(name, item.key)) {
        why = "unknown key " + quotedText(name, wordRoom);
        return false;
    }
    std::istringstream names(heldText);
    std::string heldName;
    while (item.heldWritten && std::getline(names, heldName, ',')) {
        Key held = Key::Unknown;
        if (!keyByName(heldName, held) || held == Key::Unknown) {
            why = "unknown key " + quotedText(heldName, wordRoom) + " among the keys down";
            return false;
        }
        item.held |= keyBits({held});
    }
    return true;
}

bool readItem(const std::string& token, RunItem& item, std::string& why) {
    const std::size_t equals = token.find('=');
    const std::string word = token.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : token.substr(equals + 1);
    if (token == "blur" || token == "padlost") {
        item.kind = token == "blur" ? RunItem::Blur : RunItem::PadLost;
        return true;
    }
    if (word == "clock" && equals != std::string::npos) {
        item.kind = RunItem::Clock;
        long long reading = 0;
        if (!readNumber(value, INT32_MIN, INT32_MAX, reading)) {
            why = quotedText(token, wordRoom) +
                  ": a clock reading is clock=N, N whole milliseconds from " +
                  std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX);
            return false;
        }
        item.clock = static_cast<std::int32_t>(reading);
        return true;
    }
    if ((word == "pointer" || word == "click") && equals != std::string::npos) {
        item.kind = word == "pointer" ? RunItem::Pointer : RunItem::Click;
        if (item.kind == RunItem::Pointer && value == "outside") {
            item.outside = true;
            return true;
        }
        if (!readPoint(value, item.x, item.y)) {
            why = quotedText(token, wordRoom) + ": a position is " + word +
                  "=X,Y in whole pixels from " + std::to_string(INT_MIN) + " to " +
                  std::to_string(INT_MAX);
            return false;
        }
        return true;
    }
    return readKeyItem(token, item, why);
}

// "end ticks N goal T damages K", T a tick or "none".
bool readEnd(std::string_view words, RunEnd& end, std::string& why) {
    const std::string ticksWord(nextWord(words)), ticks(nextWord(words));
    const std::string goalWord(nextWord(words)), goal(nextWord(words));
    const std::string damagesWord(nextWord(words)), damages(nextWord(words));
    if (ticksWord != "ticks" || goalWord != "goal" || damagesWord != "damages" ||
        !nextWord(words).empty()) {
        why = "the end is written \"end ticks N goal T damages K\" (T a tick or none)";
        return false;
    }
    if (!readInt(ticks, 1, maxRunTick, end.ticks)) {
        why = "the end's ticks are a whole number from 1 to " + std::to_string(maxRunTick) +
              " (24 hours)";
        return false;
    }
    if (!readInt(damages, 0, INT_MAX, end.damages)) {
        why = "the end's damages are a whole number from 0 to " + std::to_string(INT_MAX);
        return false;
    }
    if (goal == "none") {
        end.goalTick = -1;
    } else if (!readInt(goal, 0, end.ticks - 1, end.goalTick)) {
        why = "the goal's tick is one of the run's ticks, or none";
        return false;
    }
    return true;
}

// The one line "level "NAME"" holds, between its quotes.
bool readLevelName(std::string_view content, std::string& name) {
    const std::size_t first = content.find('"');
    const std::size_t last = content.rfind('"');
    if (first == std::string::npos || last == first ||
        content.find_first_not_of(" \t\r", last + 1) != std::string::npos) {
        return false;
    }
    name = std::string(content.substr(first + 1, last - first - 1));
    return name.find('"') == std::string::npos;
}

// Given no level, a run plays the file of this name in its own folder or the level folder:
// a folder in the name, or "..", would let a run file pick any file on the disk. The name is
// shown in notes too: it shows as it is, and is no longer than a file system allows a name.
bool plainFileName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find('/') == std::string::npos && showsAsItIs(name);
}

} // namespace

bool parseRun(std::string_view text, GameRun& run, std::string& error) {
    run = GameRun{};
    error.clear();
    int lineNumber = 0;
    int lastTick = -1;
    bool levelSeen = false;
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    std::size_t next = 0;
    while (next < text.size()) {
        // Runs written or edited elsewhere end their lines with LF, CR LF or a bare CR.
        const std::size_t stop = std::min(text.find_first_of("\r\n", next), text.size());
        const std::string_view line = text.substr(next, stop - next);
        next = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
        ++lineNumber;
        const std::string_view content = withoutComment(line);
        std::string_view words = content;
        const std::string first(nextWord(words));
        if (first.empty()) {
            continue; // blank or comment only
        }
        if (run.endWritten) {
            return fail("nothing may follow the end line");
        }
        const bool header = first == "level" || first == "checksum";
        if (header && lastTick >= 0) {
            return fail("\"" + first + "\" belongs before the first tick's line");
        }
        if (first == "level") {
            if (levelSeen || !readLevelName(words, run.levelName)) {
                return fail(levelSeen ? "a second level line"
                                      : "the level is written level \"NAME.png\"");
            }
            if (!plainFileName(run.levelName)) {
                return fail("the level is a file's name alone, without a folder, such as "
                            "level \"my level.png\"");
            }
            levelSeen = true;
            continue;
        }
        if (first == "checksum") {
            const std::string digits(nextWord(words));
            char* end = nullptr;
            const unsigned long long value = std::strtoull(digits.c_str(), &end, 16);
            if (run.checksumWritten || digits.size() != 16 || *end != '\0' ||
                !nextWord(words).empty()) {
                return fail(run.checksumWritten ? "a second checksum line"
                                                : "a checksum is 16 hexadecimal digits");
            }
            run.checksum = value;
            run.checksumWritten = true;
            continue;
        }
        if (first == "end") {
            std::string why;
            if (!readEnd(words, run.end, why)) {
                return fail(why);
            }
            if (run.end.ticks <= lastTick) {
                return fail("the run ends before its last tick's line (" +
                            std::to_string(lastTick) + ")");
            }
            run.endWritten = true;
            continue;
        }
        int tick = 0;
        if (first.find_first_not_of("0123456789") == std::string::npos &&
            !readInt(first, 0, maxRunTick, tick)) {
            return fail("tick " + escapedText(first, wordRoom) +
                        " is past the last a run may have, " + std::to_string(maxRunTick) +
                        " (24 hours)");
        }
        if (!readInt(first, 0, maxRunTick, tick)) {
            return fail("expected a tick number (or level, checksum, end) first, not " +
                        quotedText(first, wordRoom));
        }
        // Increasing ticks keep the run readable as a timeline and catch pasted-over lines.
        if (tick <= lastTick) {
            return fail("tick " + std::to_string(tick) + " after tick " + std::to_string(lastTick) +
                        ": ticks must increase");
        }
        lastTick = tick;
        int count = 0;
        for (std::string_view token = nextWord(words); !token.empty(); token = nextWord(words)) {
            if (run.items.size() >= static_cast<std::size_t>(maxRunItems)) {
                return fail("a run holds at most " + std::to_string(maxRunItems) + " items");
            }
            RunItem item;
            item.tick = tick;
            std::string why;
            if (!readItem(std::string(token), item, why)) {
                return fail(why);
            }
            run.items.push_back(item);
            ++count;
        }
        if (count == 0) {
            return fail("a tick with nothing happening in it");
        }
    }
    // Any text file reads as a run with nothing in it; one that says nothing is not a run.
    if (!levelSeen && lastTick < 0 && !run.endWritten) {
        error = "not a run file: it has no level, tick or end line";
        return false;
    }
    return true;
}

std::uint16_t keyBits(const std::vector<Key>& keys) {
    std::uint16_t bits = 0;
    for (const Key key : keys) {
        for (std::size_t i = 0; i < std::size(keyNames); ++i) {
            if (keyNames[i].second == key && key != Key::Unknown) {
                bits |= static_cast<std::uint16_t>(1u << i);
            }
        }
    }
    return bits;
}

std::vector<Key> keysOfBits(std::uint16_t bits) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < std::size(keyNames); ++i) {
        if ((bits & (1u << i)) != 0) {
            keys.push_back(keyNames[i].second);
        }
    }
    return keys;
}

std::string checksumText(std::uint64_t checksum) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, checksum);
    return digits;
}

// The level's name as its line holds it. A name that would not read back as itself (a quote,
// a control byte, a newline that would split the line, bytes that are not UTF-8) is written
// escaped and short, so the run file stays whole: such a run names no file of its own and
// plays on the level given with it, its checksum deciding.
static std::string levelLineName(const std::string& levelName) {
    if (plainFileName(levelName) && levelName.find('"') == std::string::npos) {
        return levelName;
    }
    std::string name;
    for (const char c : escapedText(levelName, 60)) {
        name += c == '"' ? std::string("\\x22") : std::string(1, c);
    }
    return name;
}

std::string runHeaderText(const std::string& levelName, std::uint64_t checksum) {
    return "# A run of Kelvane. Watch it with: kelvane --replay THIS.txt [LEVEL.png]\n"
           "# Check that it still wins, with no window: kelvane --verify THIS.txt [LEVEL.png]\n"
           "# Each line is a tick (from 0, 34 ms apart) and what reached the game just before\n"
           "# or during it; \"Level Editor Instructions.txt\" explains every word.\n"
           "level \"" +
           levelLineName(levelName) + "\"\nchecksum " + checksumText(checksum) + "\n";
}

static std::string itemText(const RunItem& item) {
    switch (item.kind) {
    case RunItem::Press:
    case RunItem::Release: {
        std::string text = (item.kind == RunItem::Press ? "+" : "-") + nameOfKey(item.key);
        if (item.heldWritten) {
            const std::vector<Key> held = keysOfBits(item.held);
            text += "(";
            for (std::size_t i = 0; i < held.size(); ++i) {
                text += (i > 0 ? "," : "") + nameOfKey(held[i]);
            }
            text += ")";
        }
        return text;
    }
    case RunItem::Tap:
        return nameOfKey(item.key);
    case RunItem::Clock:
        return "clock=" + std::to_string(item.clock);
    case RunItem::Blur:
        return "blur";
    case RunItem::PadLost:
        return "padlost";
    case RunItem::Pointer:
        return item.outside ? "pointer=outside"
                            : "pointer=" + std::to_string(item.x) + "," + std::to_string(item.y);
    case RunItem::Click:
        return "click=" + std::to_string(item.x) + "," + std::to_string(item.y);
    }
    return "";
}

std::string runLineText(int tick, const std::vector<RunItem>& items) {
    std::string line = std::to_string(tick);
    for (const RunItem& item : items) {
        line += " " + itemText(item);
    }
    return line + "\n";
}

std::string runEndText(const RunEnd& end) {
    return "end ticks " + std::to_string(end.ticks) + " goal " +
           (end.goalTick < 0 ? std::string("none") : std::to_string(end.goalTick)) + " damages " +
           std::to_string(end.damages) + "\n";
}

bool readRunFile(const std::string& path, GameRun& run, std::string& error) {
    std::vector<unsigned char> bytes;
    std::string problem;
    if (!readRegularFile(path, maxRunFileBytes, bytes, problem)) {
        error = quotedText(path) + ": " + problem;
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!parseRun(text, run, error)) {
        error = quotedText(path) + ": " + error;
        return false;
    }
    return true;
}
