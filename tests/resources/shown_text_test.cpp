// The escaper of text from outside: controls and bytes that are not UTF-8 written \xNN,
// whole UTF-8 kept, quotes and backslashes escaped between quotes, and the cut that never
// splits an escape; and the report line of a file's problem that quotes a path with it.
#include "resources/image_file.h"
#include "resources/shown_text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ShownText, ControlsAndBrokenUtf8AreEscapedAndWholeUtf8IsKept) {
    const std::string sixty(60, 'x');
    const struct {
        std::string text;
        std::size_t width;
        std::string shown;  // bare
        std::string quoted; // between quotes
    } cases[] = {
        {"+Jump", wholeText, "+Jump", "\"+Jump\""},
        {"\x1b[2J\r\t\x7f\n", wholeText, "\\x1b[2J\\x0d\\x09\\x7f\\x0a",
         "\"\\x1b[2J\\x0d\\x09\\x7f\\x0a\""},
        {std::string("a\0b", 3), wholeText, "a\\x00b", "\"a\\x00b\""},
        // Whole UTF-8 of two, three and four bytes is kept.
        {"niveau \xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82", wholeText,
         "niveau \xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82",
         "\"niveau \xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82\""},
        // Cut short, overlong, a surrogate, past U+10FFFF, a stray continuation, 0xff.
        {"\xc3(\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\x80\xff", wholeText,
         "\\xc3(\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\x80\\xff",
         "\"\\xc3(\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\x80\\xff\""},
        {"\xc2\x9b", wholeText, "\\xc2\\x9b", "\"\\xc2\\x9b\""}, // a C1 control
        {"a \"b\" \\c", wholeText, "a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
        // The cut: characters as they show, an escape never split.
        {sixty, 60, sixty, "\"" + sixty + "\""},
        {sixty + "y", 60, sixty + "...", "\"" + sixty + "...\""},
        {sixty + "y", wholeText, sixty + "y", "\"" + sixty + "y\""},
        {std::string(58, 'x') + "\x1b", 60, std::string(58, 'x') + "...",
         "\"" + std::string(58, 'x') + "...\""},
        {std::string(59, 'x') + "\"", 60, std::string(59, 'x') + "\"",
         "\"" + std::string(59, 'x') + "...\""},
        {std::string(59, 'x') + "\xc3\xa9", 60, std::string(59, 'x') + "\xc3\xa9",
         "\"" + std::string(59, 'x') + "\xc3\xa9\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapedText(c.text, c.width), c.shown) << c.shown;
        EXPECT_EQ(quotedText(c.text, c.width), c.quoted) << c.shown;
        if (c.width == wholeText) {
            EXPECT_EQ(showsAsItIs(c.text), c.text == c.shown) << c.shown;
        }
    }
}

TEST(ImageProblemLine, PathIsQuotedAndCannotBreakTheLine) {
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {"level editor/blueprint.png", "kelvane: \"level editor/blueprint.png\": cut short"},
        {"say \"hi\"\\.png", "kelvane: \"say \\\"hi\\\"\\\\.png\": cut short"},
        {"two\nlines\r.png", "kelvane: \"two\\x0alines\\x0d.png\": cut short"},
        {"caf\xc3\xa9\xff.png", "kelvane: \"caf\xc3\xa9\\xff.png\": cut short"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeImageProblem(c.path, "cut short"), c.line);
    }
}

} // namespace
