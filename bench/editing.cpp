// The edit row: a level of the widest picture the game reads, a floor along its bottom row,
// opened for editing; a stroke across its middle, undone and redone, and columns inserted
// there, each timed on the steady clock.
#include "editing.h"

#include "settings.h"

#include "resources/image_file.h"
#include "world/blueprint_edit.h"
#include "world/level.h"
#include "world/live_check.h"

#include <chrono>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

bool openWideLevel(unsigned columns, std::string& error) {
    RgbaPixels pixels;
    pixels.width = columns;
    pixels.height = levelRows;
    const std::size_t bytes = std::size_t{pixels.width} * pixels.height * 4;
    pixels.bytes.reset(new (std::nothrow) unsigned char[bytes]);
    if (!pixels.bytes) {
        error = "no memory for the widest level";
        return false;
    }
    std::memset(pixels.bytes.get(), 0xff, bytes);
    unsigned char* floor = pixels.bytes.get() + (bytes - std::size_t{pixels.width} * 4);
    for (unsigned c = 0; c < pixels.width; ++c) {
        floor[c * 4] = floor[c * 4 + 1] = floor[c * 4 + 2] = 0;
    }
    openEditPicture(std::move(pixels));
    return true;
}

namespace {

// A wandering drag through the middle of the level: segments of a few tiles each, up and
// down the rows, walls painted over the empty tiles and the floor alike.
void paintStroke(int middle) {
    beginEditStep();
    TilePlace at{middle, 10};
    for (int segment = 0; segment < editStrokeSegments; ++segment) {
        const TilePlace next{at.column + 3 + segment % 4, 2 + (segment * 7) % (levelRows - 2)};
        paintLine(at, next, BlueprintWall);
        at = next;
    }
    endEditStep();
}

} // namespace

bool timeEditing(EditCosts& costs, std::string& error) {
    std::vector<double> stroke, undo, redo, erase, insert, undoInsert, grow, findings, marks,
        openCheck;
    // Read, so the compiler keeps the calls whose cost is timed.
    volatile std::size_t seen = 0;
    const auto time = [](std::vector<double>& into, auto operation) {
        const auto start = std::chrono::steady_clock::now();
        operation();
        into.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    };
    for (int i = 0; i < repeats; ++i) {
        if (!openWideLevel(maxPictureWidth, error)) {
            return false;
        }
        costs.columns = static_cast<int>(editPicture.width);
        const int middle = costs.columns / 2;
        time(stroke, [&] { paintStroke(middle); });
        costs.historyKb = static_cast<double>(editHistoryBytes()) / 1024;
        time(findings, [&] { seen = seen + liveCheck().problems.size(); });
        time(marks, [&] { seen = seen + liveMarks(middle, middle + editViewColumns - 1).size(); });
        time(undo, [] { undoEdit(); });
        time(redo, [] { redoEdit(); });
        time(erase, [&] { deleteColumn(middle); });
        time(insert, [&] { insertColumn(middle); });
        time(undoInsert, [] { undoEdit(); });
        time(openCheck, [] { startLiveCheck(editView()); });
        // The delete stands, the insert was undone: one column fewer than the widest.
        if (editPicture.width != maxPictureWidth - 1) {
            error = "the columns were not inserted and deleted";
            return false;
        }
        if (!openWideLevel(maxPictureWidth - 1, error)) {
            return false;
        }
        time(grow, [&] { insertColumn(middle); });
    }
    const auto medianOf = [](std::vector<double>& values) {
        return median(values.data(), static_cast<int>(values.size()));
    };
    costs.strokeMs = medianOf(stroke);
    costs.undoMs = medianOf(undo);
    costs.redoMs = medianOf(redo);
    costs.deleteMs = medianOf(erase);
    costs.insertMs = medianOf(insert);
    costs.undoInsertMs = medianOf(undoInsert);
    costs.growInsertMs = medianOf(grow);
    costs.findingsMs = medianOf(findings);
    costs.marksMs = medianOf(marks);
    costs.openCheckMs = medianOf(openCheck);
    openEditPicture(RgbaPixels());
    return true;
}
