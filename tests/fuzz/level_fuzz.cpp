// The blueprint fuzzer: any bytes, as a blueprint a player downloaded, go through the picture
// reader, the level scan and a few ticks of play drawn into nothing. Its mutator keeps chunk
// checksums right and edits the inflated pixels, so most tries get past the damage checks.
#include "app/input/devices.h"
#include "app/input/key_rules.h"
#include "app/input/script.h"
#include "app/loop/headless.h"
#include "app/loop/start.h"
#include "common/render.h"
#include "common/state.h"
#include "player/player.h"
#include "resources/image_file.h"
#include "resources/picture_names.h"
#include "resources/textures.h"
#include "world/level.h"
#include "world/play_state.h"

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Key = sf::Keyboard::Key;
using Bytes = std::vector<std::uint8_t>;

// Ticks played on each picture that decodes: long enough to pick a block up and put it down
// again (carry.h's putDownPauseMs) and to pause half-way.
constexpr int playTicks = 16;
// Levels wider than this are scanned but not played: a tick walks every record, so a
// very wide level only makes each run slower without reaching new code.
constexpr unsigned maxPlayedColumns = 4096;
// Each block looks at every wall and block every tick, so the work of a tick grows with
// blocks * (walls + blocks); past this many pairs the level is scanned but not played.
constexpr std::size_t maxPairsPerTick = 2'000'000;
// The mutator only inflates pixel data up to this size; bigger pictures get byte edits.
constexpr std::size_t maxInflatedBytes = 64 * 1024;

bool worthPlaying(const sf::Image& image) {
    const std::size_t solids = walls.size() + blocks.size() + spikeBalls.size();
    return image.getSize().x <= maxPlayedColumns &&
           (blocks.empty() || solids <= maxPairsPerTick / blocks.size());
}

void tap(Key key) {
    pressKey(key);
    releaseKey(key);
}

// The last byte of the input picks what the player does (after IEND it changes no pixel):
// bits 0-3 hold left, right, jump and fall from the first tick, bit 6 with the arrow keys
// instead of A/D/W/S; bit 4 taps Space at tick 2 and again at tick 12 (pick up, put down);
// bit 7 lets the movement keys go and bit 5 taps Escape at tick 8.
void play(std::uint8_t choice) {
    const bool arrows = (choice & 0x40) != 0;
    const Key moves[4] = {arrows ? Key::Left : Key::A, arrows ? Key::Right : Key::D,
                          arrows ? Key::Up : Key::W, arrows ? Key::Down : Key::S};
    const bool carry = (choice & 0x10) != 0;

    // Leaving the title screen resets the world and the bot, as a player's Space does.
    tap(Key::Space);
    for (int bit = 0; bit < 4; ++bit) {
        if ((choice & (1 << bit)) != 0) {
            pressKey(moves[bit]);
        }
    }
    ticks(2);
    if (carry) {
        tap(Key::Space);
    }
    ticks(6);
    if ((choice & 0x80) != 0) {
        for (Key key : moves) {
            if (heldKeys.count(key) > 0) {
                releaseKey(key);
            }
        }
    }
    if ((choice & 0x20) != 0) {
        tap(Key::Escape);
    }
    ticks(4);
    if (carry) {
        tap(Key::Space);
    }
    ticks(playTicks - 12);
}

// ---- The mutator's view of a PNG: its chunks, and whatever follows the last one ----

struct Chunk {
    std::uint32_t type;
    Bytes data;
};

std::uint32_t readBigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

void appendBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

constexpr std::uint32_t idatType = 0x49444154; // "IDAT"

// Splits data after the signature into whole chunks; bytes that do not form one are tail.
bool splitChunks(const std::uint8_t* data, std::size_t size, std::vector<Chunk>& chunks,
                 Bytes& tail) {
    if (size < 8) {
        return false;
    }
    std::size_t at = 8;
    while (size - at >= 12) {
        const std::uint32_t length = readBigEndian(data + at);
        if (length > size - at - 12) {
            break;
        }
        chunks.push_back(
            {readBigEndian(data + at + 4), Bytes(data + at + 8, data + at + 8 + length)});
        at += 12 + length;
    }
    tail.assign(data + at, data + size);
    return !chunks.empty();
}

