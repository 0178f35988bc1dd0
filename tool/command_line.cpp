#include "command_line.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#include "command_table.h"
#include "files.h"
#include "issue_log.h"
#include "journal_file.h"
#include "module_version.h"
#include "number_source.h"
#include "settings.h"

namespace vexo::tool {
namespace {

constexpr char kProgram[] = "vexo [--app-data ORDNER] [--utf8]";
constexpr int kOverviewColumn = 12;
constexpr Wording kPlainWording = {"Zu viele Angaben nach \"{command}\": \"{word}\".",
                                   "Die Option {option} braucht einen Wert.", ""};

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

bool IsHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

// "  LEFT  TEXT": TEXT from `column` on (below LEFT when LEFT is too wide), its further lines
// indented alike.
std::string Listed(size_t column, const std::string& left, const std::string& text) {
    std::string out = "  " + left;
    if (left.size() + 2 <= column)
        out += std::string(column - left.size(), ' ');
    else
        out += "\n" + std::string(2 + column, ' ');
    return out + Replaced(text, "\n", "\n" + std::string(2 + column, ' ')) + "\n";
}

bool Listed(const Option& option) {
    return option.help && *option.help;
}

std::string OptionWithValue(const Option& option) {
    return std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
}

std::string OptionList(Span<Option> options) {
    size_t column = 0;
    for (const Option& o : options)
        if (Listed(o)) column = std::max(column, OptionWithValue(o).size() + 2);
    std::string out;
    for (const Option& o : options)
        if (Listed(o)) out += Listed(column, OptionWithValue(o), o.help);
    return out;
}

bool HasListedOptions(const Command& command) {
    return std::any_of(command.options.begin(), command.options.end(),
                       [](const Option& o) { return Listed(o); });
}

// " NAME [OPTIONEN]", " [N] [--range NAME]": what follows the command's name in a usage line.
std::string Synopsis(const Command& command, bool own_line_options) {
    std::string out;
    for (const Operand& o : command.operands)
        out += o.optional ? std::string(" [") + o.name + "]" : std::string(" ") + o.name;
    bool listed = false;
    for (const Option& o : command.options) {
        if (o.help) {
            if (*o.help && !listed) out += " [OPTIONEN]";
            listed = listed || *o.help;
        } else if (own_line_options || !o.own_usage_line) {
            out += o.required ? " " + OptionWithValue(o) : " [" + OptionWithValue(o) + "]";
        }
    }
    return out;
}

const Group& GroupOf(const Command& command) {
    return *FindGroup(command.group);
}

const Wording& WordingOf(const Command* command) {
    if (!command || !*command->group || !GroupOf(*command).wording) return kPlainWording;
    return *GroupOf(*command).wording;
}

int GroupUsageError(const Group* group, const std::string& what) {
    const Wording& wording = group && group->wording ? *group->wording : kPlainWording;
    std::cerr << "vexo: " << what << wording.tail << "\n\n"
              << (group ? HelpOfGroup(*group) : GeneralHelp());
    return 2;
}

bool IsForm(const Command& command) {
    return *command.group && GroupOf(command).forms;
}

int UsageErrorOf(const Command& command, const std::string& what) {
    if (IsForm(command)) {
        std::cerr << "vexo: " << what << WordingOf(&command).tail << "\n\n" << HelpOf(command);
        return 2;
    }
    return GroupUsageError(*command.group ? &GroupOf(command) : nullptr, what);
}

// The form of `group` that `words` name, its option taken out of them; the plain form when
// they name none. Values of options are passed over: "--grund --storno" is a reason.
const Command* FormOf(const Group& group, std::vector<std::string>& words, std::string& wrong) {
    const Command* plain = nullptr;
    const Command* named = nullptr;
    size_t named_at = 0;
    auto takes_value = [&](const std::string& word) {
        for (const Command& c : kCommands)
            if (std::string_view(c.group) == group.word)
                for (const Option& o : c.options)
                    if (word == o.name) return o.value != nullptr;
        return false;
    };
    for (const Command& c : kCommands)
        if (std::string_view(c.group) == group.word && !*c.name) plain = &c;
    for (size_t i = 0; i < words.size(); ++i) {
        const Command* form = nullptr;
        for (const Command& c : kCommands)
            if (std::string_view(c.group) == group.word && *c.name && words[i] == c.name) form = &c;
        if (!form) {
            if (takes_value(words[i])) ++i;
            continue;
        }
        if (named && named != form) {
            wrong = std::string(named->name) + " und " + form->name + " schließen einander aus.";
            return named;
        }
        if (!named) named_at = i;
        named = form;
    }
    if (!named) return plain;
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(named_at));
    return named;
}

bool IsCount(const std::string& text) {
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int count = std::stoi(text);
    return count >= 1 && count <= 1000000;
}

std::vector<std::string> Choices(const char* names) {
    std::vector<std::string> out;
    std::string rest = names;
    for (size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1))
        out.push_back(rest.substr(0, bar));
    out.push_back(rest);
    return out;
}

