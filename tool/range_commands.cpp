#include "range_commands.h"

#include <algorithm>
#include <iostream>
#include <iterator>

#include "error.h"
#include "number_source.h"
#include "ranges.h"
#include "text.h"

namespace vexo::tool {
namespace {

int Refuse(const std::string& message) {
    std::cerr << "vexo: " << message << '\n';
    return 2;
}

template <size_t N>
std::string Accepted(const char* const (&codes)[N]) {
    std::string out;
    for (const char* c : codes) out += (out.empty() ? "" : ", ") + std::string(c);
    return out;
}

template <size_t N>
bool FindCode(const char* const (&codes)[N], const std::string& value, int32_t& index) {
    for (size_t i = 0; i < N; ++i)
        if (value == codes[i]) {
            index = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

std::string BadValue(const std::string& option, const std::string& value,
                     const std::string& accepted) {
    return "Ungültiger Wert \"" + value + "\" für " + option + ". Erlaubt: " + accepted + ".";
}

// A whole number from `low` to `high`, digits only.
bool ParseBounded(const std::string& text, int64_t low, int64_t high, int32_t& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int64_t v = std::stoll(text);
    if (v < low || v > high) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Applies the options to `range`; the message of the first bad one, or empty. `counter_set`
// tells whether --counter was given.
std::string ApplyOptions(const std::vector<std::string>& options, Range& range, bool& counter_set) {
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (option == "--counter-first") {
            range.format.LeadingText = true;
            continue;
        }
        if (option == "--text-first") {
            range.format.LeadingText = false;
            continue;
        }
        if (option == "--inactive" || option == "--active") {
            range.active = option == "--active";
            continue;
        }
        static const char* const kWithValue[] = {"--text-before", "--date-part", "--separator",
                                                 "--text-after",  "--digits",    "--start",
                                                 "--restart",     "--counter"};
        if (std::find(std::begin(kWithValue), std::end(kWithValue), option) == std::end(kWithValue))
            return "Unbekannte Option \"" + option +
                   "\". Erlaubt: --text-before, --date-part, "
                   "--separator, --text-after, --digits, --counter-first, --text-first, "
                   "--start, --restart, --counter, --inactive, --active.";
        if (i + 1 >= options.size()) return "Die Option " + option + " braucht einen Wert.";
        const std::string& value = options[++i];
        if (option == "--text-before") {
            range.format.TextBefore = value;
        } else if (option == "--text-after") {
            range.format.TextAfter = value;
        } else if (option == "--date-part") {
            if (!FindCode(kPrefixKindCodes, value, range.format.Prefix))
                return BadValue(option, value, Accepted(kPrefixKindCodes));
        } else if (option == "--separator") {
            if (!FindCode(kSeparatorKindCodes, value, range.format.Sep))
                return BadValue(option, value, Accepted(kSeparatorKindCodes));
        } else if (option == "--digits") {
            int32_t digits = 0;
            if (!ParseBounded(value, 1, 8, digits))
                return BadValue(option, value, "eine ganze Zahl von 1 bis 8");
            range.format.Width = digits;
        } else if (option == "--start" || option == "--counter") {
            int32_t n = 0;
            if (!ParseBounded(value, 1, kMaxRangeCounter, n))
                return BadValue(option, value, "eine ganze Zahl von 1 bis 99.999.999");
            (option == "--start" ? range.start : range.next_counter) = n;
            counter_set = counter_set || option == "--counter";
        } else {
            auto rule = RestartOfWord(value);
            if (!rule) return BadValue(option, value, "never, yearly, monthly");
            range.restart = *rule;
        }
    }
    return "";
}

}  // namespace

void PrintTable(const std::vector<std::vector<std::string>>& rows) {
    auto width = [](const std::string& utf8) {
        size_t n = 0;
        for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
        return n;
    };
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], width(row[i]));
    }
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - width(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << '\n';
    }
}

std::string TakeRangeOption(std::vector<std::string>& args, std::string& range) {
    auto it = std::find(args.begin(), args.end(), "--range");
    if (it == args.end()) return "";
    if (it + 1 == args.end()) return "Die Option --range braucht den Namen eines Nummernbereichs.";
    range = *(it + 1);
    args.erase(it, it + 2);
    return "";
}

int ListRanges(const std::vector<std::string>& args) {
    if (args.size() != 1) return Refuse("\"vexo ranges\" nimmt keine Argumente.");
    auto source = OpenNumberSource();
    std::vector<std::vector<std::string>> rows = {
        {"Bereich", "Nächste Nummer", "Neubeginn", "Aktiv"}};
    for (const Range& r : source->ReadRanges())
        rows.push_back({r.name, source->ReadNextNumberOf(r.name),
                        std::string(RestartText(r.restart)), r.active ? "ja" : "nein"});
    PrintTable(rows);
    return 0;
}

int RunRangeCommand(const std::vector<std::string>& args) {
    if (args.size() < 3 || (args[1] != "add" && args[1] != "set")) {
        std::cerr << "vexo: Nach \"range\" folgen add oder set und der Name des Bereichs.\n\n"
                  << kRangeHelp;
        return 2;
    }
    bool add = args[1] == "add";
    auto source = OpenNumberSource();
    Range range;
    range.name = args[2];
    range.format.Width = WidthOfPadding(kDefaultPadding);
    if (!add) {
        std::vector<Range> ranges = source->ReadRanges();
        auto found = std::find_if(ranges.begin(), ranges.end(),
                                  [&](const Range& r) { return SameRangeName(r.name, args[2]); });
        if (found == ranges.end()) {
            std::vector<std::string> names;
            for (const Range& r : ranges) names.push_back(r.name);
            return Refuse(UnknownRangeMessage(names, args[2]));
        }
        range = *found;
    }
    bool counter_set = false;
    std::string problem =
        ApplyOptions(std::vector<std::string>(args.begin() + 3, args.end()), range, counter_set);
    if (!problem.empty()) return Refuse(problem + " Es wurde nichts geändert.");
    if (add && !counter_set) range.next_counter = range.start;
    source->SaveRange(range, add);
    std::cout << "Bereich " << range.name << (add ? " angelegt" : " geändert")
              << ", nächste Nummer: " << source->ReadNextNumberOf(range.name) << '\n';
    return 0;
}

}  // namespace vexo::tool
