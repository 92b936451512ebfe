// Recording a run: the input door keeps what passes it on its tape, and the recorder writes
// the tape as the tick's line once the tick has run, with the pointer as the polls left it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// A write of the recording failed: it was said at once, and the game ends with exit status 1.
extern bool recordingFailed;

// Why the run may not be recorded into `path` while `level` is played, or "": an existing
// file that does not read as a run, the level itself, or a folder that cannot be written.
std::string recordTargetProblem(const std::string& path, const std::string& level);
// Names on `err`, one line each, the files in these folders that a recording was written
// into by a game that ended before the recording did ("RUN.txt.recording-XXXXXX").
void reportUnfinishedRuns(const std::vector<std::string>& folders, std::ostream& err);
// Opens the file a recording goes to, before any window: a file beside `path` that takes its
// place when the recording ends. False with the reason in `error`.
bool openRunRecording(const std::string& path, std::string& error);
// Starts recording into it once the level is loaded: its name and checksum first.
void startRecording(const std::string& levelName);
// Writes the end line and renames the file into place (the window was closed, or the game
// is ending for any reason); a file into which nothing was recorded is removed. Only the
// first call does anything.
void finishRecording();

// Before a recorded tick: the pointer, when it has moved since the last tick.
void recordPointer();
// After a recorded tick: the tape as the tick's line.
void recordTickLine();