// Writes every chunk back with a correct checksum.
Bytes joinChunks(const std::uint8_t* signature, const std::vector<Chunk>& chunks,
                 const Bytes& tail) {
    Bytes out(signature, signature + 8);
    for (const Chunk& chunk : chunks) {
        appendBigEndian(out, static_cast<std::uint32_t>(chunk.data.size()));
        const std::size_t typeAt = out.size();
        appendBigEndian(out, chunk.type);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + chunk.data.size()));
        appendBigEndian(out, static_cast<std::uint32_t>(crc));
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

bool inflateAll(const Bytes& in, Bytes& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    out.resize(maxInflatedBytes);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

Bytes deflateAll(const Bytes& in) {
    uLongf length = compressBound(static_cast<uLong>(in.size()));
    Bytes out(length);
    if (compress2(out.data(), &length, in.data(), static_cast<uLong>(in.size()), 9) != Z_OK) {
        return {};
    }
    out.resize(length);
    return out;
}

// Edits the inflated image data (filter bytes and samples) and packs it again as one IDAT.
bool mutatePixels(std::vector<Chunk>& chunks) {
    Bytes packed;
    std::size_t first = chunks.size();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type == idatType) {
            first = std::min(first, i);
            packed.insert(packed.end(), chunks[i].data.begin(), chunks[i].data.end());
        }
    }
    Bytes pixels;
    if (first == chunks.size() || !inflateAll(packed, pixels) || pixels.empty()) {
        return false;
    }
    const std::size_t size = pixels.size();
    pixels.resize(size * 2);
    pixels.resize(LLVMFuzzerMutate(pixels.data(), size, pixels.size()));
    std::vector<Chunk> rebuilt;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i == first) {
            rebuilt.push_back({idatType, deflateAll(pixels)});
        } else if (chunks[i].type != idatType) {
            rebuilt.push_back(std::move(chunks[i]));
        }
    }
    chunks = std::move(rebuilt);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sf::Image image;
    std::string problem;
    PictureNames names;
    if (!decodePng(data, size, image, problem, &names)) {
        return 0;
    }
    // Whatever the text chunks hold, a name is short and shows as it is or escaped.
    for (const std::string* name : {&names.title, &names.author, &names.description}) {
        if (name->size() > maxPictureNameBytes) {
            __builtin_trap();
        }
    }
    // Every input starts from the state a fresh start-up has, so that no run depends on
    // the ones before it: scripted devices, no window, drawing into nothing.
    startFresh(ScriptedStart, &image);
    // Far enough back that the first Escape of a run may pause.
    lastPauseToggleMs = -pauseGuardMs - 1;
    if (worthPlaying(image)) {
        play(data[size - 1]);
    }
    return 0;
}

// A quarter of the tries are libFuzzer's own byte edits, which mostly meet the reader's
// checksum tests; a quarter are the same with every chunk's checksum made right again; half
// edit the inflated pixels, which reach the scan with new tiles and new filter bytes.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    const unsigned way = random() % 4;
    std::vector<Chunk> chunks;
    Bytes tail;
    const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
    if (way >= 2 && png && splitChunks(data, size, chunks, tail) && mutatePixels(chunks)) {
        // Now and then a new last byte, which picks the keys.
        if (random() % 8 == 0) {
            tail.push_back(static_cast<std::uint8_t>(random()));
        }
        const Bytes out = joinChunks(data, chunks, tail);
        if (out.size() <= maxSize) {
            std::memcpy(data, out.data(), out.size());
            return out.size();
        }
    }
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (way == 1 && splitChunks(data, size, chunks, tail)) {
        const Bytes out = joinChunks(data, chunks, tail);
        if (out.size() <= maxSize) {
            std::memcpy(data, out.data(), out.size());
            return out.size();
        }
    }
    return size;
}
