// The program's entry: start up, run the loop until the window is closed, exit 0.
// Everything else lives in the game library.
#include "app/shell.h"

int main() {
    startUp();
    runMainLoop();
    return 0;
}
