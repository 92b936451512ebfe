// The jobs of one level that need no window: --check reads the level and reports, --preview
// draws it, each tile the check finds fault with marked, into pictures it alone writes over.
#include "app/level_jobs.h"

#include "resources/file_read.h"
#include "resources/file_write.h"
#include "resources/image_file.h"
#include "resources/picture_names.h"
#include "resources/png_write.h"
#include "resources/shown_text.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_preview.h"

#include <SFML/Graphics/Image.hpp>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

// A preview carries this text chunk, and only a picture that carries it is written over: a
// player's painting, or their level itself, named by a slip of the hand, stays as it was.
const char* const previewMarkKey = "Software";
const char* const previewMarkText = "Kelvane level preview";
// The mark comes before the pixels, within the first few hundred bytes.
constexpr std::size_t previewMarkRoom = 64 * 1024;

// Why the preview may not go to `target`, or "" when it may: a file that stands there and is
// not a preview drawn here, or the level being read.
std::string previewTargetProblem(const std::string& target, const std::string& level) {
    if (sameFile(target, level)) {
        return "it is the level being read";
    }
    struct stat status;
    if (stat(target.c_str(), &status) != 0) {
        return "";
    }
    if (S_ISDIR(status.st_mode)) {
        return "it is a folder";
    }
    std::string start;
    std::string problem;
    if (S_ISREG(status.st_mode) && (!readFileStart(target, previewMarkRoom, start, problem) ||
                                    !pngCarriesText(start, previewMarkKey, previewMarkText))) {
        return "it is not a preview drawn by kelvane, the only pictures --preview writes over";
    }
    return "";
}

} // namespace

std::string describeNames(const PictureNames& names, const std::string& indent) {
    std::string lines;
    const struct {
        const char* label;
        const std::string& text;
    } shown[] = {{"title:       ", names.title},
                 {"author:      ", names.author},
                 {"hint:        ", names.description}};
    for (const auto& name : shown) {
        if (!name.text.empty()) {
            lines += indent + name.label + escapedText(name.text) + "\n";
        }
    }
    return lines;
}

int checkLevel(const std::string& path, std::ostream& out) {
    out << "level: " << escapedText(path) << "\n";
    sf::Image image;
    std::string problem;
    if (!readPngFile(path, image, problem)) {
        out << "problem: the file cannot be read: " << problem << "\n"
            << "The level cannot be played.\n";
        return 1;
    }
    // The picture read whole above; its names are walked to again rather than carried out of
    // the sf::Image read, which has no room for them.
    PictureNames names;
    readPngNames(path, names, problem);
    out << describeNames(names, "");
    const LevelCheck check = checkBlueprint(image);
    out << describeLevel(check.summary);
    if (check.problems.empty()) {
        out << "No problems: the level can be played.\n";
        return 0;
    }
    out << "problems:\n";
    for (const std::string& line : problemLines(check.problems)) {
        out << "  " << line << "\n";
    }
    if (!isPlayable(check)) {
        out << "The level cannot be played.\n";
        return 1;
    }
    out << "The level can be played.\n";
    return 0;
}

int previewLevel(const std::string& path, const std::string& target, std::ostream& out,
                 std::ostream& err) {
    sf::Image blueprint;
    std::string problem;
    if (!readPngFile(path, blueprint, problem)) {
        err << describeImageProblem(path, problem) << "\n";
        return 1;
    }
    // A level too long for one picture goes into OUT-1.png, OUT-2.png and so on; every one
    // of them is judged before the first is drawn.
    const int pictures = previewPictureCount(static_cast<int>(blueprint.getSize().x));
    const std::string stem = target.substr(0, target.size() - 4);
    const auto fileOf = [&](int index) {
        return pictures == 1 ? target : stem + "-" + std::to_string(index + 1) + ".png";
    };
    for (int index = 0; index < pictures; ++index) {
        const std::string refused = previewTargetProblem(fileOf(index), path);
        if (!refused.empty()) {
            err << describeImageProblem(fileOf(index), "not written over: " + refused) << "\n";
            return 1;
        }
    }
    // The preview is drawn whatever is wrong; the painter hears of it as in play.
    reportLevelProblems(path, checkBlueprint(blueprint), err);
    PreviewArt art;
    if (!loadPreviewArt(art, problem)) {
        err << problem << "\n";
        return 1;
    }
    const PreviewScene scene = previewSceneOf(blueprint);
    blueprint = sf::Image(); // a long level's picture is large, and no longer needed
    for (int index = 0; index < pictures; ++index) {
        const sf::Image preview = drawPreviewPicture(scene, art, index);
        std::string bytes;
        if (!encodePng(preview, previewMarkKey, previewMarkText, bytes, problem) ||
            !writeWholeFile(fileOf(index), bytes, problem)) {
            err << describeImageProblem(fileOf(index), "cannot be written (" + problem + ")")
                << "\n";
            return 1;
        }
        out << escapedText(fileOf(index)) << ": " << preview.getSize().x << " x "
            << preview.getSize().y << " pixels\n";
    }
    if (pictures > 1) {
        err << describeImageProblem(
                   path, std::to_string(scene.columns) +
                             " columns, too long for one picture: drawn at 1 pixel a tile, " +
                             std::to_string(maxPreviewWidth) + " columns a picture, into " +
                             quotedText(fileOf(0)) + (pictures == 2 ? " and " : " to ") +
                             quotedText(fileOf(pictures - 1)))
            << "\n";
    }
    return 0;
}
