// The input door: one switch from each kind of input to the rule that takes it, with the
// recorder's tape beside it.
#include "app/input/door.h"

#include "app/input/key_rules.h"
#include "app/input/mouse.h"
#include "common/state.h"
#include "ui/edit/editor.h"
#include "ui/replay_controls.h"
#include "ui/screens.h"

std::atomic<RunMode> runMode{NoRun};
std::vector<Input> inputTape;

static void keep(const Input& input) {
    if (runMode == RecordingRun) {
        inputTape.push_back(input);
    }
}

static void click(int x, int y) {
    Input acted;
    acted.kind = Input::Click;
    acted.x = x;
    acted.y = y;
    keep(acted);
}

// On the mouse thread: the pointer record and the click line, and the click left for the
// main loop. A pointer outside the window is over no button, so its click would never act.
static void takeMousePoll(const Input& poll) {
    // Clicks on other windows never reach the game.
    if (!poll.focused) {
        return;
    }
    // Buttons before position: the print and the click see the previous poll's pointer.
    if (takeMouseButtons(poll) && !mouseState.outside) {
        holdClick(mouseState.x, mouseState.y);
    }
    takeMousePosition(poll);
}

void serveHeldClick() {
    Input held;
    held.kind = Input::HeldClick;
    if (takeHeldClick(held.x, held.y)) {
        enterInput(held);
    }
}

// The editor's window hears the editor's rules, or during a test-play the game's, with the
// window's mouse events standing in for the mouse thread's polls; Tab ends the test-play.
static bool editorTakes(const Input& input) {
    if (job != Job::Edit) {
        return false;
    }
    if (!testPlaying) {
        switch (input.kind) {
        case Input::KeyPress:
            editKeyPressed(input.key, input.control, input.shift);
            return true;
        case Input::KeyRelease:
            editKeyReleased(input.key);
            return true;
        case Input::Focus:
            if (!input.focused) {
                editFocusLost();
            }
            return true;
        case Input::ButtonPress:
            editButtonPressed(input.button, input.x, input.y, input.shift);
            return true;
        case Input::ButtonRelease:
            editButtonReleased(input.button, input.x, input.y);
            return true;
        case Input::PointerMove:
            editPointerMoved(input.x, input.y);
            return true;
        case Input::PointerLeft:
            editPointerLeft();
            return true;
        case Input::Wheel:
            editWheel(input.notches);
            return true;
        default:
            return false;
        }
    }
    if (input.kind == Input::KeyPress && input.key == sf::Keyboard::Tab) {
        editRequest = StopPlay;
        return true;
    }
    // The pointer moves for the pause screen's button, and for the editor it returns to.
    if (input.kind == Input::PointerMove) {
        setPointer(input.x, input.y, false);
        editPointerMoved(input.x, input.y);
        return true;
    }
    if (input.kind == Input::PointerLeft) {
        setPointer(input.x, input.y, true);
        editPointerLeft();
        return true;
    }
    if (input.kind == Input::ButtonPress && input.button == sf::Mouse::Left) {
        setPointer(input.x, input.y, false);
        handleMouseClick(input.x, input.y);
        return true;
    }
    return false;
}

void enterInput(const Input& input) {
    // The mouse thread's own way in: it reads nothing the main thread writes.
    if (input.kind == Input::MousePoll) {
        if (runMode != PlayingRun) {
            takeMousePoll(input);
        }
        return;
    }
    if (editorTakes(input)) {
        return;
    }
    switch (input.kind) {
    case Input::KeyPress:
        keep(input);
        handleKeyPressed(input.key, input.held);
        break;
    case Input::KeyRelease:
        keep(input);
        handleKeyReleased(input.key, input.held);
        break;
    case Input::Clock:
        keep(input);
        break;
    case Input::Focus:
        if (!input.focused) {
            // Only a blur that changes something is a run's business.
            if (focusLossMatters()) {
                keep(input);
            }
            loseFocus();
        }
        break;
    case Input::PadLost:
        keep(input);
        pauseForLostPad();
        break;
    case Input::Pointer:
        setPointer(input.x, input.y, input.outside);
        break;
    case Input::Click:
        setPointer(input.x, input.y, false);
        if (handleMouseClick(input.x, input.y)) {
            click(input.x, input.y);
        }
        break;
    case Input::HeldClick:
        // A click held from before a run began is none of the run's.
        if (runMode != PlayingRun && handleMouseClick(input.x, input.y)) {
            click(input.x, input.y);
        }
        break;
    case Input::LeftPress:
        latchLeftPress();
        break;
    case Input::MousePoll:
        // Taken before the editor's rules, above.
        break;
    case Input::ButtonPress:
        if (runMode == PlayingRun) {
            replayButtonPressed(input.button, input.x, input.y);
        }
        break;
    case Input::ButtonRelease:
        if (runMode == PlayingRun) {
            replayButtonReleased(input.button);
        }
        break;
    case Input::PointerMove:
        if (runMode == PlayingRun) {
            replayPointerMoved(input.x, input.y);
        }
        break;
    case Input::ViewerKey:
        if (runMode == PlayingRun) {
            replayKeyPressed(input.key);
        }
        break;
    case Input::PointerLeft:
    case Input::Wheel:
        // Only the editor's window hears these.
        break;
    }
}
