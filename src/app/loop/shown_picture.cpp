// The window's picture at rest. "The same" is the same descriptions through the drawing
// seam: each is a picture by key, a rectangle or a line of text with its place and colour,
// made from the play state and the screens, so equal lists draw equal pixels in an unchanged
// window; nothing is read back from the window.
#include "app/loop/shown_picture.h"

#include "app/platform/window.h"
#include "common/render.h"
#include "ui/frame.h"

#include <algorithm>
#include <vector>

// The pass's picture as described, and the one the window was last given.
static std::vector<DrawItem> described;
static std::vector<DrawItem> shownItems;

static void describeInto(const DrawItem& item) {
    described.push_back(item);
}

bool drawChangedPicture() {
    described.clear();
    void (*const target)(const DrawItem&) = drawer;
    drawer = describeInto;
    drawFrame();
    drawer = target;
    if (!windowPictureLost && std::equal(described.begin(), described.end(), shownItems.begin(),
                                         shownItems.end(), sameDrawItem)) {
        return false;
    }
    // The whole picture, as every pass drew it before: the window is never cleared, and the
    // buffer drawn into may hold an older picture than the one on show.
    for (const DrawItem& item : described) {
        draw(item);
    }
    shownItems.swap(described);
    windowPictureLost = false;
    return true;
}
