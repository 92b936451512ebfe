// Saving an edited blueprint: the picture written whole as a plain 8-bit RGBA PNG with the
// stamp it was saved with (to tell later whether another program has changed it since, as
// the game's reload tells with stampOf), and the hidden recovery copies that unsaved changes
// are kept in when the editor closes: written by a writer of their own that never follows a
// link, never writes into a pipe and never replaces a file that is not the editor's own.
#pragma once

#include "resources/file_write.h"
#include "world/level_file.h"

#include <SFML/Graphics/Image.hpp>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Writes `picture` to `path` as an 8-bit RGBA PNG, every pixel as given (rows below the
// level, colours outside the legend, partial alpha), whole or not at all, a link's destination
// replaced. On success `saved` is the stamp of the file as written, taken before it took the
// old file's place, so a change by another program just after is not mistaken for ours: a
// write in place moves its size or modification time, a paint program's save by renaming a new
// file over it changes its inode. False with the reason in a few words in `problem`, the old
// file left as it was.
// The level's `names` (as it was opened with) are written with it.
bool saveBlueprint(const std::string& path, RgbaView picture, FileStamp& saved,
                   std::string& problem, const PictureNames& names = PictureNames());
bool saveBlueprint(const std::string& path, const sf::Image& picture, FileStamp& saved,
                   std::string& problem);

// A recovery copy found or written. Its device and inode tell the very file: a copy is
// replaced or removed only while its name still holds that file.
struct RecoveryCopy {
    std::string path;           // "" for none
    std::uint64_t device = 0;   // of the file at `path` when found or written
    std::uint64_t inode = 0;    //
    timespec modified{};        // when it was written
    bool olderThanFile = false; // the blueprint was changed after the copy was written
};

// Something at a copy's name that is no copy (a link, a folder, a pipe): never read, offered,
// replaced or removed.
struct StrangerAtCopy {
    std::string path;
    std::string what; // "a symbolic link", "a folder", "a named pipe", "a device or socket"
};

// How many numbered names a copy may take ("-2" up to this) before its folder counts as full.
constexpr int copyNamesTried = 100;

// The hidden file beside the blueprint at `path` (beside a link's destination, where the
// blueprint is written) that holds what was not saved: ".NAME.png.unsaved". Not a .png, so a
// file chooser or a folder of levels never takes it for a level. Later copies are numbered.
std::string recoveryCopyName(const std::string& path);
// The `number`th name of a copy called `name`: `name` itself for 1, then "-2", "-3", ... after
// it, or before a ".png" ending ("lvl-2.png"), so a copy in the player's folder stays a level.
std::string numberedCopyName(const std::string& name, int number);

// Writes a new file into `folder` under the first of `name`'s numbered names (up to
// `lastNumber`) that is free, or that holds `own` (this editor's copy, then replaced): made
// with mkostemp, filled by `fill`, synced, then renamed in only where nothing else is at the
// name. A link, a folder, a pipe or another editor's file at a name is passed over, never
// written through. `mode` gives the permissions. On success `written` is the new file.
bool writeOwnFile(const std::string& folder, const std::string& name, int lastNumber, unsigned mode,
                  const RecoveryCopy& own,
                  const std::function<bool(FileInProgress&, std::string&)>& fill,
                  RecoveryCopy& written, std::string& problem);
// Writes `picture` as a recovery copy of the blueprint `level` (its own file, links already
// followed) beside it, as private as the blueprint, replacing `own` if it is there and
// otherwise under a name no other file has, with the level's `names`. False with the reason in
// `problem`.
bool writeRecoveryCopy(const std::string& level, RgbaView picture, const RecoveryCopy& own,
                       RecoveryCopy& written, std::string& problem,
                       const PictureNames& names = PictureNames());
// The same into `folder` under the level's own name ("lvl.png", "lvl-2.png"...).
bool writeCopyInto(const std::string& folder, const std::string& level, RgbaView picture,
                   const RecoveryCopy& own, RecoveryCopy& written, std::string& problem,
                   const PictureNames& names = PictureNames());

// The regular files in `folder` named `name` or one of its numbered names, newest first, as
// lstat sees them; a link, folder or pipe at one of those names goes into `strangers`.
std::vector<RecoveryCopy> findCopiesIn(const std::string& folder, const std::string& name,
                                       std::vector<StrangerAtCopy>& strangers);
// The recovery copies beside the blueprint `level` (links already followed), whatever their
// age: each holds work that is nowhere else, and a blueprint changed since (by a paint
// program, a checkout) does not make that work worthless; the maker is told it is older.
std::vector<RecoveryCopy> findRecoveryCopies(const std::string& level,
                                             std::vector<StrangerAtCopy>& strangers);
// Removes `copy` while its name still holds that very file; another file there since is left
// alone. True when it is gone or was never there; false with the reason in `problem`.
bool removeOwnCopy(const RecoveryCopy& copy, std::string& problem);

// Clears what saves that never finished left beside the blueprint `level` (the editor was
// killed, the power went): "NAME.png.saving-XXXXXX" and ".NAME.png.unsaved.saving-XXXXXX".
// One that reads as a whole picture holds the maker's last unsaved work and becomes a
// recovery copy under a free name; the rest are half files and go. A file still being written
// by another editor (it holds the file's lock) and anything but a regular file are left alone.
void tidyUnfinishedSaves(const std::string& level);
