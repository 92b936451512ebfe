// The blueprint being edited, in one RGBA buffer, and its history of steps: a step keeps only
// the pixels it changed (their place, old and new value) and the columns it inserted or
// deleted, so undoing a stroke on a two-million-column level touches the stroke, not the level.
#include "world/blueprint_edit.h"

#include "world/level.h"
#include "world/live_check.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

RgbaPixels editPicture;
std::size_t editHistoryLimit = 256u * 1024 * 1024;
bool editHistoryTrimmed = false;
PictureNames editNames;
std::uint64_t editChanges = 0;

namespace {

// One pixel a step changed, by its place in the buffer at the time of the change: steps are
// undone and redone in order, so the picture has the same width again whenever it is used.
struct PixelChange {
    std::uint32_t index;
    std::uint32_t before;
    std::uint32_t after;
};

// A column a step inserted (white) or deleted (its pixels kept, top to bottom).
struct ColumnChange {
    std::size_t atChange = 0; // how many of the step's pixel changes came before it
    bool inserted = false;
    int column = 0;
    std::vector<unsigned char> pixels;
};

struct EditStep {
    std::vector<PixelChange> changes;
    std::vector<ColumnChange> columns;
};

constexpr std::uint32_t opaqueWhite = 0xffffffffu;

// Bytes the buffer holds; an inserted column fits without a new buffer while they last.
std::size_t capacityBytes = 0;
// Every step kept, oldest first; the first `stepsDone` are done, the rest can be redone.
std::deque<EditStep> history;
std::size_t stepsDone = 0;
std::size_t historyBytes = 0;
// The step being gathered, and how deep the begin/end pairs around it are.
EditStep openStep;
int openDepth = 0;
// stepsDone when the picture was last opened or saved; -1 once no undo or redo reaches it.
long savedAt = 0;
// The buffer places of start pixels in the level's rows: moving the start clears them
// without a scan of the level.
std::vector<std::uint32_t> startPlaces;

// The picture is lent to a thread that copies it; the flag is read without the lock first,
// as every pixel write asks.
std::atomic<bool> pictureLent{false};
std::mutex lendingMutex;
std::condition_variable pictureReturned;

// Called first by everything that changes the picture (each of them counts editChanges).
void waitForPictureReturned() {
    if (!pictureLent) {
        return;
    }
    std::unique_lock<std::mutex> hold(lendingMutex);
    pictureReturned.wait(hold, [] { return !pictureLent; });
}

unsigned char* pixelBytes(std::uint32_t index) {
    return editPicture.bytes.get() + std::size_t{index} * 4;
}

std::uint32_t pixelValue(std::uint32_t index) {
    std::uint32_t value;
    std::memcpy(&value, pixelBytes(index), 4);
    return value;
}

sf::Color colorOfValue(std::uint32_t value) {
    unsigned char b[4];
    std::memcpy(b, &value, 4);
    return sf::Color(b[0], b[1], b[2], b[3]);
}

std::uint32_t valueOfColor(sf::Color color) {
    const unsigned char b[4] = {color.r, color.g, color.b, color.a};
    std::uint32_t value;
    std::memcpy(&value, b, 4);
    return value;
}

int levelRowsShown() {
    return std::min(static_cast<int>(editPicture.height), levelRows);
}

// Only the level's rows are painted, and only those the picture has: a picture shorter than
// the level is the maker's to grow in a paint program (the check calls it too few rows), and
// the rows it lacks play as empty whatever the editor would show there.
bool inLevel(TilePlace place) {
    return place.column >= 0 && place.column < static_cast<int>(editPicture.width) &&
           place.row >= 0 && place.row < levelRowsShown();
}

std::uint32_t indexOf(TilePlace place) {
    return static_cast<std::uint32_t>(place.row) * editPicture.width +
           static_cast<std::uint32_t>(place.column);
}

bool countsAsStart(std::uint32_t index, std::uint32_t value) {
    return index / editPicture.width < static_cast<unsigned>(levelRows) &&
           blueprintTileOf(colorOfValue(value)) == BlueprintStart;
}

// Every pixel write goes through here, so neither the start places nor the live findings ever
// go stale.
void writePixel(std::uint32_t index, std::uint32_t value) {
    waitForPictureReturned();
    ++editChanges;
    const std::uint32_t before = pixelValue(index);
    const bool wasStart = countsAsStart(index, before);
    const bool isStart = countsAsStart(index, value);
    std::memcpy(pixelBytes(index), &value, 4);
    liveCheckPixel(static_cast<int>(index % editPicture.width),
                   static_cast<int>(index / editPicture.width), colorOfValue(before),
                   colorOfValue(value));
    if (wasStart && !isStart) {
        const auto place = std::find(startPlaces.begin(), startPlaces.end(), index);
        if (place != startPlaces.end()) {
            startPlaces.erase(place);
        }
    } else if (isStart && !wasStart) {
        startPlaces.push_back(index);
    }
}

void changePixel(std::uint32_t index, std::uint32_t value) {
    const std::uint32_t before = pixelValue(index);
    if (before != value) {
        openStep.changes.push_back({index, before, value});
        writePixel(index, value);
    }
}

void findStarts() {
    startPlaces.clear();
    const std::uint32_t end = static_cast<std::uint32_t>(levelRowsShown()) * editPicture.width;
    for (std::uint32_t index = 0; index < end; ++index) {
        if (countsAsStart(index, pixelValue(index))) {
            startPlaces.push_back(index);
        }
    }
}

// The start places after the column at `column` was inserted (shift 1) or deleted (shift -1);
// `oldWidth` is the width before.
void moveStartPlaces(int column, int shift, unsigned oldWidth) {
    const unsigned newWidth = editPicture.width;
    std::vector<std::uint32_t> moved;
    for (std::uint32_t index : startPlaces) {
        const unsigned row = index / oldWidth;
        unsigned c = index % oldWidth;
        if (shift < 0 && c == static_cast<unsigned>(column)) {
            continue;
        }
        if (c >= static_cast<unsigned>(column)) {
            c = shift > 0 ? c + 1 : c - 1;
        }
        moved.push_back(row * newWidth + c);
    }
    startPlaces = std::move(moved);
}

// Moves each row's pixels apart to leave a gap of one pixel at `column`, from the last row up
// so that nothing is overwritten before it has moved; from and to may be the same buffer.
void spreadRows(const unsigned char* from, unsigned char* to, unsigned width, unsigned height,
                unsigned column) {
    for (unsigned r = height; r-- > 0;) {
        const std::size_t oldRow = std::size_t{r} * width * 4;
        const std::size_t newRow = std::size_t{r} * (width + 1) * 4;
        std::memmove(to + newRow + (column + 1) * 4, from + oldRow + column * 4,
                     std::size_t{width - column} * 4);
        std::memmove(to + newRow, from + oldRow, std::size_t{column} * 4);
    }
}

// Inserts a column at `column`, its pixels top to bottom (null: opaque white).
void putColumn(int column, const unsigned char* pixels) {
    waitForPictureReturned();
    ++editChanges;
    const unsigned width = editPicture.width;
    const unsigned height = editPicture.height;
    const std::size_t needed = std::size_t{width + 1} * height * 4;
    if (needed > capacityBytes) {
        // Room for more, within the widest picture: a maker who inserts one column often
        // inserts several.
        const unsigned spareColumns = std::min(width / 16 + 64, maxPictureWidth - (width + 1));
        const std::size_t spare = std::size_t{spareColumns} * height * 4;
        std::unique_ptr<unsigned char[]> grown(new unsigned char[needed + spare]);
        spreadRows(editPicture.bytes.get(), grown.get(), width, height, column);
        editPicture.bytes = std::move(grown);
        capacityBytes = needed + spare;
    } else {
        spreadRows(editPicture.bytes.get(), editPicture.bytes.get(), width, height, column);
    }
    editPicture.width = width + 1;
    for (unsigned r = 0; r < height; ++r) {
        unsigned char* at = editPicture.bytes.get() + (std::size_t{r} * (width + 1) + column) * 4;
        if (pixels != nullptr) {
            std::memcpy(at, pixels + std::size_t{r} * 4, 4);
        } else {
            std::memset(at, 0xff, 4);
        }
    }
    moveStartPlaces(column, 1, width);
    liveCheckColumnInserted(column, editView());
    if (pixels != nullptr) {
        for (int r = 0; r < levelRowsShown(); ++r) {
            const std::uint32_t index = indexOf({column, r});
            const std::uint32_t value = pixelValue(index);
            if (countsAsStart(index, value)) {
                startPlaces.push_back(index);
            }
            liveCheckPixel(column, r, colorOfValue(opaqueWhite), colorOfValue(value));
        }
    }
}

// Deletes the column at `column`, its pixels kept in `pixels` when given; from the first row
// down, each row moves left over the gap.
void takeColumn(unsigned column, std::vector<unsigned char>* pixels) {
    waitForPictureReturned();
    ++editChanges;
    const unsigned width = editPicture.width;
    const unsigned height = editPicture.height;
    unsigned char* bytes = editPicture.bytes.get();
    // The live findings lose the column's pixels as if they were erased, then the column.
    for (int r = 0; r < levelRowsShown(); ++r) {
        const std::uint32_t index = indexOf({static_cast<int>(column), r});
        liveCheckPixel(static_cast<int>(column), r, colorOfValue(pixelValue(index)),
                       colorOfValue(opaqueWhite));
    }
    if (pixels != nullptr) {
        pixels->resize(std::size_t{height} * 4);
        for (unsigned r = 0; r < height; ++r) {
            std::memcpy(pixels->data() + std::size_t{r} * 4,
                        bytes + (std::size_t{r} * width + column) * 4, 4);
        }
    }
    for (unsigned r = 0; r < height; ++r) {
        const std::size_t oldRow = std::size_t{r} * width * 4;
        const std::size_t newRow = std::size_t{r} * (width - 1) * 4;
        std::memmove(bytes + newRow, bytes + oldRow, std::size_t{column} * 4);
        std::memmove(bytes + newRow + column * 4, bytes + oldRow + (column + 1) * 4,
                     std::size_t{width - column - 1} * 4);
    }
    editPicture.width = width - 1;
    moveStartPlaces(static_cast<int>(column), -1, width);
    liveCheckColumnDeleted(static_cast<int>(column), editView());
}

std::size_t bytesOf(const EditStep& step) {
    std::size_t bytes = sizeof(EditStep) + step.changes.capacity() * sizeof(PixelChange);
    for (const ColumnChange& column : step.columns) {
        bytes += sizeof(ColumnChange) + column.pixels.capacity();
    }
    return bytes;
}

void forgetHistory() {
    history.clear();
    stepsDone = 0;
    historyBytes = 0;
    openStep = EditStep();
    openDepth = 0;
    savedAt = 0;
    editHistoryTrimmed = false;
}

// Drops the oldest steps until the history fits its limit.
void trimHistory() {
    while (historyBytes > editHistoryLimit && !history.empty()) {
        historyBytes -= bytesOf(history.front());
        history.pop_front();
        stepsDone = stepsDone > 0 ? stepsDone - 1 : 0;
        savedAt = savedAt > 0 ? savedAt - 1 : -1;
        editHistoryTrimmed = true;
    }
}

void applyColumn(const ColumnChange& column, bool forward) {
    if (column.inserted == forward) {
        putColumn(column.column, column.pixels.empty() ? nullptr : column.pixels.data());
    } else {
        takeColumn(static_cast<unsigned>(column.column), nullptr);
    }
}

void undoStep(const EditStep& step) {
    std::size_t i = step.changes.size();
    for (auto column = step.columns.rbegin(); column != step.columns.rend(); ++column) {
        for (; i > column->atChange; --i) {
            writePixel(step.changes[i - 1].index, step.changes[i - 1].before);
        }
        applyColumn(*column, false);
    }
    for (; i > 0; --i) {
        writePixel(step.changes[i - 1].index, step.changes[i - 1].before);
    }
}

void redoStep(const EditStep& step) {
    std::size_t i = 0;
    for (const ColumnChange& column : step.columns) {
        for (; i < column.atChange; ++i) {
            writePixel(step.changes[i].index, step.changes[i].after);
        }
        applyColumn(column, true);
    }
    for (; i < step.changes.size(); ++i) {
        writePixel(step.changes[i].index, step.changes[i].after);
    }
}

// Steps through a range from `from` to `to` (either way round), clipped to [low, high].
template <typename Visit> void walkClipped(int from, int to, int low, int high, Visit visit) {
    const int step = from <= to ? 1 : -1;
    const int first = step > 0 ? std::max(from, low) : std::min(from, high);
    const int last = step > 0 ? std::min(to, high) : std::max(to, low);
    for (int i = first; step > 0 ? i <= last : i >= last; i += step) {
        visit(i);
    }
}

} // namespace

