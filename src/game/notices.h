// The window's own short news as the ticks keep it: a notice line that lasts about four
// seconds (a level reloaded after a save, a save kept out), and the mark of a replay with its
// time; each tick counts the notice down and notes what its picture shows (ui/notice draws it).
#pragma once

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

// The notice the last tick's picture shows, or "" for none.
extern std::string noticeShown;
// The replay's time the last tick's picture marks, in milliseconds, or -1 for no mark.
extern int replayMarkShownMs;

// Shows a notice from the next tick on, in place of one still showing.
void showNotice(const std::string& text);
// Takes every notice and mark away (a fresh start).
void clearNotices();
// One tick of the notices: what its picture shows is noted, and the notice counted down.
void countDownNotices();
