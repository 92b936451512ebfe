// The question a close asks while changes are unsaved, in the window and not on a terminal:
// save, discard or keep editing, and the refusal that stands in for it when the changes can
// be kept nowhere. Any window that edits a level asks it the same way.
#pragma once

#include <string>

// Asks "Save changes to NAME? Y save, N discard, Escape keep editing"; the answer runs `save`,
// `discard` or `keepEditing`.
void askToSaveBeforeClosing(const std::string& name, void (*save)(), void (*discard)(),
                            void (*keepEditing)());
// Refuses a close because the unsaved changes to `name` could be kept nowhere (`problem` says
// why): Escape runs `keepEditing`, C (its own answer) `closeAnyway`.
void refuseClose(const std::string& name, const std::string& problem, void (*closeAnyway)(),
                 void (*keepEditing)());
// Whether one of the two waits for its answer: another close request meanwhile is its own
// answer, which the window that asked gives.
bool closeQuestionWaits();
// Whether the one waiting is the refusal.
bool closeRefused();
