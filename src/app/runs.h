// Recording and playing back runs. A recording writes, tick by tick, everything from
// outside that decided what happened; playback feeds it back in through the same doors
// (the key rules, the focus rule, the click action, the rules' clock), so a run plays the
// same way every time: in the window at its real speed, or with no window as fast as it can.
#pragma once

#include "app/run_file.h"

#include <SFML/Window/Keyboard.hpp>
#include <atomic>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

enum RunMode { NoRun, RecordingRun, PlayingRun };

// Whether a run is being recorded or played back; the mouse thread reads it too.
extern std::atomic<RunMode> runMode;
// Ticks run since start-up: the number of the tick that runs next.
extern int ticksRun;
// How the run recorded or played has gone so far (the ticks, the goal, the damages).
extern RunEnd runSoFar;

// Opens the file a recording goes to, before any window; false with the reason in `error`.
bool openRunRecording(const std::string& path, std::string& error);
// Starts recording into it once the level is loaded: its name and checksum first.
void startRecording(const std::string& levelName);
// Writes the end line and closes the file (the window was closed).
void finishRecording();

// What the game's doors report while recording (nothing happens otherwise): the key rules
// ran for a press or release with these rule keys down; the focus rule let go of movement
// or paused play; an unplugged pad paused play; a click acted at the recorded pointer.
void noteKeyRules(RunItem::Kind kind, sf::Keyboard::Key key,
                  const std::vector<sf::Keyboard::Key>& held);
void noteBlur();
void noteLostPad();
void noteClick(int x, int y);

// Plays the run from the current tick on: from now the keyboard, focus, pointer, buttons,
// pads and the rules' clock answer from the run. With handOver set (a replay in the
// window) the real devices come back when the run ends or stopPlayback is called.
void startPlayback(const GameRun& run, bool handOver);
void stopPlayback();
// Whether the run played back has reached its end (its end line, or its last line when
// it has none).
bool playbackFinished();

// The scheduler's calls around each tick: what the run holds for it goes in before, and
// the recording writes the tick's line after.
void beforeTick();
void afterTick();

// Plays a run from the current state with the scripted clock, a tick at a time, until it
// has run maxTicks ticks, or `until` holds after a tick. `afterEachTick` sees each tick's
// number. With the environment variable KELVANE_REPLAY_TRACE set ("1": every tick,
// "FROM:TO": that range) each tick's state goes to stderr, for designing and mending runs.
// Returns the ticks run.
int playRun(const GameRun& run, int maxTicks, const std::function<bool()>& until,
            const std::function<void(int)>& afterEachTick = nullptr);

// --verify: plays the run file on the level at levelPath with no window and says how it
// ended, and whether that is how the recording ended. Exit 0 when the goal was reached,
// 1 when not or the level cannot be read, 2 when the run file is missing or malformed.
int verifyRun(const std::string& runPath, const std::string& levelPath, std::ostream& out,
              std::ostream& err);
// Reads a run file; false with a message that names the file (and the line) otherwise.
bool readRunFile(const std::string& path, GameRun& run, std::string& error);

// One line about the bot and what threatens it: level position, ground, speed, carrying,
// damage, and the nearest spike ball in the bot's rows. For reading runs, not for asserting.
std::string describeBotState(int tick);
