// Gamepad input. Button numbers differ between pad makers under Linux's joystick driver,
// so the face and Start buttons are looked up by the pad's vendor; directions come from
// the left stick and the D-pad alike.
#include "app/input/gamepad.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/input/key_rules.h"

#include <set>

int activePad = noPad;

// Buttons of the active pad held down, as its events reported them.
static std::set<unsigned> padButtonsHeld;
// The directions pushed at the last look, to tell a new push from a held one.
static bool leftPushed = false;
static bool rightPushed = false;
static bool downPushed = false;

// Where the buttons the game uses sit on one family of pads.
struct PadLayout {
    unsigned south; // jump
    unsigned west;  // pick up and put down; start play
    unsigned start; // pause and resume
    unsigned back;  // restart the level
};

// Sony's pads number their buttons cross, circle, triangle, square, ...; Microsoft's and
// most others A, B, X, Y, LB, RB, Back, Start.
static PadLayout layoutOf(unsigned pad) {
    constexpr unsigned sony = 0x054C;
    if (padVendor(pad) == sony) {
        return {0, 3, 9, 8};
    }
    return {0, 2, 7, 6};
}

static bool pushedLeft() {
    return padAxis(activePad, sf::Joystick::X) < -padDeadZone ||
           padAxis(activePad, sf::Joystick::PovX) < -padDeadZone;
}
static bool pushedRight() {
    return padAxis(activePad, sf::Joystick::X) > padDeadZone ||
           padAxis(activePad, sf::Joystick::PovX) > padDeadZone;
}
// SFML gives the stick's y downward and the hat's upward.
static bool pushedDown() {
    return padAxis(activePad, sf::Joystick::Y) > padDeadZone ||
           padAxis(activePad, sf::Joystick::PovY) < -padDeadZone;
}

static bool buttonHeld(unsigned button) {
    return padButtonsHeld.count(button) > 0;
}

bool padKeyDown(sf::Keyboard::Key key) {
    if (activePad == noPad) {
        return false;
    }
    const PadLayout layout = layoutOf(activePad);
    switch (key) {
    case sf::Keyboard::A:
    case sf::Keyboard::Left:
        return leftPushed;
    case sf::Keyboard::D:
    case sf::Keyboard::Right:
        return rightPushed;
    case sf::Keyboard::S:
    case sf::Keyboard::Down:
        return downPushed;
    case sf::Keyboard::W:
    case sf::Keyboard::Up:
        return buttonHeld(layout.south);
    case sf::Keyboard::Space:
        return buttonHeld(layout.west);
    case sf::Keyboard::Escape:
        return buttonHeld(layout.start);
    case sf::Keyboard::R:
        return buttonHeld(layout.back);
    default:
        return false;
    }
}

std::vector<sf::Keyboard::Key> keysHeldNow() {
    std::vector<sf::Keyboard::Key> down;
    for (sf::Keyboard::Key key : ruleKeys) {
        if (keyDown(key) || padKeyDown(key)) {
            down.push_back(key);
        }
    }
    return down;
}

void enterKeyEvent(Input::Kind kind, sf::Keyboard::Key key, bool control, bool shift) {
    Input input;
    input.kind = kind;
    input.key = key;
    input.control = control;
    input.shift = shift;
    input.held = keysHeldNow();
    enterInput(input);
}

// The key a pad button stands for, or Unknown for a button the game does not use.
static sf::Keyboard::Key keyOfButton(unsigned button) {
    const PadLayout layout = layoutOf(activePad);
    if (button == layout.south) {
        return sf::Keyboard::W;
    }
    if (button == layout.west) {
        return sf::Keyboard::Space;
    }
    if (button == layout.start) {
        return sf::Keyboard::Escape;
    }
    if (button == layout.back) {
        return sf::Keyboard::R;
    }
    return sf::Keyboard::Unknown;
}

// A new push counts once, as a key press does; letting go runs the release rules.
static void lookAtDirections() {
    const bool left = pushedLeft();
    const bool right = pushedRight();
    const bool down = pushedDown();
    const bool leftReleased = leftPushed && !left;
    const bool released = leftReleased || (rightPushed && !right);
    const bool newLeft = left && !leftPushed;
    const bool newRight = right && !rightPushed;
    const bool newDown = down && !downPushed;
    leftPushed = left;
    rightPushed = right;
    downPushed = down;
    if (released) {
        enterKeyEvent(Input::KeyRelease, leftReleased ? sf::Keyboard::A : sf::Keyboard::D);
    }
    if (newLeft) {
        enterKeyEvent(Input::KeyPress, sf::Keyboard::A);
    }
    if (newRight) {
        enterKeyEvent(Input::KeyPress, sf::Keyboard::D);
    }
    if (newDown) {
        enterKeyEvent(Input::KeyPress, sf::Keyboard::S);
    }
}

void resetPad() {
    activePad = noPad;
    padButtonsHeld.clear();
    leftPushed = rightPushed = downPushed = false;
}

void choosePad() {
    for (unsigned pad = 0; pad < sf::Joystick::Count; ++pad) {
        if (padConnected(pad)) {
            activePad = static_cast<int>(pad);
            return;
        }
    }
    activePad = noPad;
}

// Unplugged in play, the pad lets go of its directions and the game pauses, as when the
// window loses the focus.
static void losePad() {
    resetPad();
    enterKeyEvent(Input::KeyRelease, sf::Keyboard::Unknown);
    Input lost;
    lost.kind = Input::PadLost;
    enterInput(lost);
    choosePad();
}

void handlePadEvent(const sf::Event& event) {
    switch (event.type) {
    case sf::Event::JoystickConnected:
        if (activePad == noPad) {
            choosePad();
        }
        return;
    case sf::Event::JoystickDisconnected:
        if (static_cast<int>(event.joystickConnect.joystickId) == activePad) {
            losePad();
        }
        return;
    default:
        break;
    }
    if (activePad == noPad) {
        choosePad();
    }
    if (activePad == noPad) {
        return;
    }
    if (event.type == sf::Event::JoystickButtonPressed &&
        static_cast<int>(event.joystickButton.joystickId) == activePad) {
        padButtonsHeld.insert(event.joystickButton.button);
        const sf::Keyboard::Key key = keyOfButton(event.joystickButton.button);
        if (key != sf::Keyboard::Unknown) {
            enterKeyEvent(Input::KeyPress, key);
        }
    } else if (event.type == sf::Event::JoystickButtonReleased &&
               static_cast<int>(event.joystickButton.joystickId) == activePad) {
        padButtonsHeld.erase(event.joystickButton.button);
        enterKeyEvent(Input::KeyRelease, keyOfButton(event.joystickButton.button));
    } else if (event.type == sf::Event::JoystickMoved &&
               static_cast<int>(event.joystickMove.joystickId) == activePad) {
        lookAtDirections();
    }
}