// What is wrong with an operand's value; empty when it is fine.
std::string OperandProblem(const Command& command, const Operand& operand,
                           const std::string& value) {
    switch (operand.kind) {
        case OperandKind::Text:
            return value.empty()
                       ? "Nach \"" + FullName(command) + "\" fehlt " + operand.missing + "."
                       : "";
        case OperandKind::Count:
            return IsCount(value)
                       ? ""
                       : "Die Anzahl \"" + value + "\" ist keine ganze Zahl von 1 bis 1000000.";
        case OperandKind::Choice: {
            auto choices = Choices(operand.name);
            if (std::find(choices.begin(), choices.end(), value) != choices.end()) return "";
            std::string list;
            for (size_t i = 0; i < choices.size(); ++i)
                list += (i == 0 ? "" : i + 1 == choices.size() ? " und " : ", ") + choices[i];
            return "\"" + FullName(command) + "\" kennt nur " + list + ".";
        }
    }
    return "";
}

// Parses the words after the command's name into `call`; what is wrong, or empty.
std::string Parse(const std::vector<std::string>& words, Invocation& call) {
    const Command& command = call.command;
    const Wording& wording = WordingOf(&command);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0) {
            call.operands.push_back(word);
            continue;
        }
        auto option = std::find_if(command.options.begin(), command.options.end(),
                                   [&](const Option& o) { return word == o.name; });
        if (option == command.options.end()) {
            std::string allowed;
            for (const Option& o : command.options)
                allowed += (allowed.empty() ? "" : ", ") + std::string(o.name);
            return "Unbekannte Option \"" + word + "\" nach \"" + FullName(command) + "\"." +
                   (allowed.empty() ? "" : " Erlaubt: " + allowed + ".");
        }
        if (!option->value) {
            call.options.emplace_back(word, "");
            continue;
        }
        if (i + 1 >= words.size() || (option->non_empty && words[i + 1].empty()))
            return Replaced(wording.missing_value, "{option}", word);
        const std::string& value = words[++i];
        if (option->check) {
            std::string problem = option->check(word, value);
            if (!problem.empty()) return problem;
        }
        call.options.emplace_back(word, value);
    }
    size_t given = call.operands.size();
    for (size_t i = 0; i < command.operands.size(); ++i) {
        const Operand& operand = command.operands.begin()[i];
        if (i >= given) {
            if (operand.optional) break;
            return "Nach \"" + FullName(command) + "\" fehlt " + operand.missing + ".";
        }
        std::string problem = OperandProblem(command, operand, call.operands[i]);
        if (!problem.empty()) return problem;
    }
    if (given > command.operands.size())
        return Replaced(Replaced(wording.too_many, "{command}", FullName(command)), "{word}",
                        call.operands[command.operands.size()]);
    for (const Option& o : command.options)
        if (o.required && !call.Has(o.name))
            return "Nach \"" + FullName(command) + "\" fehlt die Option " + o.name + ".";
    return "";
}

// The same start for every command: its data folder made where it writes, "nothing issued
// yet" answered where it only reads. -1: the handler runs.
int Start(const Command& command) {
    if (command.data == DataUse::Writes) {
        files::CreateDirectories(GetDataFolder());
    } else if (command.data == DataUse::Reads && command.nothing_yet && NothingIssuedYet()) {
        std::cout << Replaced(Replaced(command.nothing_yet, "{log}", LogPath()), "{journal}",
                              journal::JournalPath())
                  << '\n';
        return 0;
    }
    return -1;
}

}  // namespace

bool Invocation::Has(const char* option) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& o) { return o.first == option; });
}

std::string Invocation::Value(const char* option, const std::string& fallback) const {
    for (auto o = options.rbegin(); o != options.rend(); ++o)
        if (o->first == option) return o->second;
    return fallback;
}

std::string FullName(const Command& command) {
    if (!*command.group) return command.name;
    return *command.name ? std::string(command.group) + " " + command.name : command.group;
}

const Group* FindGroup(const std::string& word) {
    for (const Group& g : kGroups)
        if (word == g.word) return &g;
    return nullptr;
}

const Command* FindCommand(const std::string& first, const std::string& second) {
    const Group* group = FindGroup(first);
    if (group && group->forms) {
        std::vector<std::string> words = {second};
        std::string wrong;
        return FormOf(*group, words, wrong);
    }
    for (const Command& c : kCommands)
        if (group ? first == c.group && second == c.name : !*c.group && first == c.name) return &c;
    return nullptr;
}

