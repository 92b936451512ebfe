// The run file reader and writer: every kind of line read into its items, what a
// recording writes read back the same, and each malformed line refused by its number.
#include "app/runs/run_file.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Key = sf::Keyboard::Key;

namespace {

TEST(RunFile, ReadsHeaderItemsAndEnd) {
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun(R"(# a comment line, then a blank one

        level "my #2 level.png"   # a '#' inside the quotes is the name's
        checksum 00ff00ff00ff00ff
        0  +D          # a hand-written press
        7  W Space     # taps, in the order written
        9  +Esc(D,Esc) clock=5123 clock=-4 -D(Esc)
        12 blur pointer=235,80 click=235,80 pointer=outside +Other() -Left() padlost
        13 +R(D,R)     # a restart with D held
        end ticks 14 goal none damages 2
    )",
                         run, error))
        << error;
    EXPECT_EQ(run.levelName, "my #2 level.png");
    ASSERT_TRUE(run.checksumWritten);
    EXPECT_EQ(run.checksum, 0x00ff00ff00ff00ffULL);
    ASSERT_TRUE(run.endWritten);
    EXPECT_EQ(run.end.ticks, 14);
    EXPECT_EQ(run.end.goalTick, -1);
    EXPECT_EQ(run.end.damages, 2);

    struct Expected {
        int tick;
        RunItem::Kind kind;
        Key key;
        std::vector<Key> held; // written only where the line gives it
        std::string detail;    // clock, or x,y, or "outside"
    };
    const Expected expected[] = {
        {0, RunItem::Press, Key::D, {}, ""},
        {7, RunItem::Tap, Key::W, {}, ""},
        {7, RunItem::Tap, Key::Space, {}, ""},
        {9, RunItem::Press, Key::Escape, {Key::D, Key::Escape}, ""},
        {9, RunItem::Clock, Key::Unknown, {}, "5123"},
        {9, RunItem::Clock, Key::Unknown, {}, "-4"},
        {9, RunItem::Release, Key::D, {Key::Escape}, ""},
        {12, RunItem::Blur, Key::Unknown, {}, ""},
        {12, RunItem::Pointer, Key::Unknown, {}, "235,80"},
        {12, RunItem::Click, Key::Unknown, {}, "235,80"},
        {12, RunItem::Pointer, Key::Unknown, {}, "outside"},
        {12, RunItem::Press, Key::Unknown, {}, ""},
        {12, RunItem::Release, Key::Left, {}, ""},
        {12, RunItem::PadLost, Key::Unknown, {}, ""},
        {13, RunItem::Press, Key::R, {Key::D, Key::R}, ""},
    };
    ASSERT_EQ(run.items.size(), std::size(expected));
    for (std::size_t i = 0; i < run.items.size(); ++i) {
        const RunItem& item = run.items[i];
        const Expected& want = expected[i];
        EXPECT_EQ(item.tick, want.tick) << "item " << i;
        EXPECT_EQ(item.kind, want.kind) << "item " << i;
        EXPECT_EQ(item.key, want.key) << "item " << i;
        EXPECT_EQ(keysOfBits(item.held), want.held) << "item " << i;
        std::string detail;
        if (item.kind == RunItem::Clock) {
            detail = std::to_string(item.clock);
        } else if (item.outside) {
            detail = "outside";
        } else if (item.kind == RunItem::Pointer || item.kind == RunItem::Click) {
            detail = std::to_string(item.x) + "," + std::to_string(item.y);
        }
        EXPECT_EQ(detail, want.detail) << "item " << i;
    }
    // "+Other()" and "-Left()" write the keys down, even when none were.
    EXPECT_TRUE(run.items[11].heldWritten);
    EXPECT_FALSE(run.items[0].heldWritten);
}

