// A set of levels played one after another: the blueprints of one folder in the byte order
// of their names, which of them is in play, and the lines the title and win screens show
// about them. Nothing of it outlives the game: each start begins the set at its first level.
#pragma once

#include "resources/picture_names.h"

#include <string>
#include <vector>

// The set's blueprints in the order they are played; empty when the game plays one level.
extern std::vector<std::string> setLevelPaths;
// The set's folder name, as the title screen shows it (shortened to fit).
extern std::string setShownName;
// Each level's title (levelTitle), as the screens show it (shortened to fit), in playing order.
extern std::vector<std::string> setShownLevels;
// The set's level in play; levelPath is its file.
extern int setLevelIndex;
// The set's level that Space on the title screen plays: the one in play, or after a won
// level's return to the title screen, the one after it (the first again after the last).
extern int setTitleIndex;
// The set's level being read for play, or -1: the screens say so while it is read.
extern int setLoadingIndex;
// The set's level found unreadable when its turn came, or -1; setUnreadProblem says why.
extern int setUnreadIndex;
// Why setUnreadIndex cannot be played, in a few words ("no such file").
extern std::string setUnreadProblem;

// The blueprints of `folder`: every file whose name ends in .png (any case) and does not
// start with a dot, in the byte order of the names. False, with the reason, when the folder
// cannot be read; an empty list is the caller's to judge.
bool listLevelSet(const std::string& folder, std::vector<std::string>& paths, std::string& problem);
// The title of a level that carries none, from its file name: the extension and a leading
// number dropped, dashes as spaces, the first letter capitalised ("06-long-way.png" becomes
// "Long way"), as are dashes and spaces before the first word. A name that is only a number
// keeps it ("07.png" becomes "07").
std::string titleFromFileName(const std::string& fileName);
// What a level is called wherever it is shown: its Title, else titleFromFileName of the file
// at `path`. Unescaped: the caller escapes it where it is printed.
std::string levelTitle(const std::string& path, const PictureNames& names);
// Whether the game plays a set.
bool playingLevelSet();
// Whether the level in play is the set's last.
bool onLastLevelOfSet();
// "Level 2 of 7: Carry" for the level at `index`.
std::string setLevelLine(int index);
// What the screens say of the level at `index` in place of what Space does: "Reading level 2
// of 7" while it is read, "Level 2 cannot be read: no such file" when its turn found it
// unreadable, else "".
std::string setLevelHold(int index);
