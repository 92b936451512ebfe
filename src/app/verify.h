// --verify: plays a run file on a level with no window and says how it ended.
#pragma once

#include <iosfwd>
#include <string>

// Plays the run file on the level at levelPath (when "", the level the run names, see
// findRunLevel) with no window and says how it ended, and whether that is how the recording
// ended. Exit 0 when the goal was reached, 1 when not or the level cannot be found or read,
// 2 when the run file is missing or malformed.
int verifyRun(const std::string& runPath, const std::string& levelPath, std::ostream& out,
              std::ostream& err);