void openEditPicture(RgbaPixels pixels) {
    waitForPictureReturned();
    ++editChanges;
    editPicture = std::move(pixels);
    capacityBytes = std::size_t{editPicture.width} * editPicture.height * 4;
    forgetHistory();
    findStarts();
    startLiveCheck(editView());
}

void openEditPicture(const sf::Image& image) {
    openEditPicture(copyOf(viewOf(image)));
}

RgbaView editView() {
    return viewOf(editPicture);
}

sf::Image editImage() {
    sf::Image image;
    if (editPicture.width > 0 && editPicture.height > 0) {
        image.create(editPicture.width, editPicture.height, editPicture.bytes.get());
    }
    return image;
}

RgbaView lendEditPicture() {
    waitForPictureReturned();
    pictureLent = true;
    return editView();
}

void returnEditPicture() {
    {
        std::lock_guard<std::mutex> hold(lendingMutex);
        pictureLent = false;
    }
    pictureReturned.notify_all();
}

sf::Color editPixelAt(int column, int row) {
    if (column < 0 || row < 0 || column >= static_cast<int>(editPicture.width) ||
        row >= static_cast<int>(editPicture.height)) {
        return sf::Color::Transparent;
    }
    return colorOfValue(pixelValue(indexOf({column, row})));
}

