// What "Prüfen" shows of a check: every finding named with its entry, and a verdict that is
// "in Ordnung" only for an intact chain without numbers issued twice.
#include "check_summary.h"

#include <gtest/gtest.h>

#include <functional>

namespace vexo::forms {
namespace {

using journal::CheckReport;
using journal::GapReason;

CheckReport Clean() {
    CheckReport r;
    r.entries = 6;
    r.issued = 4;
    r.voided = 1;
    r.counter_sets = 1;
    r.ranges = {"Standard"};
    r.first_number = "RE-0001";
    r.last_number = "RE-0004";
    return r;
}

bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

TEST(CheckSummary, NamesEachFindingAndGivesTheVerdict) {
    struct Case {
        const char* what;
        std::function<void(CheckReport&)> change;
        std::vector<std::string> lines;
        bool passed;
    } cases[] = {
        {"a clean journal",
         [](CheckReport&) {},
         {"Einträge: 6", "Bereiche: Standard",
          "Vergeben: 4, nicht eingefügt: 0, storniert: 1, Zähler gesetzt: 1",
          "Erste Nummer: RE-0001, letzte Nummer: RE-0004", "Kette: unversehrt",
          "Doppelt vergeben: keine", "Lücken: keine", "Abweichungen von vexolog.csv: keine"},
         true},
        {"a broken chain",
         [](CheckReport& r) {
             r.broken = journal::BrokenChain{3, "Prüfsumme stimmt nicht"};
         },
         {"Kette unterbrochen bei Eintrag 3: Prüfsumme stimmt nicht"},
         false},
        {"a number issued twice",
         [](CheckReport& r) {
             r.duplicates = {{"RE-0002", {2, 5}}};
         },
         {"Doppelt vergeben: 1", "  RE-0002 (Einträge 2, 5)"},
         false},
        // Gaps and log differences are reported, but the chain still holds.
        {"gaps, explained or not",
         [](CheckReport& r) {
             r.gaps = {{"Standard", 3, 3, GapReason::Voided},
                       {"Standard", 7, 9, GapReason::Unexplained},
                       {"Standard", 12, 20, GapReason::CounterSet},
                       {"Standard", 22, 22, GapReason::NotPlaced}};
         },
         {"Lücken: 4", "  Standard, Zähler 3: storniert",
          "  Standard, Zähler 7 bis 9: nicht erklärt",
          "  Standard, Zähler 12 bis 20: Zähler gesetzt", "  Standard, Zähler 22: nicht eingefügt"},
         true},
        {"log lines that differ",
         [](CheckReport& r) {
             r.log_differences = {{4, 3, "Nummer geändert"}, {0, 5, "Zeile fehlt"}};
         },
         {"Abweichungen von vexolog.csv: 2", "  Zeile 4 (Eintrag 3): Nummer geändert",
          "  keine Zeile (Eintrag 5): Zeile fehlt"},
         true},
        {"an empty journal",
         [](CheckReport& r) { r = CheckReport{}; },
         {"Einträge: 0", "Bereiche: keine", "Kette: unversehrt"},
         true},
    };
    for (const Case& c : cases) {
        CheckReport report = Clean();
        c.change(report);
        std::string text = CheckSummaryText(report);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(HasLine(text, line)) << c.what << ": " << line << "\n" << text;
        std::string verdict = text.substr(text.rfind('\n') + 1);
        EXPECT_EQ(verdict, c.passed ? "Ergebnis: in Ordnung"
                                    : "Ergebnis: FEHLER – das Journal ist nicht in Ordnung")
            << c.what;
        if (report.first_number.empty()) {
            EXPECT_EQ(text.find("Erste Nummer"), std::string::npos) << c.what;
        }
    }
}

}  // namespace
}  // namespace vexo::forms
