// The program's entry: start up, run the loop until the window is closed, exit 0.
// Everything else lives in the game library.
#include "app/shell.h"
#include "app/window.h"

int main() {
    // The window first: it appears at once, and pictures and font need its context.
    if (!openWindow()) {
        return 1;
    }
    startUp();
    runMainLoop();
    return 0;
}
