// The close question and its refusal, asked through the editor's question panel; which of
// them is up is told by its text, so any other question asked over it ends it.
#include "ui/edit/close_question.h"

#include "ui/edit/editor.h"

namespace {

// The text of the close question or refusal last asked.
std::string askedText;
bool askedRefusal = false;

} // namespace

void askToSaveBeforeClosing(const std::string& name, void (*save)(), void (*discard)(),
                            void (*keepEditing)()) {
    askedText = "Save changes to " + name + "? Y save, N discard, Escape keep editing";
    askedRefusal = false;
    // The question says its keys itself.
    askEditChoice(askedText, {{{sf::Keyboard::Y, sf::Keyboard::Return}, "", save},
                              {{sf::Keyboard::N}, "", discard},
                              {{sf::Keyboard::Escape}, "", keepEditing}});
}

void refuseClose(const std::string& name, const std::string& problem, void (*closeAnyway)(),
                 void (*keepEditing)()) {
    askedText =
        "Not closed: the unsaved changes to " + name + " can be kept nowhere\n(" + problem + ").";
    askedRefusal = true;
    askEditChoice(askedText, {{{sf::Keyboard::Escape}, "Escape: keep editing", keepEditing},
                              {{sf::Keyboard::C}, "C: close anyway", closeAnyway}});
}

bool closeQuestionWaits() {
    return !editQuestion.empty() && editQuestion == askedText;
}

bool closeRefused() {
    return closeQuestionWaits() && askedRefusal;
}
