// A folder given where a level goes: a set of levels. Checking each of them, verifying each
// one's run beside it, and making the set the game plays; each job says one line a level.
#pragma once

#include <iosfwd>
#include <string>

// Whether `path` is a folder (or a link to one): a level set rather than a level.
bool isLevelSetFolder(const std::string& path);
// --check FOLDER: one line a level, its name and "can be played" or its first problem. Exit
// 0 when every level can be played, 1 when one cannot or the folder holds none.
int checkLevelSet(const std::string& folder, std::ostream& out, std::ostream& err);
// --verify FOLDER: each NAME.png with NAME.txt beside it, its run played as --verify plays it,
// one line a level. Exit 0 when every run reaches the goal, 1 when one does not (or there is
// no run to verify), 2 when a run file is wrong.
int verifyLevelSet(const std::string& folder, std::ostream& out, std::ostream& err);
// Makes the set in `folder` the one the game plays from its first level (levelPath), its
// levels listed by name only: each is read when it is played. False, said on err, when the
// folder cannot be read or holds no level.
bool openLevelSet(const std::string& folder, std::ostream& err);
