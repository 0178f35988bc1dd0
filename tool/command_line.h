#pragma once

// What one `vexo` command is made of, and what is derived from the table of them
// (command_table.cpp): parsing, the usage errors, `vexo --help` and `vexo COMMAND --help`, and the
// start every command gets (its data folder made, or "nothing issued yet" answered).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vexo::tool {

// A view of one of the table's constant arrays.
template <typename T>
struct Span {
    const T* first = nullptr;
    size_t count = 0;
    constexpr Span() = default;
    template <size_t N>
    constexpr Span(const T (&items)[N]) : first(items), count(N) {}
    constexpr const T* begin() const { return first; }
    constexpr const T* end() const { return first + count; }
    constexpr size_t size() const { return count; }
    constexpr bool empty() const { return count == 0; }
};

// Checks an option's value: what is wrong (German), empty when it is fine.
using ValueCheck = std::string (*)(const std::string& option, const std::string& value);

struct Option {
    const char* name;   // "--range"
    const char* value;  // its value in the help ("NAME"); nullptr: a flag
    // nullptr: shown in the usage line ("[--range NAME]"); "": described in another option's
    // help; else listed under "Optionen:" (a line break continues it) and the usage line says
    // "[OPTIONEN]".
    const char* help = nullptr;
    ValueCheck check = nullptr;
    bool required = false;
    bool own_usage_line = false;  // the command's help shows a usage line with it of its own
    bool non_empty = false;       // an empty value counts as missing
};

// The options' marks, so the table reads: OwnUsageLine({"--range", "NAME"}).
constexpr Option Required(Option option) {
    option.required = true;
    return option;
}
constexpr Option OwnUsageLine(Option option) {
    option.own_usage_line = true;
    return option;
}
constexpr Option NonEmpty(Option option) {
    option.non_empty = true;
    return option;
}

enum class OperandKind {
    Text,    // any text but the empty one
    Count,   // a whole number from 1 to 1000000
    Choice,  // one of the names `name` lists with "|"
};

struct Operand {
    const char* name;     // "ORDNER" in the help
    const char* missing;  // "der Ordner": "Nach "export" fehlt der Ordner."
    OperandKind kind = OperandKind::Text;
    bool optional = false;
};

// What a command does with the data folder before its handler runs.
enum class DataUse {
    None,    // nothing of it
    Reads,   // only reads; with `nothing_yet`, a folder where nothing was issued yet is answered
    Writes,  // writes; the folder (and its parents) is made first
};

class Invocation;
using CommandHandler = int (*)(const Invocation&);

struct Command {
    const char* group;  // "" for a command of its own, else the group's word ("range", "team")
    const char* name;   // "draw", or the sub-command "add"
    Span<Operand> operands;
    Span<Option> options;
    // The line of `vexo --help` (a group's line stands for its commands), or of the group's
    // list; a line break continues it.
    const char* summary;
    // What `vexo COMMAND --help` says below the usage lines; a group's commands show the
    // group's help.
    const char* help;
    DataUse data;
    // DataUse::Reads: the answer (status 0) where nothing was issued yet; "{log}" and
    // "{journal}" stand for the files' paths. nullptr: the command runs all the same.
    const char* nothing_yet;
    CommandHandler handler;
};

// The usage errors of a group's commands that are worded otherwise than those of the others.
struct Wording {
    const char* too_many;       // {command}, {word}
    const char* missing_value;  // {option}
    const char* tail;           // after every usage error's message
};

struct Group {
    const char* word;     // "team"
    const char* summary;  // its line in `vexo --help`
    // A description that the group's commands share: the help shows their usage lines, this
    // and their options. nullptr: the help lists the commands with their summaries.
    const char* description;
    bool overview_names_commands;  // `vexo --help` names each command instead of "team ..."
    int list_column;               // where the summaries of the group's list begin
    const Wording* wording;        // nullptr: as the others
    // The group's commands are forms of one command, each named by its option anywhere on
    // the line ("erechnung --storno NUMMER"); the form with the empty name when none is given.
    // Each form has its own help; the group's help is the plain form's with a list of the
    // others.
    bool forms = false;
};

// One command line, parsed by its command's entry.
class Invocation {
public:
    const Command& command;
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options;  // in the order given

    explicit Invocation(const Command& c) : command(c) {}
    bool Has(const char* option) const;
    // The value of the last `option` given, else `fallback`.
    std::string Value(const char* option, const std::string& fallback = "") const;
};

// The `vexo` command line after the options that stand before the command: runs it and gives
// the exit status. Failures (vexo::Error) pass to the caller.
int RunCommandLine(std::vector<std::string> args);

// A wrong command line: "vexo: " and what is wrong on stderr, then the usage (of the command
// called); status 2.
int UsageError(const std::string& what);
int UsageError(const Invocation& call, const std::string& what);

// The help texts, as `vexo --help`, `vexo COMMAND --help` and `vexo GROUP --help` print them.
std::string GeneralHelp();
std::string HelpOf(const Command& command);
std::string HelpOfGroup(const Group& group);

// The table's entry named by `words` ("draw", or "team" "off", or "erechnung" "--storno");
// nullptr when there is none.
const Command* FindCommand(const std::string& first, const std::string& second = "");
const Group* FindGroup(const std::string& word);

// The command's name as the user types it: "draw", "team off".
std::string FullName(const Command& command);

// Whether anything was issued on this PC or its team yet: a journal, a log or a team
// connection.
bool NothingIssuedYet();

}  // namespace vexo::tool
