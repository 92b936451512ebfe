// Saving an edited blueprint: the picture written whole as a plain 8-bit RGBA PNG with the
// stamp it was saved with (to tell later whether another program has changed it since, as
// the game's reload tells with stampOf), and the hidden recovery copy that unsaved changes
// are kept in when the editor closes.
#pragma once

#include "world/level_file.h"

#include <SFML/Graphics/Image.hpp>
#include <string>

// Writes `picture` to `path` as an 8-bit RGBA PNG, every pixel as given (rows below the
// level, colours outside the legend, partial alpha), whole or not at all, a link's destination
// replaced. On success `saved` is the stamp of the file as written, taken before it took the
// old file's place, so a change by another program just after is not mistaken for ours: a
// write in place moves its size or modification time, a paint program's save by renaming a new
// file over it changes its inode. False with the reason in a few words in `problem`, the old
// file left as it was.
bool saveBlueprint(const std::string& path, RgbaView picture, FileStamp& saved,
                   std::string& problem);
bool saveBlueprint(const std::string& path, const sf::Image& picture, FileStamp& saved,
                   std::string& problem);

// The hidden file beside the blueprint at `path` (beside a link's destination, where the
// blueprint is written) that holds what was not saved: ".NAME.png.unsaved". Not a .png, so a
// file chooser or a folder of levels never takes it for a level.
std::string recoveryCopyName(const std::string& path);
// Writes `picture` as the recovery copy of the blueprint at `path`, whole, readable by no more
// people than the blueprint is. False with the reason in `problem`.
bool writeRecoveryCopy(const std::string& path, const sf::Image& picture, std::string& problem);

// A recovery copy found for a blueprint.
struct RecoveryCopy {
    std::string path;           // the copy's file
    bool olderThanFile = false; // the blueprint was changed after the copy was written
};
// Finds the recovery copy of the blueprint at `path`, whatever its age: it holds work that is
// nowhere else, and a blueprint changed since (by a paint program, a checkout) does not make
// that work worthless; the maker is told it is older and decides. False when there is none.
bool findRecoveryCopy(const std::string& path, RecoveryCopy& copy);
// Removes the recovery copy of the blueprint at `path` (after a save, or when the maker
// declines it). True when none is left; false with the reason in `problem`.
bool removeRecoveryCopy(const std::string& path, std::string& problem);

// Clears what saves that never finished left beside the blueprint at `path` (the editor was
// killed, the power went): "NAME.png.saving-XXXXXX" and ".NAME.png.unsaved.saving-XXXXXX".
// One that reads as a whole picture holds the maker's last unsaved work and becomes the
// recovery copy, when it is newer than the one there; the rest are half files and go.
void tidyUnfinishedSaves(const std::string& path);
