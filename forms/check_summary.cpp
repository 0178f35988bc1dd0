#include "check_summary.h"

#include <string_view>

namespace vexo::forms {
namespace {

std::string_view GapReasonText(journal::GapReason reason) {
    switch (reason) {
        case journal::GapReason::Voided: return "storniert";
        case journal::GapReason::NotPlaced: return "nicht eingefügt";
        case journal::GapReason::CounterSet: return "Zähler gesetzt";
        case journal::GapReason::Unexplained: break;
    }
    return "nicht erklärt";
}

std::string Counters(const journal::Gap& gap) {
    if (gap.first_counter == gap.last_counter) return "Zähler " + std::to_string(gap.first_counter);
    return "Zähler " + std::to_string(gap.first_counter) + " bis " +
           std::to_string(gap.last_counter);
}

// "keine", or how many, as the heading of a list.
std::string CountOrNone(size_t count) {
    return count == 0 ? "keine" : std::to_string(count);
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

}  // namespace

std::string CheckSummaryText(const journal::CheckReport& r) {
    std::string text = "Einträge: " + std::to_string(r.entries) + "\n";
    text +=
        "Bereiche: " + (r.ranges.empty() ? std::string("keine") : Joined(r.ranges, ", ")) + "\n";
    text += "Vergeben: " + std::to_string(r.issued) +
            ", nicht eingefügt: " + std::to_string(r.not_placed) +
            ", storniert: " + std::to_string(r.voided) +
            ", Zähler gesetzt: " + std::to_string(r.counter_sets) + "\n";
    if (!r.first_number.empty())
        text += "Erste Nummer: " + r.first_number + ", letzte Nummer: " + r.last_number + "\n";

    if (r.broken)
        text += "Kette unterbrochen bei Eintrag " + std::to_string(r.broken->sequence) + ": " +
                r.broken->what + "\n";
    else
        text += "Kette: unversehrt\n";

    text += "Doppelt vergeben: " + CountOrNone(r.duplicates.size()) + "\n";
    for (const journal::Duplicate& d : r.duplicates) {
        std::vector<std::string> sequences;
        for (int64_t s : d.sequences) sequences.push_back(std::to_string(s));
        text += "  " + d.number + " (Einträge " + Joined(sequences, ", ") + ")\n";
    }

    text += "Lücken: " + CountOrNone(r.gaps.size()) + "\n";
    for (const journal::Gap& g : r.gaps)
        text += "  " + g.range + ", " + Counters(g) + ": " + std::string(GapReasonText(g.reason)) +
                "\n";

    text += "Abweichungen von vexolog.csv: " + CountOrNone(r.log_differences.size()) + "\n";
    for (const journal::LogDifference& d : r.log_differences) {
        text += "  ";
        text += d.log_line > 0 ? "Zeile " + std::to_string(d.log_line) : "keine Zeile";
        if (d.sequence > 0) text += " (Eintrag " + std::to_string(d.sequence) + ")";
        text += ": " + d.what + "\n";
    }

    text +=
        r.Passed() ? "Ergebnis: in Ordnung" : "Ergebnis: FEHLER – das Journal ist nicht in Ordnung";
    return text;
}

}  // namespace vexo::forms