std::string GeneralHelp() {
    std::string out = std::string("Aufruf: ") + kProgram + " BEFEHL\n\nBefehle:\n";
    const Group* shown = nullptr;
    for (const Command& c : kCommands) {
        if (!*c.group) {
            out += Listed(kOverviewColumn, c.name + Synopsis(c, true), c.summary);
            continue;
        }
        const Group& group = GroupOf(c);
        if (&group == shown) continue;
        shown = &group;
        std::string names;
        for (const Command& member : kCommands)
            if (std::string_view(member.group) == c.group)
                names += (names.empty() ? "" : ", ") + FullName(member) + Synopsis(member, true);
        out += Listed(kOverviewColumn,
                      group.overview_names_commands ? names : std::string(group.word) + " ...",
                      group.summary);
    }
    return out + "\nOptionen:\n" + OptionList(kGlobalOptions) +
           "\nRückgabewert: 0 erledigt, 1 Fehler (die Meldung steht auf stderr), 2 falscher "
           "Aufruf\n";
}

std::string HelpOf(const Command& command) {
    if (*command.group && !IsForm(command)) return HelpOfGroup(GroupOf(command));
    std::string name = "vexo " + FullName(command) + Synopsis(command, false);
    std::string out = "Aufruf: " + name + "\n";
    for (const Option& o : command.options)
        if (o.own_usage_line) out += "       " + name + " " + OptionWithValue(o) + "\n";
    out += command.help;
    if (HasListedOptions(command)) out += "\nOptionen:\n" + OptionList(command.options);
    if (IsForm(command) && !*command.name) {
        std::string forms;
        for (const Command& c : kCommands)
            if (std::string_view(c.group) == command.group && *c.name)
                forms += Listed(GroupOf(command).list_column, FullName(c) + Synopsis(c, true),
                                c.summary);
        out += "\nWeitere Formen (jede mit eigener Hilfe: vexo " + FullName(command) +
               " --storno --help):\n" + forms;
    }
    return out;
}

std::string HelpOfGroup(const Group& group) {
    if (group.forms) return HelpOf(*FindCommand(group.word));
    std::string out;
    const Command* first = nullptr;
    for (const Command& c : kCommands) {
        if (std::string_view(c.group) != group.word) continue;
        if (!first) first = &c;
        if (group.description)
            out += std::string(out.empty() ? "Aufruf: " : "       ") + "vexo " + FullName(c) +
                   Synopsis(c, true) + "\n";
        else
            out += Listed(group.list_column, c.name + Synopsis(c, true), c.summary);
    }
    if (!group.description)
        return std::string("Aufruf: ") + kProgram + " " + group.word + " BEFEHL\n\n" + out;
    out += std::string(group.description) + "\n";
    if (first && HasListedOptions(*first)) out += "\nOptionen:\n" + OptionList(first->options);
    return out;
}

int UsageError(const std::string& what) {
    return GroupUsageError(nullptr, what);
}

int UsageError(const Invocation& call, const std::string& what) {
    return UsageErrorOf(call.command, what);
}

bool NothingIssuedYet() {
    return OpenNumberSource()->NothingIssuedYet();
}

int RunCommandLine(std::vector<std::string> args) {
    // --help anywhere asks for the help of what the line names.
    auto help = std::remove_if(args.begin(), args.end(), IsHelp);
    bool wants_help = help != args.end();
    args.erase(help, args.end());
    if (args.empty()) {
        if (!wants_help) return UsageError("Es fehlt der Befehl.");
        std::cout << GeneralHelp();
        return 0;
    }
    if (args[0] == "--version" && !wants_help) {
        std::cout << "vexo " << GetModuleVersionText() << '\n';
        return 0;
    }
    const Group* group = FindGroup(args[0]);
    if (group && group->forms) {
        std::vector<std::string> words(args.begin() + 1, args.end());
        std::string wrong;
        const Command* form = FormOf(*group, words, wrong);
        if (wants_help) {
            std::cout << HelpOf(*form);
            return 0;
        }
        if (!wrong.empty()) return UsageErrorOf(*form, wrong);
        Invocation call(*form);
        wrong = Parse(words, call);
        if (!wrong.empty()) return UsageErrorOf(*form, wrong);
        int answered = Start(*form);
        return answered >= 0 ? answered : form->handler(call);
    }
    const Command* command = FindCommand(args[0], args.size() > 1 ? args[1] : "");
    if (group && (wants_help || !command)) {
        if (wants_help) {
            std::cout << HelpOfGroup(*group);
            return 0;
        }
        if (args.size() < 2)
            return GroupUsageError(group, "Nach \"" + args[0] + "\" fehlt der Befehl.");
        return GroupUsageError(group, "Unbekannter Befehl \"" + args[0] + " " + args[1] + "\".");
    }
    if (wants_help) {
        // A line that names no command ("vexo --help --utf8") gets the general help.
        std::cout << (command ? HelpOf(*command) : GeneralHelp());
        return 0;
    }
    if (!command) return UsageError("Unbekannter Befehl \"" + args[0] + "\".");
    Invocation call(*command);
    std::string wrong = Parse({args.begin() + (group ? 2 : 1), args.end()}, call);
    if (!wrong.empty()) return UsageErrorOf(*command, wrong);
    int answered = Start(*command);
    return answered >= 0 ? answered : command->handler(call);
}

}  // namespace vexo::tool
