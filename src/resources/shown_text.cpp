// The one escaper of text from outside: every message, notice, title and panel that names a
// file, a folder or a run's level shows it through here.
#include "resources/shown_text.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 character at text[at], or 0 for a byte that does not
// start one (or starts a C1 control character).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xf5   ? 0
                               : lead >= 0xf0 ? 4
                               : lead >= 0xe0 ? 3
                               : lead >= 0xc2 ? 2
                                              : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            return 0;
        }
    }
    // Overlong forms, surrogates, past U+10FFFF, and U+0080 to U+009F.
    const unsigned char second = byte(at + 1);
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) ||
        (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second >= 0x90) ||
        (lead == 0xc2 && second < 0xa0)) {
        return 0;
    }
    return length;
}

// How many bytes at text[at] show as they are: a printable ASCII byte or a whole UTF-8
// character; 0 for a byte to escape.
std::size_t plainLength(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
        return utf8Length(text, at);
    }
    return byte >= 0x20 && byte < 0x7f ? 1 : 0;
}

} // namespace

std::string escapedText(std::string_view text, std::size_t width, bool inQuotes) {
    std::string shown;
    std::size_t shownWidth = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = plainLength(text, at);
        std::string_view piece = text.substr(at, length);
        std::size_t pieceWidth = 1;
        char escaped[5] = {'\\', text[at], '\0'};
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[at]));
            piece = escaped;
            pieceWidth = 4;
            length = 1;
        } else if (inQuotes && (text[at] == '"' || text[at] == '\\')) {
            piece = std::string_view(escaped, 2);
            pieceWidth = 2;
        }
        if (width != wholeText && shownWidth + pieceWidth > width) {
            return shown + "...";
        }
        shown += piece;
        shownWidth += pieceWidth;
        at += length;
    }
    return shown;
}

std::string quotedText(std::string_view text, std::size_t width) {
    return "\"" + escapedText(text, width, true) + "\"";
}

bool showsAsItIs(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = plainLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}
