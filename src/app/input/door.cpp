// The input door: one switch from each kind of input to the rule that takes it, with the
// recorder's tape beside it.
#include "app/input/door.h"

#include "app/input/key_rules.h"
#include "app/input/mouse.h"
#include "common/state.h"
#include "ui/screens.h"

#include <mutex>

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

// The mouse thread's click action, under the game lock so a return to the menu lands
// between two ticks as one unit.
static void runClickAction() {
    std::lock_guard<std::mutex> hold(gameMutex);
    if (handleMouseClick()) {
        click(mouseState.x, mouseState.y);
    }
}

static void takeMousePoll(const Input& poll) {
    // Clicks on other windows never reach the game.
    if (!poll.focused) {
        return;
    }
    // Buttons before position: the print and the click see the previous poll's pointer.
    if (takeMouseButtons(poll)) {
        runClickAction();
    }
    takeMousePosition(poll);
}

void enterInput(const Input& input) {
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
        if (handleMouseClick()) {
            click(input.x, input.y);
        }
        break;
    case Input::LeftPress:
        latchLeftPress();
        break;
    case Input::MousePoll:
        if (runMode != PlayingRun) {
            takeMousePoll(input);
        }
        break;
    }
}
