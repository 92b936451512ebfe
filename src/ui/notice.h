// The window's own short news drawn last, over everything: the notice line at the bottom left
// (game/notices.h), so a player from the desktop menu sees what the terminal hears, a replay's
// mark and time bar, and --timer's play clock and goal line.
#pragma once

#include <iosfwd>
#include <string>

// --timer: the play clock shows in the top-right corner, and the goal's time is said.
extern bool timerShown;

// The play clock's text for so many ticks: seconds and hundredths, "29.58".
std::string playClockText(int ticks);
// The goal's line: "time 29.58 s (870 ticks), 1 damage".
std::string goalTimeLine(int ticks, int damages);
// With the timer shown, says the goal's line on `out` after the tick that reached the goal.
void sayGoalTime(std::ostream& out);
// Draws the notice and the replay's mark and time bar the last tick noted (game/notices.h), and
// the play clock; the last drawing of a frame.
void drawNotices();
