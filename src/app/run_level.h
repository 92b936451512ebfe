// The level a run is played on, and the words for a run played on a level whose tiles are
// not the ones it was recorded on.
#pragma once

#include "app/runs/run_file.h"

#include <string>

// Whether the file at path has the name `run` was recorded on (its name without folders).
bool recordedUnderThisName(const GameRun& run, const std::string& path);
// Why `run` may not play on the level at path as it did (its tiles differ from the run's):
// the level has changed, when the file has the name the run was recorded on, or that name.
std::string levelChangedText(const GameRun& run, const std::string& path);
