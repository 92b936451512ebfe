// The jobs of one level that need no window: --check's report on what it holds and what is
// wrong with it, and --preview's picture of the whole of it.
#pragma once

#include <iosfwd>
#include <string>

struct PictureNames;

// The names a level carries, a line each ("title:       Steps", then author and hint), escaped,
// each after `indent`; none for a name it lacks.
std::string describeNames(const PictureNames& names, const std::string& indent);
// --check LEVEL: its names, what the level holds and its problems on out. Exit 0 when it can be
// played, 1 when it cannot or cannot be read.
int checkLevel(const std::string& path, std::ostream& out);
// --preview OUT.png LEVEL: the whole level drawn into `target` (past the widest picture, into
// strips OUT-1.png, OUT-2.png ...), writing over only a preview drawn here. Exit 0 when drawn,
// 1 when the level cannot be read or a picture may not or cannot be written.
int previewLevel(const std::string& path, const std::string& target, std::ostream& out,
                 std::ostream& err);
