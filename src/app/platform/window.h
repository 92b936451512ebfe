// The game's window, opened by main first thing when the game is shown, the drawer that
// turns each drawing description into SFML draws into it, and when it loses its picture.
#pragma once

#include "common/render.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <atomic>
#include <string>

// Whether an X display can be reached at all (SFML aborts the process when it cannot).
bool displayAvailable();
// Creates the window, 1200 x shownHeight, titled windowTitle, and makes it the target of all
// drawing.
// Without a display it says so on standard error and returns false, opening nothing.
bool openWindow();
// Gives the window the picture at path as its icon; a picture that cannot be read
// leaves the system's default icon.
void setWindowIcon(const std::string& path);
// Centres the window on the screen, or puts it at the screen's left or top edge when the
// screen is smaller than the window.
void placeWindow();
// The window's title: "Kelvane", or the editor's file and its state.
extern std::string windowTitle;
// Gives the window (and the one F11 makes) this title.
void setWindowTitle(const std::string& title);
// The window fills the screen (F11, --fullscreen) instead of being a window.
extern bool fullscreen;
// How many times its 1200 x 660 the window is when not full screen (--scale N).
extern int windowScale;
// The X window the game draws into, set each time the window is made (F11 makes a new one);
// 0 before. Xlib's error handlers read it on any thread, so it is not read through the window.
extern std::atomic<unsigned long> shownWindowId;

// Room a window manager's title bar and borders take around a window, at most.
constexpr int frameAllowanceWidth = 16;
constexpr int frameAllowanceHeight = 64;
// The largest whole scale from 1 up to `wanted` at which the window and its frame fit in a
// work area of this size; never below 1.
int fittingScale(int wanted, sf::Vector2i workArea);
// The part of the screen windows may use: the window manager's _NET_WORKAREA for the
// current desktop, or the whole desktop where it publishes none.
sf::Vector2i screenWorkArea();

// Where the game's picture lies in a window of this size, as a fraction of it: as large as
// it fits whole, centred between black bars.
sf::FloatRect pictureArea(sf::Vector2u size);
// Switches between the window and full screen; the game goes on as it was.
void toggleFullscreen();
// The window no longer shows the last picture drawn into it (it was made again, resized,
// uncovered or given the focus, or the game started afresh): the next is drawn whatever it is.
extern bool windowPictureLost;
// Reads what the X server said of the window since the last look, on a connection of the
// game's own (SFML hears no exposure): a part of it uncovered, or the window mapped or
// resized, loses its picture. Where the display cannot be watched every look loses it.
void noteWindowExposures();
// The game's drawer: draws one description into the window exactly as described.
void drawIntoWindow(const DrawItem& item);
