/*
 * Checks the data folder left behind by reliability tests, and builds the settings those tests
 * start from. CheckFiles takes the texts of vexo.ini and vexolog.csv and collects faults, the
 * counter, the count of log lines and the set of logged numbers. The first CheckDataFolder reads
 * both files from a TestPlatform's data folder, the second from SettingsPath and LogPath.
 * ExpectNextDrawWorks uses the second to compare the folder before and after one draw.
 */
#include "data_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "counter.h"
#include "files.h"
#include "ini_file.h"
#include "issue_log.h"
#include "settings.h"

namespace vexo::testing {
namespace {

// Only the first line may be this header; any other first line is reported as a missing header and
// is then checked as an entry.
const std::string kHeader = "VEXO:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255";

struct Key {
    const char* section;
    const char* key;
    const char* value;
};
// These are the values ReliabilitySettings writes; a run must leave each one unchanged.
const Key kKeptKeys[] = {
    {"Optionen", "TextBefore", "\"RE-\""},
    {"Optionen", "Padding", "5"},
    {"Optionen", "LeadingText", "0"},
    {"InfoPath", "xNameSpace", "xmlns:my=\"urn:vexo\""},
    {"InfoPath", "xPath", "/my:Rechnung/my:Nummer"},
    {"InfoPath", "SaveFolder", "C:\\Rechnungen"},
};

}  // namespace

// The counter is the next number to be drawn: ExpectNextDrawWorks expects a draw to return
// NumberText of it. Every line ends in CR LF, which CheckFiles demands.
std::string ReliabilitySettings(int64_t counter) {
    return "[Optionen]\r\nTextBefore=\"RE-\"\r\nPadding=5\r\nLeadingText=0\r\n\r\n"
           "[Zaehler]\r\nCounter=" +
           std::to_string(counter) +
           "\r\n\r\n[InfoPath]\r\nxNameSpace=xmlns:my=\"urn:vexo\"\r\n"
           "xPath=/my:Rechnung/my:Nummer\r\nSaveFolder=C:\\Rechnungen\r\n";
}

// For example, 42 gives "RE-000042", the form the log pattern matches.
std::string NumberText(int64_t counter) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "RE-%06lld", static_cast<long long>(counter));
    return buf;
}

namespace {

// Faults are collected one per line, so an empty string means none were found. A bad line break or
// an unreadable counter ends the check at once, because the later steps rely on both.
DataCheck CheckFiles(const std::string& ini_text, const std::string& log) {
    DataCheck c;
    auto fault = [&c](const std::string& text) { c.faults += text + "\n"; };

    for (size_t i = 0; i < ini_text.size(); ++i) {
        bool lone_lf = ini_text[i] == '\n' && (i == 0 || ini_text[i - 1] != '\r');
        bool lone_cr = ini_text[i] == '\r' && (i + 1 == ini_text.size() || ini_text[i + 1] != '\n');
        if (lone_lf || lone_cr) return fault("vexo.ini: a line break other than CR LF"), c;
    }
    IniFile ini(ini_text);
    for (const Key& k : kKeptKeys) {
        auto v = ini.Value(k.section, k.key);
        if (!v || *v != k.value) fault(std::string("vexo.ini lost ") + k.section + "." + k.key);
    }
    auto counter = ini.Value("Zaehler", "Counter");
    if (!counter || counter->empty() ||
        counter->find_first_not_of("0123456789") != std::string::npos)
        return fault("vexo.ini: no counter"), c;
    c.counter = std::stoll(*counter);

    // An empty log is accepted, since no number has been drawn yet.
    if (log.empty()) return c;
    if (log.size() < 2 || log.compare(log.size() - 2, 2, "\r\n") != 0)
        fault("vexolog.csv: does not end with a whole line");
    const std::regex line_form(
        "\"RE-(\\d{6})\"; \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d; \"[^\"]*\"; \"[^\"]*\"; ");
    size_t start = 0;
    bool first = true;
    while (start < log.size()) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) break;  // reported above
        std::string line = log.substr(start, end - start);
        start = end + 2;
        if (first && line == kHeader) {
            first = false;
            continue;
        }
        if (first) fault("vexolog.csv: no header");
        first = false;
        std::smatch m;
        // A lone CR or LF inside a line would still match the quoted fields of the pattern, so it
        // is rejected here.
        if (line.find_first_of("\r\n") != std::string::npos ||
            !std::regex_match(line, m, line_form)) {
            fault("vexolog.csv: broken line: " + line);
            continue;
        }
        ++c.log_lines;
        int64_t n = std::stoll(m[1].str());
        if (!c.logged.insert(n).second) fault("vexolog.csv: logged twice: " + line);
        // A logged number must already have been drawn. With counter 7, RE-000006 passes and
        // RE-000007 is a fault.
        if (n >= c.counter)
            fault("vexolog.csv: " + line + " not below the counter " + std::to_string(c.counter));
    }
    return c;
}

}  // namespace

DataCheck CheckDataFolder(const TestPlatform& platform) {
    return CheckFiles(platform.ReadDataFile("vexo.ini"), platform.ReadDataFile("vexolog.csv"));
}

DataCheck CheckDataFolder() {
    return CheckFiles(files::ReadAll(SettingsPath()).value_or(""),
                      files::ReadAll(LogPath()).value_or(""));
}

void ExpectNextDrawWorks(const TestPlatform&) {
    ExpectNextDrawWorks();
}

// The draw should return the old counter, raise the counter by one, and log exactly that number.
void ExpectNextDrawWorks() {
    DataCheck before = CheckDataFolder();
    EXPECT_EQ(DrawNumber("Makro "), NumberText(before.counter));
    DataCheck after = CheckDataFolder();
    EXPECT_EQ(after.faults, "");
    EXPECT_EQ(after.counter, before.counter + 1);
    EXPECT_EQ(after.log_lines, before.log_lines + 1);
    EXPECT_EQ(after.logged.count(before.counter), 1u);
}

}  // namespace vexo::testing
