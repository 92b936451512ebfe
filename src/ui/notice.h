// The window's own short news: a notice line at the bottom left for about four seconds
// (a level reloaded after a save, a save kept out), so a player who started the game from
// the desktop menu sees what the terminal hears, and the mark of a replay in a top corner
// with its time bar along the bottom. All are drawn last in the tick, over everything else.
#pragma once

#include <iosfwd>
#include <string>

// How many ticks a notice stays: about four seconds at 34 ms a tick.
constexpr int noticeTicks = 118;

// The notice shown, or "" for none.
extern std::string noticeText;
// Ticks the notice has left.
extern int noticeTicksLeft;
// A run is being replayed in the window: its mark shows.
extern bool replayMarkShown;
// The replayed run's game time at this tick, in milliseconds.
extern int replayMarkMs;

// --timer: the play clock shows in the top-right corner, and the goal's time is said.
extern bool timerShown;

// The play clock's text for so many ticks: seconds and hundredths, "29.58".
std::string playClockText(int ticks);
// The goal's line: "time 29.58 s (870 ticks), 1 damage".
std::string goalTimeLine(int ticks, int damages);
// With the timer shown, says the goal's line on `out` on the tick the goal is reached.
void sayGoalTime(std::ostream& out);
// Shows a notice from the next tick on, in place of one still showing.
void showNotice(const std::string& text);
// Takes every notice and mark away (a fresh start).
void clearNotices();
// Draws the notice and the replay's mark and time bar, if any; the last drawing of a tick.
void drawNotices();
