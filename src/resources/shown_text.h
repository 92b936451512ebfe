// Text from outside the game (a file's name or path, a word read from a run file) as the
// game shows it: on a terminal, in a log or in the window it reads as it is written, and can
// neither command the terminal nor break the line it stands in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The width that cuts nothing: the text is shown whole.
constexpr std::size_t wholeText = static_cast<std::size_t>(-1);

// The text with each control byte (below space, DEL, and the C1 controls written in UTF-8,
// which some terminals obey) and each byte that is not part of a well-formed UTF-8 character
// written as \xNN; whole UTF-8 characters ("é", "→") pass as they are. With `inQuotes`, a
// double quote and a backslash are written \" and \\ too, so quoted text ends where it seems
// to. Past `width` characters as shown (an escape counting as its four), it is cut with
// "..." after it, never inside an escape.
std::string escapedText(std::string_view text, std::size_t width = wholeText,
                        bool inQuotes = false);
// The text escaped for quotes and between them: say "hi" becomes "say \"hi\"".
std::string quotedText(std::string_view text, std::size_t width = wholeText);
// Whether the text shows unchanged: printable ASCII and whole UTF-8 characters only.
bool showsAsItIs(std::string_view text);
