// Recording a run: the input door keeps what passes it on its tape, and the recorder writes
// the tape as the tick's line once the tick has run, with the pointer as the polls left it.
#pragma once

#include <string>

// Opens the file a recording goes to, before any window; false with the reason in `error`.
bool openRunRecording(const std::string& path, std::string& error);
// Starts recording into it once the level is loaded: its name and checksum first.
void startRecording(const std::string& levelName);
// Writes the end line and closes the file (the window was closed).
void finishRecording();

// Before a recorded tick: the pointer, when it has moved since the last tick.
void recordPointer();
// After a recorded tick: the tape as the tick's line.
void recordTickLine();