TEST(RunFile, WhatARecordingWritesReadsBackTheSame) {
    std::vector<RunItem> items(7);
    items[0].kind = RunItem::Press;
    items[0].key = Key::Space;
    items[0].heldWritten = true;
    items[0].held = keyBits({Key::D, Key::Space, Key::R});
    items[1].kind = RunItem::Clock;
    items[1].clock = 123456;
    items[2].kind = RunItem::Release;
    items[2].key = Key::Unknown;
    items[2].heldWritten = true;
    items[3].kind = RunItem::Pointer;
    items[3].x = -3;
    items[3].y = 700;
    items[4].kind = RunItem::Click;
    items[4].x = 235;
    items[4].y = 80;
    items[5].kind = RunItem::Blur;
    items[6].kind = RunItem::PadLost;
    RunEnd end;
    end.ticks = 900;
    end.goalTick = 870;
    end.damages = 1;
    const std::string text = runHeaderText("blueprint.png", 0xa68fa33346c2dc7dULL) +
                             runLineText(41, items) + runEndText(end);

    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun(text, run, error)) << error << "\n" << text;
    EXPECT_EQ(run.levelName, "blueprint.png");
    EXPECT_EQ(run.checksum, 0xa68fa33346c2dc7dULL);
    EXPECT_EQ(run.end.ticks, 900);
    EXPECT_EQ(run.end.goalTick, 870);
    EXPECT_EQ(run.end.damages, 1);
    ASSERT_EQ(run.items.size(), items.size());
    // Written again, the items make the same line: nothing was lost on the way.
    EXPECT_EQ(runLineText(41, run.items), runLineText(41, items));
    EXPECT_EQ(run.items[0].held, items[0].held);
    EXPECT_EQ(run.items[3].y, 700);
}

// A level whose name the level line cannot hold as it is still makes a run that reads back
// whole: its name escaped on one line, the ticks after it where they were.
TEST(RunFile, ALevelNameTheLineCannotHoldIsWrittenEscaped) {
    const struct {
        std::string name;
        std::string written;
    } levels[] = {
        {"my level.png", "my level.png"},
        {"two\nlines.png", "two\\x0alines.png"},
        {"say \"hi\".png", "say \\x22hi\\x22.png"},
        {"\x1b]0;title\x07.png", "\\x1b]0;title\\x07.png"},
        {"caf\xe9.png", "caf\\xe9.png"},
    };
    for (const auto& level : levels) {
        std::vector<RunItem> items(1);
        items[0].kind = RunItem::Press;
        items[0].key = Key::D;
        RunEnd end;
        end.ticks = 10;
        const std::string text =
            runHeaderText(level.name, 0x1234ULL) + runLineText(3, items) + runEndText(end);
        GameRun run;
        std::string error;
        ASSERT_TRUE(parseRun(text, run, error)) << error << "\n" << text;
        EXPECT_EQ(run.levelName, level.written);
        EXPECT_EQ(run.checksum, 0x1234ULL);
        EXPECT_EQ(run.items.size(), 1u) << level.written;
    }
}

