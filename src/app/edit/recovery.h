// The editor's recovery copies: where this editor's own copy of unsaved work goes (beside the
// level, or in the player's recovered folder with a note naming its level), the copies found
// for a level as it opens and their offer, newest first, and removing only this editor's own.
#pragma once

#include <iosfwd>
#include <string>

// The folder in the player's Kelvane folder that keeps a copy that cannot be written beside
// its level (a full disk, a read-only or vanished folder, a name taken by something else).
constexpr const char* recoveredFolder = "recovered";

// Starts over on the level the editor opens at `path` (a link there leads to the level's own
// file, beside which the copies lie): this editor owns no copy yet, what saves cut short left
// beside it is tidied, and the copies kept for it are found to be offered (offerKeptCopies).
// What sits at a copy's name and is no kept copy is left alone, said on `err`.
void findKeptCopies(const std::string& path, std::ostream& err);
// Once the window shows: what was left alone at a copy's name is said, and each copy found is
// offered in turn (reopen, keep for later, discard after a second key).
void offerKeptCopies();
// Writes the picture as it is now to this editor's own copy (beside the level, or in the
// player's recovered folder): true, said with where on standard error; false with why in
// `problem`, there and in a notice.
bool keepOwnCopy(std::string& problem);
// Removes this editor's own copy (and its note) and forgets it, whatever came of the removal:
// false with why in `problem` when the file stays.
bool dropOwnCopy(std::string& problem);
// Where this editor's own copy is: "" while it has none.
std::string ownCopyPath();
