// The names in a picture's text chunks: the table of chunks a painter's tool may write, good and
// bad, read alike by the decoder and by the walk over the chunks; a bad chunk never refuses the
// file nor changes its pixels.
#include "resources/image_file.h"
#include "resources/picture_names.h"
#include "support/png_bytes.h"
#include "support/scratch_folder.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The keyword's NUL separator is added as std::string(1, '\0'), because a NUL inside a string
// literal would end the literal there. The text follows with no terminator, so the chunk's length
// is what marks its end.
Bytes tEXt(const std::string& key, const std::string& text) {
    return chunk("tEXt", bytesOf(key + std::string(1, '\0') + text));
}

// An iTXt chunk: keyword, compression flag and method, language, translated keyword, text.
Bytes iTXt(const std::string& key, const std::string& text, unsigned char compressed = 0) {
    std::string data = key + std::string(1, '\0');
    data += static_cast<char>(compressed);
    // After the compression flag come a zero compression-method byte, the language "en" and the
    // translated keyword "Titel", each ended by a NUL. The text then runs, unterminated, to the
    // chunk's end.
    data += std::string(1, '\0') + "en" + std::string(1, '\0') + "Titel" + std::string(1, '\0');
    return chunk("iTXt", bytesOf(data + text));
}

// A small picture with `before` put ahead of its pixels and `after` behind them.
Bytes pictureWith(const std::vector<Bytes>& before, const std::vector<Bytes>& after) {
    // Builds on a plain 5 x 3 RGBA picture and copies its chunks one by one, so the extra chunks
    // land between real ones and every original CRC stays valid.
    const Bytes plainPng = encodePng(plain("rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, 5, 3));
    // chunksOf's spans cover chunks only, so the eight-byte signature has to be put back by hand.
    Bytes out = signature;
    bool placedBefore = false;
    for (const ChunkSpan& span : chunksOf(plainPng)) {
        // placedBefore keeps `before` in front of the first IDAT only, even if the pixels were
        // split over several IDAT chunks.
        if (span.type == "IDAT" && !placedBefore) {
            for (const Bytes& extra : before) {
                out.insert(out.end(), extra.begin(), extra.end());
            }
            placedBefore = true;
        }
        // Inserting just ahead of IEND puts `after` behind every IDAT chunk.
        if (span.type == "IEND") {
            for (const Bytes& extra : after) {
                out.insert(out.end(), extra.begin(), extra.end());
            }
        }
        // A span's whole chunk is 12 bytes longer than its data: 4 for the length, 4 for the type
        // and 4 for the CRC.
        out.insert(out.end(), plainPng.begin() + span.start,
                   plainPng.begin() + span.start + 12 + span.length);
    }
    return out;
}

class PictureNamesTest : public ::testing::Test {
  protected:
    // Files go into the scratch folder. A reused name, such as "bare.png" in each case, overwrites
    // the earlier file.
    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::string path = (scratch.path / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    ScratchFolder scratch{"kelvane-names"};
};

TEST_F(PictureNamesTest, DecoderAndChunkWalkReadTheSameNamesAndBadChunksArePassedOver) {
    // 150 two-byte characters plus "x" make 301 bytes. Cutting to 200 bytes falls after the 100th
    // é, on a character boundary.
    const std::string e300 = [] {
        std::string text;
        for (int i = 0; i < 150; ++i) {
            text += "\xc3\xa9"; // é, two bytes
        }
        return text + "x";
    }();
    const struct {
        const char* what;
        std::vector<Bytes> before;
        std::vector<Bytes> after;
        // Names are in the order title, author, description.
        PictureNames names;
    } cases[] = {
        {"none", {}, {}, {}},
        {"tEXt is Latin-1, kept as UTF-8",
         {tEXt("Title", "Caf\xe9 steps")},
         {},
         {"Caf\xc3\xa9 steps", "", ""}},
        {"iTXt is UTF-8",
         {iTXt("Title", "\xe2\x86\x92 Up"), iTXt("Author", "Ana"), tEXt("Description", "Jump")},
         {},
         {"\xe2\x86\x92 Up", "Ana", "Jump"}},
        {"after the pixels too",
         {tEXt("Title", "Steps")},
         {iTXt("Description", "Hop on")},
         {"Steps", "", "Hop on"}},
        {"the first of a key wins",
         {tEXt("Title", "One"), iTXt("Title", "Two")},
         {tEXt("Title", "Three")},
         {"One", "", ""}},
        {"compressed iTXt is passed over", {iTXt("Title", "x\x9c", 1)}, {}, {}},
        {"keywords are matched whole and by case",
         {tEXt("title", "a"), tEXt("Title ", "b"), tEXt("Ti\x01tle", "c")},
         {},
         {}},
        {"no NUL after the keyword", {chunk("tEXt", bytesOf("Title"))}, {}, {}},
        {"a NUL inside tEXt's text", {tEXt("Title", std::string("a\0b", 3))}, {}, {}},
        {"iTXt cut inside its fields",
         {chunk("iTXt", bytesOf(std::string("Title\0\0\0en", 10)))},
         {},
         {}},
        {"iTXt's text not UTF-8", {iTXt("Title", "caf\xe9")}, {}, {}},
        {"a control byte", {iTXt("Description", "line\none")}, {}, {}},
        {"a bad chunk leaves the good one after it",
         {tEXt("Title", ""), tEXt("Title", "Late")},
         {},
         {"Late", "", ""}},
        {"over-long: cut at a character boundary",
         {iTXt("Description", e300)},
         {},
         {"", "", e300.substr(0, 200)}},
        {"a chunk too long to be a name is passed over",
         {iTXt("Title", std::string(maxNameChunkBytes, 'x'))},
         {},
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            write("case" + std::to_string(n++) + ".png", pictureWith(c.before, c.after));
        RgbaPixels pixels;
        // Starting every name as "stale" proves the reader clears names that the file does not
        // set.
        PictureNames names{"stale", "stale", "stale"};
        std::string problem;
        ASSERT_TRUE(readPngPixels(path, pixels, problem, nullptr, &names)) << problem;
        EXPECT_EQ(names.title, c.names.title);
        EXPECT_EQ(names.author, c.names.author);
        EXPECT_EQ(names.description, c.names.description);
        // The chunks change nothing of the picture.
        RgbaPixels bare;
        // The same picture without extra chunks has the same 5 x 3 RGBA pixels, so exactly 60
        // bytes are compared.
        ASSERT_TRUE(readPngPixels(write("bare.png", pictureWith({}, {})), bare, problem));
        ASSERT_EQ(pixels.width, bare.width);
        EXPECT_EQ(std::memcmp(pixels.bytes.get(), bare.bytes.get(), 5 * 3 * 4), 0);

        // The stale title checks that the walk also overwrites what it was given. Its result must
        // match the decoder's field for field.
        PictureNames walked{"stale", "", ""};
        ASSERT_TRUE(readPngNames(path, walked, problem)) << problem;
        EXPECT_TRUE(walked == names);
    }
    EXPECT_EQ(e300.substr(0, 200).size() % 2, 0u);
}

TEST_F(PictureNamesTest, TheWalkSkipsThePixelsAndKeepsTheHeadersRefusals) {
    const long decodedBefore = picturesDecoded.load();
    PictureNames names;
    std::string problem;
    ASSERT_TRUE(readPngNames(write("named.png", pictureWith({tEXt("Title", "Steps")}, {})), names,
                             problem));
    EXPECT_EQ(names.title, "Steps");
    // The decode counter must not move, which shows the walk reads names without decoding pixels.
    EXPECT_EQ(picturesDecoded.load(), decodedBefore);

    EXPECT_FALSE(readPngNames((scratch.path / "missing.png").string(), names, problem));
    EXPECT_EQ(problem, "no such file");
    EXPECT_FALSE(readPngNames(write("text.png", bytesOf("just words\n")), names, problem));
    EXPECT_EQ(problem, "not a PNG picture (it looks like text)");
    // A refused walk leaves every name empty.
    EXPECT_TRUE(names == PictureNames());

    // A name's chunk with a bad CRC is damage: the decoder refuses the file, the walk passes
    // the chunk over; a file cut inside a chunk keeps the names before the cut.
    Bytes damaged = pictureWith({tEXt("Title", "Steps"), tEXt("Author", "Ana")}, {});
    const ChunkSpan text = firstChunk(chunksOf(damaged), "tEXt");
    // The Title chunk's data is "Title\0Steps", so byte 7 is the 't' of "Steps". Flipping it
    // breaks that chunk's CRC and nothing else.
    damaged = flipBit(damaged, text.dataStart() + 7);
    const std::string damagedPath = write("damaged.png", damaged);
    ASSERT_TRUE(readPngNames(damagedPath, names, problem));
    EXPECT_TRUE(names == (PictureNames{"", "Ana", ""}));
    RgbaPixels pixels;
    EXPECT_FALSE(readPngPixels(damagedPath, pixels, problem, nullptr, &names));
    // A refused decode also empties the names it was given.
    EXPECT_TRUE(names == PictureNames());

    Bytes whole = pictureWith({tEXt("Title", "Steps")}, {tEXt("Author", "Ana")});
    // The Author chunk is 22 bytes and IEND is 12. Cutting 20 bytes therefore removes IEND plus 8
    // bytes of Author's data and CRC, while the Title chunk before it stays whole.
    ASSERT_TRUE(readPngNames(write("cut.png", cut(whole, whole.size() - 20)), names, problem));
    EXPECT_TRUE(names == (PictureNames{"Steps", "", ""}));
}

} // namespace
