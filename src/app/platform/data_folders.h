// Where the game finds its pictures and its level: in a folder holding "assets" and "level
// editor" where it is started or above its program (a clone's build folder), otherwise in
// its install's data folder and in the player's own Kelvane folder.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

// The running program's file, from which a build folder's tree and an install's data are
// found; read from /proc/self/exe when empty (tests place a program that is not there).
extern std::string programFile;
// The level set's folder within a "level editor" folder: the shipped levels, played in the
// order of their names.
constexpr const char* levelSetFolder = "levels";
// The "level editor" folder the game plays from: beside it, in the tree above its program,
// or the player's own in the Kelvane folder (the install's when there is no home at all).
extern std::string levelFolder;

// The player's Kelvane folder: $XDG_DATA_HOME/kelvane, or ~/.local/share/kelvane; empty when
// neither can be told. Whatever folder the game plays from, the editor's unsaved work that has
// nowhere else to go is kept in its "recovered" folder.
std::filesystem::path playerFolder();

// Finds the data and points assetsFolder, levelFolder and the default level at it. When the
// install's data is used and `makeFolder` is set (the game is to be played), makes the
// player's Kelvane folder with a copy of each shipped level file it lacks, the level set's
// included (or holds as an empty file, a copy that failed), saying on `err` each copy that
// fails, or in one line a folder that cannot be made; otherwise makes nothing and reads the
// player's level if there is one, else the shipped one. Returns false, with the reason and
// the places looked in, when there is no data anywhere.
bool locateGameData(bool makeFolder, std::string& problem, std::ostream& err);
// The folder as the win screen shows it: "~" for the home folder, and shortened in the
// middle with "..." to at most `room` characters (UTF-8 characters, none split).
std::string folderForDisplay(const std::string& folder, const std::string& home, std::size_t room);
