// The window's size on a small screen: a scale asked for shrinks to the largest whole
// scale whose window, with its frame, fits the screen's work area.
#include "app/platform/window.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int wanted;
    sf::Vector2i workArea;
    int fits;
};

TEST(WindowScale, ShrinksToTheLargestThatFitsTheWorkArea) {
    const FitCase cases[] = {
        {2, {1920, 1050}, 1}, // a 1080p desktop with a panel
        {1, {800, 600}, 1},   // scale 1 is never changed, even on a tiny screen
        {3, {800, 600}, 1},   // never below 1
        {3, {3840, 2130}, 3}, // 4K: 3600 x 1980 with its frame fits
        {8, {3840, 2130}, 3},
        {2, {2400 + frameAllowanceWidth, 1320 + frameAllowanceHeight}, 2}, // exactly fits
        {2, {2400 + frameAllowanceWidth - 1, 2000}, 1},                    // a pixel too narrow
        {2, {3000, 1320 + frameAllowanceHeight - 1}, 1},                   // a pixel too low
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fittingScale(c.wanted, c.workArea), c.fits)
            << "--scale " << c.wanted << " in " << c.workArea.x << " x " << c.workArea.y;
    }
}

} // namespace
