// Definitions of the shared state. The window is made by the program's start-up, not
// here, so that nothing opens the display before main decides that a window is shown.
#include "common/state.h"

#include <iostream>

Job job = Job::Play;
std::unique_ptr<sf::RenderWindow> window;
int shownHeight = windowHeight;
std::string assetsFolder = "assets";
std::string kelvaneFolder;
sf::Font uiFont;

std::string assetPath(const std::string& name) {
    return assetsFolder + "/" + name;
}
sf::Clock gameClock;

std::atomic<bool> quitRequested{false};
std::mutex windowMutex;
std::mutex recordingMutex;

MouseState mouseState;

void MouseState::printPosition() const {
    std::cout << "Mouse: " << x << '\t' << y << '\n' << std::flush;
}
