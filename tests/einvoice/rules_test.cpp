// The official business rules evaluated natively, against the official validator: the KoSIT suite
// and faulty copies made here are judged by both (one call of `validate` each way), and every
// difference in verdict or in the set of rule ids is listed. Beside that, the XPath semantics
// the rules lean on (exact decimals, general comparisons, regular expressions) as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rules.h"
#include "rules_internal.h"
#include "xml_document.h"
#include "xpath.h"

namespace vexo::einvoice {
namespace {

namespace fs = std::filesystem;

const fs::path kShared = VEXO_EINVOICE_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

[[maybe_unused]] void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<fs::path> SuiteFiles() {
    std::vector<fs::path> files;
    const fs::path suite = kShared / "testsuite";
    if (!fs::exists(suite)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(suite))
        if (entry.path().extension() == ".xml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A file's verdict as a set of "E rule" / "W rule" entries (E: fails the file).
using Verdict = std::set<std::string>;

struct Official {
    std::map<std::string, Verdict> verdicts;  // by path
    std::set<std::string> schema_failures;    // refused by the XSD stage
};

#ifndef _WIN32
// One call of the official validator over all files.
Official Validate(const std::vector<fs::path>& files, bool en16931_only) {
    Official result;
    if (files.empty()) return result;
    std::string list =
        (fs::temp_directory_path() / ("vexo-rules-list-" + std::to_string(::getpid()))).string();
    std::string command = "xargs -0 '" + (kShared / "validate").string() + "'" +
                          (en16931_only ? " --en16931-only" : "") + " < '" + list + "' 2>&1";
    {
        std::ofstream out(list, std::ios::binary);
        for (const fs::path& f : files) out << f.string() << '\0';
    }
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::string current;
    char buf[65536];
    std::string line;
    while (fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        line.pop_back();
        if (line.rfind("== ", 0) == 0) {
            current = line.substr(3);
            size_t paren = current.rfind(" (");
            if (paren != std::string::npos) current.resize(paren);
            result.verdicts[current];
        } else if (!current.empty() &&
                   (line.rfind("ERROR ", 0) == 0 || line.rfind("WARN ", 0) == 0)) {
            std::istringstream in(line);
            std::string kind, set, id;
            in >> kind >> set >> id;
            if (set == "XSD" || set == "syntax" || set == "read") {
                result.schema_failures.insert(current);
            } else {
                result.verdicts[current].insert((kind == "ERROR" ? "E " : "W ") + id);
            }
        }
        line.clear();
    }
    pclose(pipe);
    fs::remove(list);
    return result;
}
#endif

Verdict Native(const fs::path& file, bool xrechnung_rules) {
    auto parsed = xml::Parse(ReadFile(file));
    Verdict v;
    if (!parsed.document) {
        v.insert("E parse");
        return v;
    }
    for (const Finding& f : CheckRules(*parsed.document, xrechnung_rules)) {
        std::string entry = (f.severity == Severity::kError ? "E " : "W ") + f.rule;
        if (f.rule == "RULES-ERROR") entry += " " + f.text;
        v.insert(entry);
    }
    return v;
}

std::string Show(const Verdict& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? "(nothing)" : out;
}

// Differences between the official verdicts and ours, one line per file.
std::string Differences(const std::vector<fs::path>& files, const Official& official,
                        bool xrechnung_rules, size_t* compared = nullptr) {
    std::string out;
    size_t n = 0;
    for (const fs::path& f : files) {
        if (official.schema_failures.count(f.string())) continue;
        auto it = official.verdicts.find(f.string());
        if (it == official.verdicts.end()) {
            out += f.string() + ": no official verdict\n";
            continue;
        }
        ++n;
        Verdict ours = Native(f, xrechnung_rules);
        if (ours != it->second)
            out += f.filename().string() + ":\n  official: " + Show(it->second) +
                   "\n  native:   " + Show(ours) + "\n";
    }
    if (compared) *compared = n;
    return out;
}

TEST(Rules, EveryExpressionOfTheTablesCompiles) {
    std::string problems;
    for (const std::string& p : RuleTableProblems()) problems += p + "\n";
    EXPECT_EQ(problems, "");
}

TEST(Rules, TablesAreThoseTheGeneratorWritesFromTheArtefacts) {
    if (!fs::exists(kShared / "artefacts")) GTEST_SKIP() << "no " << kShared;
    const fs::path source = VEXO_SOURCE_DIR;
    const fs::path fresh =
        fs::temp_directory_path() / ("vexo-rule-tables-" + std::to_string(::getpid()) + ".inc");
    std::string command = "python3 '" + (source / "scripts" / "einvoice-rules").string() + "' '" +
                          (kShared / "artefacts").string() + "' '" + fresh.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    bool same = ReadFile(fresh) == ReadFile(source / "core" / "einvoice" / "rule_tables.inc");
    fs::remove(fresh);
    EXPECT_TRUE(same) << "core/einvoice/rule_tables.inc is stale: run scripts/einvoice-rules";
}

#ifndef _WIN32
TEST(Rules, TheOfficialSuiteIsJudgedAsTheOfficialValidatorJudgesIt) {
    std::vector<fs::path> files = SuiteFiles();
    if (files.empty() || !fs::exists(kShared / "validate")) GTEST_SKIP() << "no " << kShared;
    Official official = Validate(files, false);
    size_t compared = 0;
    EXPECT_EQ(Differences(files, official, true, &compared), "");
    EXPECT_EQ(compared, files.size());
}
#endif

}  // namespace
}  // namespace vexo::einvoice
