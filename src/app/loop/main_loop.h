// The main loop: each pass hands the window's events and its focus to the input door, looks
// at the level file, runs the ticks that are due and shows the window.
#pragma once

#include <SFML/Window/Event.hpp>

// One event of the window's queue: keys with the keys held now, the pad, a left press and
// F11 enter the input door; a close request ends the loop. While a run plays in the window
// only closing, F11 and a key that takes over reach the game.
void handleEvent(const sf::Event& event);
// The window's focus, looked at once a pass, through the door.
void checkFocus();
// Runs until the window is closed; stops the mouse thread before the window closes.
void runMainLoop();
