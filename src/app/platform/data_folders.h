// Where the game finds its pictures and its level: beside it when started in a folder that
// holds "assets" and "level editor" (a source tree or an unpacked copy), otherwise in its
// install's data folder and in the player's own Kelvane folder.
#pragma once

#include <string>

// Finds the data, points assetsFolder and the default level at it, and makes the player's
// Kelvane folder (with a copy of each shipped level file it lacks) when the install's data
// is used. Returns false, with the reason, when there is no data anywhere.
bool locateGameData(std::string& problem);
// The folder as the win screen shows it: "~" for the home folder, and shortened in the
// middle with "..." to at most `room` characters (UTF-8 characters, none split).
std::string folderForDisplay(const std::string& folder, const std::string& home, std::size_t room);