BlueprintTile pickTile(TilePlace place) {
    return inLevel(place) ? blueprintTileOf(editPixelAt(place.column, place.row)) : BlueprintEmpty;
}

void beginEditStep() {
    ++openDepth;
}

void endEditStep() {
    if (openDepth == 0 || --openDepth > 0) {
        return;
    }
    EditStep step = std::move(openStep);
    openStep = EditStep();
    // A step that changed nothing is no step: undo never seems to do nothing.
    if (step.changes.empty() && step.columns.empty()) {
        return;
    }
    step.changes.shrink_to_fit();
    // A new step takes the place of whatever could be redone.
    while (history.size() > stepsDone) {
        historyBytes -= bytesOf(history.back());
        history.pop_back();
    }
    if (savedAt > static_cast<long>(stepsDone)) {
        savedAt = -1;
    }
    historyBytes += bytesOf(step);
    history.push_back(std::move(step));
    ++stepsDone;
    trimHistory();
}

void paintTile(TilePlace place, BlueprintTile tile) {
    if (!inLevel(place)) {
        return;
    }
    beginEditStep();
    const std::uint32_t index = indexOf(place);
    if (tile == BlueprintStart) {
        const std::vector<std::uint32_t> oldStarts = startPlaces;
        for (std::uint32_t old : oldStarts) {
            if (old != index) {
                changePixel(old, opaqueWhite);
            }
        }
    }
    changePixel(index, valueOfColor(colorOfTile(tile)));
    endEditStep();
}

