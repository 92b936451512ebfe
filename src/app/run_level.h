// The level a run is played on when the command line names none: the file its level line
// names, looked for beside the run file and in the level folder; and the words for a run
// played on a level whose tiles are not the ones it was recorded on.
#pragma once

#include "app/runs/run_file.h"

#include <string>

// The level for `run`, read from runPath, when no level is given: the default level when the
// run names none; else, of the named file beside runPath and in levelFolder, the first whose
// tiles match the run's checksum, or else the first that exists. False, with the reason
// naming where it was looked for, when it is in neither place.
bool findRunLevel(const GameRun& run, const std::string& runPath, std::string& path,
                  std::string& problem);
// Whether the file at path has the name `run` was recorded on (its name without folders).
bool recordedUnderThisName(const GameRun& run, const std::string& path);
// Why `run` may not play on the level at path as it did (its tiles differ from the run's):
// the level has changed, when the file has the name the run was recorded on, or that name.
std::string levelChangedText(const GameRun& run, const std::string& path);
