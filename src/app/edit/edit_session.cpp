// The editor's session: one window, one loop shared with the game, and between ticks the
// editor's requests served here, above the rules that made them: a test-play is a fresh start
// of the game's own code on a copy of the picture, and its end hands the window back.
#include "app/edit/edit_session.h"

#include "app/input/devices.h"
#include "app/input/door.h"
#include "app/loop/start.h"
#include "app/platform/window.h"
#include "app/platform/x_errors.h"
#include "common/state.h"
#include "resources/image_file.h"
#include "ui/edit/editor.h"
#include "world/blueprint_edit.h"
#include "world/blueprint_save.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/live_check.h"
#include "world/play_state.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>

std::string editPath;
bool editFileIsNew = false;

namespace {

// The stamp of the file as last opened or saved, to notice another program's change.
FileStamp editFileStamp;
// The title the window has now.
std::string shownTitle;

std::string fileName() {
    return std::filesystem::path(editPath).filename().string();
}

bool fileExists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

void updateTitle() {
    const std::string title = editorTitle();
    if (title != shownTitle) {
        shownTitle = title;
        setWindowTitle(title);
    }
}

// A level the game would refuse to start is not test-played: the notice says what to mend.
std::string unplayableReason(const LevelCheck& check) {
    if (check.summary.starts == 0) {
        return "No start to play from: paint one (key 5)";
    }
    if (tooLargeToPlay(check.summary)) {
        return "Too large to play: the game leaves a level this large empty";
    }
    return "";
}

} // namespace

bool openEditFile(const std::string& path, const std::string& templatePath, std::ostream& err) {
    editPath = path;
    editFileIsNew = !fileExists(path);
    const std::string source = editFileIsNew ? templatePath : path;
    RgbaPixels pixels;
    std::string problem;
    if (!readPngPixels(source, pixels, problem)) {
        err << describeImageProblem(source, problem) << "\n";
        return false;
    }
    openEditPicture(std::move(pixels));
    editFileStamp = editFileIsNew ? FileStamp() : stampOf(path);
    editorOpen = true;
    return true;
}

std::string editorTitle() {
    return fileName() + (editUnsaved() || editFileIsNew ? "*" : "") + " - Kelvane";
}

bool beginTestPlay(bool fromColumn, int column) {
    const std::string refused = unplayableReason(liveCheck());
    if (!refused.empty()) {
        showEditNotice(refused);
        return false;
    }
    if (fromColumn) {
        (void)column;
        showEditNotice("Playing from a column is not ready yet");
        return false;
    }
    // The game's own fresh start on the picture as it is now, then the very key that starts
    // play from the title screen, through the door.
    const sf::Image picture = editImage();
    testPlaying = true;
    startFresh(devices == ScriptedDevices ? ScriptedStart : EditorStart, &picture);
    Input space;
    space.kind = Input::KeyPress;
    space.key = sf::Keyboard::Space;
    enterInput(space);
    return true;
}

void endTestPlay(const std::string& why) {
    testPlaying = false;
    paused = false;
    onTitleScreen = true;
    moveLeftHeld = moveRightHeld = jumpHeld = fallFastHeld = actionRequested = false;
    // The played copy's records are of no use to the editor; a long level's are large.
    clearLevel();
    showEditNotice(why);
}

bool saveEdit() {
    FileStamp saved;
    std::string problem;
    if (!saveBlueprint(editPath, editImage(), saved, problem)) {
        showEditNotice("Not saved: " + problem);
        std::cerr << describeImageProblem(editPath, "not saved: " + problem) << "\n";
        return false;
    }
    markEditSaved();
    editFileIsNew = false;
    editFileStamp = saved;
    removeRecoveryCopy(editPath, problem);
    showEditNotice("Saved " + fileName());
    return true;
}

void serveEditor() {
    const EditRequest request = editRequest;
    editRequest = NoEditRequest;
    if (testPlaying) {
        if (request == StopPlay) {
            endTestPlay("Back from test-play");
        } else if (levelWon) {
            endTestPlay("Test-play reached the goal");
        } else if (onTitleScreen) {
            endTestPlay("Back from test-play");
        }
    } else if (request == PlayFromStart || request == PlayFromColumn) {
        beginTestPlay(request == PlayFromColumn, requestedColumn);
    } else if (request == SaveRequest) {
        saveEdit();
    }
    if (window != nullptr) {
        updateTitle();
    }
}

bool openEditor() {
    shownHeight = editorHeight;
    if (!openWindow()) {
        return false;
    }
    endGameWhenDisplayGoes();
    // The game's fresh start dresses the window (pictures, font, icon); the editor's own state
    // starts over on the picture opened.
    const sf::Image nothing;
    startFresh(EditorStart, &nothing);
    resetEditor();
    updateTitle();
    return true;
}

int closeEditor() {
    if (editUnsaved()) {
        std::string problem;
        if (writeRecoveryCopy(editPath, editImage(), problem)) {
            std::cerr << describeImageProblem(editPath, "the unsaved changes are kept in \"" +
                                                            recoveryCopyName(editPath) +
                                                            "\"; kelvane --edit offers them again")
                      << "\n";
        } else {
            std::cerr << describeImageProblem(editPath, "the unsaved changes are lost: " + problem)
                      << "\n";
            return 1;
        }
    }
    return 0;
}