void paintLine(TilePlace from, TilePlace to, BlueprintTile tile) {
    // A level has one start: a line of them is its last tile.
    if (tile == BlueprintStart) {
        paintTile(to, tile);
        return;
    }
    beginEditStep();
    // Bresenham's line: every tile it passes, each touching the one before, so a fast stroke
    // leaves no gaps. Wide integers, as a line may run the level's whole length.
    long long x = from.column, y = from.row;
    const long long dx = std::llabs(to.column - x), dy = -std::llabs(to.row - y);
    const int sx = x < to.column ? 1 : -1, sy = y < to.row ? 1 : -1;
    long long error = dx + dy;
    while (true) {
        paintTile({static_cast<int>(x), static_cast<int>(y)}, tile);
        if (x == to.column && y == to.row) {
            break;
        }
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    endEditStep();
}

void paintRectangle(TilePlace from, TilePlace to, BlueprintTile tile) {
    if (tile == BlueprintStart) {
        paintTile(to, tile);
        return;
    }
    beginEditStep();
    const int lastColumn = static_cast<int>(editPicture.width) - 1;
    walkClipped(from.row, to.row, 0, levelRowsShown() - 1, [&](int row) {
        walkClipped(from.column, to.column, 0, lastColumn, [&](int column) {
            paintTile({column, row}, tile);
        });
    });
    endEditStep();
}

bool insertColumn(int column) {
    const std::uint64_t width = editPicture.width;
    if (column < 0 || column > static_cast<int>(width) || editPicture.height == 0 ||
        width + 1 > maxPictureWidth || (width + 1) * editPicture.height > maxPicturePixels) {
        return false;
    }
    beginEditStep();
    putColumn(column, nullptr);
    ColumnChange change;
    change.atChange = openStep.changes.size();
    change.inserted = true;
    change.column = column;
    openStep.columns.push_back(std::move(change));
    endEditStep();
    return true;
}

bool deleteColumn(int column) {
    if (column < 0 || column >= static_cast<int>(editPicture.width) || editPicture.width <= 1) {
        return false;
    }
    beginEditStep();
    ColumnChange change;
    change.atChange = openStep.changes.size();
    change.column = column;
    takeColumn(static_cast<unsigned>(column), &change.pixels);
    openStep.columns.push_back(std::move(change));
    endEditStep();
    return true;
}

bool undoEdit() {
    if (openDepth > 0 || stepsDone == 0) {
        return false;
    }
    --stepsDone;
    undoStep(history[stepsDone]);
    return true;
}

bool redoEdit() {
    if (openDepth > 0 || stepsDone == history.size()) {
        return false;
    }
    redoStep(history[stepsDone]);
    ++stepsDone;
    return true;
}

std::size_t undoSteps() {
    return stepsDone;
}

std::size_t redoSteps() {
    return history.size() - stepsDone;
}

std::size_t editHistoryBytes() {
    return historyBytes;
}

void markEditSaved() {
    savedAt = static_cast<long>(stepsDone);
}

void markEditUnsaved() {
    savedAt = -1;
}

bool editUnsaved() {
    return savedAt != static_cast<long>(stepsDone);
}
