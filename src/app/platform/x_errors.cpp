// Xlib's error handlers while the game plays. Xlib's own answer to a lost display or to an
// error it was not told to expect is exit(), whose destructors abort on the still-running
// mouse thread and leave a recording with no end line; these end the game at once instead.
#include "app/platform/x_errors.h"

#include "app/platform/window.h"
#include "app/runs/recorder.h"
#include "common/state.h"

#include <X11/Xlib.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <unistd.h>

// Set by the first thread that ends the game. Xlib reports on the thread whose call
// failed, and the main thread and the mouse thread talk to the display through one
// connection, so both can be told the same news.
static std::atomic<bool> ending{false};

void (*beforeDisplayLossExit)() = nullptr;

// Finishes the recording, says why the game ends and ends it, running no destructor.
[[noreturn]] static void endGame(const std::string& why) {
    if (ending.exchange(true)) {
        // The other thread is ending the game; returning would let Xlib exit() after all.
        for (;;) {
            pause();
        }
    }
    // Taken for good: a tick's line being written is finished first, and no other starts.
    // The main thread never holds it across an X call, so it cannot be waiting on us.
    recordingMutex.lock();
    finishRecording();
    std::cout.flush();
    std::cerr << "kelvane: " << why << "\n" << std::flush;
    if (beforeDisplayLossExit != nullptr) {
        beforeDisplayLossExit();
        std::cerr << std::flush;
    }
    _exit(1);
}

static std::string hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// A protocol error. BadWindow or BadDrawable on the game's window means the window is
// gone: another program destroyed it (or killed it with its client), and the game's next
// use of it fails, drawing (MIT-SHM's PutImage) or the mouse thread's pointer query alike.
// Every other error reaching here is one SFML did not expect (it installs its own handler
// around the calls it expects to fail): Xlib's default would describe it and exit(1), and
// so do we, in one line and without the abort.
static int onProtocolError(Display* display, XErrorEvent* error) {
    const unsigned long ours = shownWindowId;
    const bool windowGone = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                            ours != 0 && error->resourceid == ours;
    if (windowGone) {
        endGame("the game's window was destroyed by another program");
    }
    // Text from Xlib's error database, with no request to the server.
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    endGame("X error " + std::string(text) + " in request " + std::to_string(error->request_code) +
            "." + std::to_string(error->minor_code) + " on resource " + hex(error->resourceid));
}

// The connection is gone: the X server quit, or another program closed the game's
// connection (xkill). Xlib exits if this returns, so it never does.
static int onConnectionLost(Display* display) {
    const char* name = DisplayString(display);
    endGame("lost the connection to the display " + std::string(name ? name : "") +
            " (the X server quit or closed the game's connection)");
}

void endGameWhenDisplayGoes() {
    XSetErrorHandler(onProtocolError);
    XSetIOErrorHandler(onConnectionLost);
    // A request written to a server that has gone would otherwise end the game by SIGPIPE
    // before Xlib could tell the handler: ignored, the write fails and the handler runs.
    std::signal(SIGPIPE, SIG_IGN);
}
