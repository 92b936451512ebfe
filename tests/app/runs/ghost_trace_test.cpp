// The ghost's trace in the open window: played in slices, its progress rising to the end,
// the poses the same as the whole trace's, and the one line the window shows meanwhile.
#include "app/runs/ghost_trace.h"
#include "support/harness.h"
#include "ui/ghost.h"
#include "world/level_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

const char* const shippedRun = "level editor/winning run.txt";

TEST(GhostTrace, InSlicesInTheWindowKeepsTheWholeTracesPoses) {
    resetWithoutWindow();
    std::ostringstream err;
    int status = 0;
    ASSERT_TRUE(traceGhost(shippedRun, blueprintPath, err, status)) << err.str();
    const std::vector<GhostPose> whole = ghostPoses;
    ASSERT_GT(whole.size(), 800u);

    resetHarness();
    ASSERT_TRUE(readGhostRun(shippedRun, err, status)) << err.str();
    EXPECT_TRUE(ghostTraceWanted());
    EXPECT_EQ(ghostTracePercent(), 0);
    beginGhostTrace(blueprintPath, err);
    // A slice of no time still plays a tick: the trace always moves on.
    std::vector<int> percents;
    while (!traceGhostSlice(0)) {
        percents.push_back(ghostTracePercent());
    }
    EXPECT_FALSE(ghostTraceWanted());
    EXPECT_EQ(ghostTracePercent(), 100);
    EXPECT_EQ(err.str(), "");
    ASSERT_GE(percents.size(), whole.size());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GT(percents.back(), 90);

    ASSERT_EQ(ghostPoses.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        ASSERT_EQ(ghostPoses[i].levelX, whole[i].levelX) << i;
        ASSERT_EQ(ghostPoses[i].y, whole[i].y) << i;
        ASSERT_EQ(ghostPoses[i].facingRight, whole[i].facingRight) << i;
        ASSERT_EQ(ghostPoses[i].carrying, whole[i].carrying) << i;
    }

    recordDrawing();
    drawGhostTraceLine(42);
    EXPECT_EQ(drawnTexts("Tracing the ghost's run: 42%").size(), 1u);
    stopGhostTrace();
    EXPECT_TRUE(ghostPoses.empty());
    resetHarness();
}

} // namespace
