// The command line's optionTable, one row each: how an option is typed, what it puts in the
// plan, and how the usage lines and --help show it. Reading the line and writing its help both
// go through this one table, so every option is read and shown alike.
#pragma once

#include "app/command_line.h"

#include <string>
#include <vector>

// The usage lines that a job's optionTable stand on in brackets, before the job: playing one
// level, a level set, the editor, a recording, a replay.
enum UsageForm : unsigned {
    NoForm = 0,
    LevelForm = 1,
    SetForm = 2,
    EditForm = 4,
    RecordForm = 8,
    ReplayForm = 16,
};
// The usage lines of the jobs that open a window.
constexpr unsigned windowForms = LevelForm | SetForm | EditForm | RecordForm | ReplayForm;

// One usage line after "kelvane " and the optionTable in brackets.
struct UsageLine {
    UsageForm form;
    const char* text;
};

// What an option puts in the plan, given its value ("" for one that takes none); false when
// the value will not do, with the mistake in `wrong`, or "" for the option's `needs` line.
using Take = bool (*)(Plan& plan, const std::string& value, std::string& wrong);

// One option: how it is typed, what it asks for, and how the usage lines and --help show it.
struct Option {
    const char* name;  // as typed: "--record"
    const char* alias; // another name typed for it ("-h"), or nullptr
    const char* value; // the name of its value ("RUN.txt"), or nullptr when it takes none
    bool joined;       // its value may also follow an '=' ("--record=RUN.txt")
    const char* needs; // what a missing or wrong value is told the option needs
    Job job;           // the job it asks for; Play when it only sets a flag
    Take take;         // what it puts in the plan, or nullptr when the job is all
    // A job's usage lines; an option that only goes with jobs stands in brackets on
    // `bracketed`'s lines instead, as one or the other with the next option when `orNext`.
    std::vector<UsageLine> usage;
    unsigned bracketed;
    bool orNext;
    const char* help; // --help's words on it, a line for each of --help's lines
};

// Every option, in --help's order; the usage lines come in this order too.
extern const std::vector<Option> optionTable;

// The usage lines: each job's forms, with the optionTable that go with it in brackets.
std::string usageText();
// --help's text after the usage lines: what kelvane does, every option, and the rest.
std::string helpText();
