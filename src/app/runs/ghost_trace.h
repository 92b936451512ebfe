// --ghost: the run played once with no window before play begins, on the level to be played,
// its bot's pose kept after every tick of play, so the ghost shows exactly what the run did.
#pragma once

#include <iosfwd>
#include <string>

// Reads the run at runPath and plays it on the level at levelPath with no window, keeping the
// ghost's poses (ui/ghost.h). A run recorded on another version of the level is played all
// the same, with a note on `err`. False with the reason on `err` when the run cannot be read;
// the exit status is then `status` (2 for a malformed run, 1 otherwise).
bool traceGhost(const std::string& runPath, const std::string& levelPath, std::ostream& err,
                int& status);
