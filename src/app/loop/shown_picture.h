// The window's picture at rest: a pass's picture is described first and drawn only when it
// differs from the one the window shows, so a paused game, a win screen or an editor where
// nothing moves costs no drawing and no display.
#pragma once

// Describes the window's picture (drawFrame) and, when it is not the one last drawn or the
// window has lost that one (windowPictureLost), hands it to the drawer in place. Returns
// whether it drew, and so whether the window is to be displayed.
bool drawChangedPicture();