TEST(RunFile, AMalformedLineIsNamedByItsNumber) {
    // Each would otherwise drop or misplace something silently, or prove the wrong level.
    const struct {
        const char* text;
        int line;
    } broken[] = {
        {"+D", 1},                                       // no tick
        {"\n4x +D", 2},                                  // tick with trailing junk
        {"-3 +D", 1},                                    // negative tick
        {"5 +Q", 1},                                     // unknown key
        {"5 ++D", 1},                                    // doubled sign
        {"5 W(D)", 1},                                   // keys down on a tap
        {"5 +W(D", 1},                                   // unclosed keys down
        {"5 +W(D,Q)", 1},                                // unknown key among them
        {"# only a comment\n5", 2},                      // a tick with nothing in it
        {"5 +D\n5 -D", 2},                               // tick repeated
        {"9 +D\n\n5 -D", 3},                             // ticks going back
        {"5 clock=", 1},                                 // no reading
        {"5 clock=12ms", 1},                             // not a number
        {"5 clock=99999999999", 1},                      // beyond the clock
        {"5 clock=2147483648", 1},                       // one past it
        {"5 pointer=2147483648,0", 1},                   // past what a position holds
        {"5 click=0,-2147483649", 1},                    // and below it
        {"0 +D\n2541177 -D", 2},                         // past 24 hours of ticks
        {"99999999999999999999 +D", 1},                  // past any number
        {"5 pointer=3", 1},                              // half a position
        {"5 click=outside", 1},                          // a click is somewhere
        {"level blueprint.png", 1},                      // name without quotes
        {"level \"a.png\"\nlevel \"b.png\"", 2},         // two levels
        {"\nlevel \"../a.png\"", 2},                     // a folder up
        {"level \"levels/a.png\"", 1},                   // a folder down
        {"level \"/home/ana/a.png\"", 1},                // a whole path
        {"level \"..\"", 1},                             // not a file's name
        {"level \".\"", 1},                              // nor this
        {"level \"\"", 1},                               // no name
        {"level \"a\x1b[2Jb.png\"", 1},                  // a terminal's command in it
        {"checksum 12ab", 1},                            // too short
        {"checksum 00ff00ff00ff00fg", 1},                // not hexadecimal
        {"3 +D\nchecksum 00ff00ff00ff00ff", 2},          // header after a tick
        {"end ticks 10 goal 3", 1},                      // no damages
        {"end ticks 10 goal 10 damages 0", 1},           // goal beyond the last tick
        {"end ticks 0 goal none damages 0", 1},          // no tick at all
        {"end ticks 2541177 goal none damages 0", 1},    // past 24 hours of ticks
        {"end ticks 9 goal none damages 2147483648", 1}, // past what a count holds
        {"12 +D\nend ticks 12 goal none damages 0", 2},  // ends before its last line
        {"end ticks 5 goal none damages 0\n3 +D", 2},    // something after the end
    };
    for (const auto& test : broken) {
        GameRun run;
        std::string error;
        EXPECT_FALSE(parseRun(test.text, run, error)) << test.text;
        EXPECT_EQ(error.rfind("line " + std::to_string(test.line) + ": ", 0), 0u)
            << test.text << " -> " << error;
    }
    // A NUL would end the name where the file system reads it, not where the run does.
    GameRun run;
    std::string error;
    EXPECT_FALSE(parseRun(std::string("level \"a\0b.png\"", 15), run, error));
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
}

// Items cost memory where bytes do not ("A A A ..."): a run at the item cap is read whole,
// one item past it is refused on the line that holds it.
TEST(RunFile, ARunHoldsAtMostTheItemCap) {
    constexpr int perLine = 100000;
    std::string text;
    int line = 0;
    for (int items = 0; items < maxRunItems; items += perLine, ++line) {
        text += std::to_string(line * 10);
        for (int i = 0; i < std::min(perLine, maxRunItems - items); ++i) {
            text += " A";
        }
        text += "\n";
    }
    GameRun run;
    std::string error;
    ASSERT_TRUE(parseRun(text, run, error)) << error;
    EXPECT_EQ(run.items.size(), static_cast<std::size_t>(maxRunItems));
    EXPECT_EQ(run.items.back().tick, (line - 1) * 10);

    text += std::to_string(line * 10) + " blur\n";
    EXPECT_FALSE(parseRun(text, run, error));
    EXPECT_EQ(error, "line " + std::to_string(line + 1) + ": a run holds at most " +
                         std::to_string(maxRunItems) + " items");
}

// A level name is looked up and shown: too long for a file system, or not text, it is refused.
TEST(RunFile, ALevelNameIsAPlainFileName) {
    GameRun run;
    std::string error;
    EXPECT_TRUE(parseRun("level \"" + std::string(251, 'a') + ".png\"", run, error)) << error;
    EXPECT_FALSE(parseRun("level \"" + std::string(252, 'a') + ".png\"", run, error));
    EXPECT_FALSE(parseRun("level \"a\xff.png\"", run, error));
    EXPECT_FALSE(parseRun("level \"a\x1b[2J.png\"", run, error));
    EXPECT_TRUE(parseRun("level \"caf\xc3\xa9.png\"", run, error)) << error;
}

} // namespace
