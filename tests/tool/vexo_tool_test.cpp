// The vexo command as scripts use it: output, exit codes, files, and several at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "command_table.h"
#include "settings.h"
#include "support/process.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

using testing::Run;
using testing::TestPlatform;

class VexoTool : public ::testing::Test {
protected:
    TestPlatform platform;
    std::string exe = testing::SiblingProgram("vexo");

    testing::RunResult Vexo(std::vector<std::string> args) {
        // --utf8: the output is compared as UTF-8, whatever the console's code page.
        args.insert(args.begin(), {exe, "--utf8", "--app-data", platform.app_data});
        return testing::Run(args);
    }
};

TEST_F(VexoTool, NextShowsTheNumberAndChangesNothing) {
    auto r = Vexo({"next"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "0001\n");
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));

    platform.WriteDataFile("vexo.ini",
                           "[Optionen]\r\nTextBefore=\"RE \"\r\nPadding=5\r\nLeadingText=1\r\n"
                           "[Zaehler]\r\nCounter=77\r\n");
    EXPECT_EQ(Vexo({"next"}).out, "000077RE \n");
}

TEST_F(VexoTool, DrawIssuesNumbersAndLogsEachAsAMacro) {
    auto r = Vexo({"draw", "3"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "0001\n0002\n0003\n");
    EXPECT_EQ(Vexo({"draw"}).out, "0004\n");
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "[Zaehler]\r\nCounter=5\r\n");

    std::string log = platform.ReadDataFile("vexolog.csv");
    std::regex line(
        "\"000[1-4]\"; \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d; \"Makro \"; \"[^\"]*\"; ");
    std::istringstream in(log);
    std::string l;
    std::getline(in, l);
    EXPECT_EQ(l, "VEXO:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255\r");
    int lines = 0;
    while (std::getline(in, l)) {
        ASSERT_EQ(l.back(), '\r');
        l.pop_back();
        EXPECT_TRUE(std::regex_match(l, line)) << l;
        ++lines;
    }
    EXPECT_EQ(lines, 4);

    auto table = Vexo({"log"});
    EXPECT_EQ(table.exit_code, 0);
    EXPECT_EQ(table.out.substr(0, table.out.find('\n')),
              "Vexo  Datum                Anwendung  Benutzer");
    EXPECT_NE(table.out.find("\n0004  "), std::string::npos) << table.out;
}

TEST_F(VexoTool, WrongCommandLinesShowUsage) {
    for (std::vector<std::string> args : {std::vector<std::string>{},
                                          {"draw", "0"},
                                          {"draw", "x"},
                                          {"draw", "1", "2"},
                                          {"next", "now"},
                                          {"frobnicate"}}) {
        auto r = Vexo(args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find("Aufruf: vexo"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));
}

TEST_F(VexoTool, AWrongCommandLineSaysWhatIsWrongBeforeTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{}, "vexo: Es fehlt der Befehl."},
        {{"frobnicate"}, "vexo: Unbekannter Befehl \"frobnicate\"."},
        {{"draw", "0"}, "vexo: Die Anzahl \"0\" ist keine ganze Zahl von 1 bis 1000000."},
        {{"draw", "1", "2"}, "vexo: Zu viele Angaben nach \"draw\": \"2\"."},
        {{"next", "now"}, "vexo: Zu viele Angaben nach \"next\": \"now\"."},
        {{"team"}, "vexo: Nach \"team\" fehlt der Befehl."},
        {{"team", "connect"}, "vexo: Nach \"team connect\" fehlt die Verbindung."},
        {{"team", "off", "now"}, "vexo: Unbekannte Angabe \"now\" nach \"team off\"."},
        {{"team", "init", "--range"}, "vexo: Nach --range fehlt der Wert."},
        {{"team", "sql", "oracle"}, "vexo: \"team sql\" kennt nur postgresql und sqlserver."},
    };
    for (const auto& c : cases) {
        auto r = Vexo(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.reason;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.reason);
        EXPECT_NE(r.err.find("\n\nAufruf: vexo"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));
}

TEST_F(VexoTool, AnEmptyOrMissingAppDataFolderIsRefused) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{exe, "--app-data", "", "next"}, {exe, "--app-data"}}) {
        auto r = testing::Run(args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "vexo: Nach --app-data fehlt der Ordner.");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(VexoTool, LogWithoutALogSaysThereIsNoneYet) {
    auto r = Vexo({"log"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind("Es gibt noch kein Logfile (", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("vexolog.csv)"), std::string::npos) << r.out;
    EXPECT_FALSE(platform.DataFileExists("vexolog.csv"));
}

TEST_F(VexoTool, EachCommandHasItsOwnHelp) {
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const Case cases[] = {
        {{"next", "--help"}, "Aufruf: vexo next"},
        {{"draw", "--help"}, "Aufruf: vexo draw [N]"},
        {{"log", "-h"}, "Aufruf: vexo log"},
        {{"team", "--help"}, "Aufruf: vexo [--app-data ORDNER] [--utf8] team BEFEHL"},
        {{"team", "off", "--help"}, "Aufruf: vexo [--app-data ORDNER] [--utf8] team BEFEHL"},
    };
    for (const auto& c : cases) {
        auto r = Vexo(c.args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line);
    }
    EXPECT_FALSE(platform.DataFileExists("vexo.ini"));
}

// The words that name a command: "draw", "team off".
std::vector<std::string> WordsOf(const tool::Command& c) {
    if (!*c.group) return {c.name};
    if (!*c.name) return {c.group};
    return {c.group, c.name};
}

// A command line the command takes, from its entry: each operand, and its first option with a
// value and its first flag.
std::vector<std::string> SampleLineOf(const tool::Command& c) {
    std::vector<std::string> line = WordsOf(c);
    for (const tool::Operand& o : c.operands)
        line.push_back(o.kind == tool::OperandKind::Count ? "2" : o.name);
    bool value = false, flag = false;
    for (const tool::Option& o : c.options) {
        if (o.value ? value : flag) continue;
        (o.value ? value : flag) = true;
        line.push_back(o.name);
        if (o.value) line.push_back(o.value);
    }
    return line;
}

// docs/cli.md quotes every help text and has a section for every command of the table; a help
// changed without the reference, or a command added without it, fails here.
TEST_F(VexoTool, TheReferenceQuotesEveryHelpAsPrinted) {
    std::string path = std::string(VEXO_SOURCE_DIR) + "/docs/cli.md";
#ifdef _WIN32
    path = "Z:" + path;  // the Unix root as Wine maps it
#endif
    std::ifstream in(std::filesystem::u8path(path));
    const std::string reference(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(reference.empty());
    std::vector<std::vector<std::string>> helps = {{"--help"}};
    for (const tool::Command& c : tool::kCommands) {
        std::string section = *c.group ? c.group : c.name;
        EXPECT_NE(reference.find("\n## `vexo " + section + "`\n"), std::string::npos)
            << "docs/cli.md has no section for " << section;
        if (helps.back()[0] != section) helps.push_back({section, "--help"});
        // Each form of a command has a help of its own.
        if (*c.group && *c.name && tool::FindGroup(c.group)->forms)
            helps.push_back({section, c.name, "--help"});
    }
    for (const auto& args : helps) {
        auto r = Vexo(args);
        ASSERT_EQ(r.exit_code, 0);
        const tool::Group* group = tool::FindGroup(args[0]);
        EXPECT_EQ(r.out, args.size() == 1   ? tool::GeneralHelp()
                         : args.size() == 3 ? tool::HelpOf(*tool::FindCommand(args[0], args[1]))
                         : group            ? tool::HelpOfGroup(*group)
                                            : tool::HelpOf(*tool::FindCommand(args[0])));
        EXPECT_NE(reference.find("```text\n" + r.out + "```\n"), std::string::npos)
            << "docs/cli.md lacks the help of: " << args[0] << "\n"
            << r.out;
    }
}

// The command line run in this process, against the test's platform, with what it prints.
testing::RunResult RunHere(const std::vector<std::string>& args) {
    struct Redirect {
        std::ostream& stream;
        std::streambuf* former;
        Redirect(std::ostream& s, std::ostringstream& to)
            : stream(s), former(s.rdbuf(to.rdbuf())) {}
        ~Redirect() { stream.rdbuf(former); }
    };
    std::ostringstream out, err;
    testing::RunResult r;
    {
        Redirect o(std::cout, out), e(std::cerr, err);
        r.exit_code = tool::RunCommandLine(args);
    }
    r.out = out.str();
    r.err = err.str();
    return r;
}

// --help anywhere on a command's line shows that command's help, and nothing runs: in this
// process at every position of each command's line, and as the program at a few.
TEST_F(VexoTool, HelpAnywhereOnTheLineShowsTheHelpOfTheCommand) {
    for (const tool::Command& c : tool::kCommands) {
        const std::vector<std::string> line = SampleLineOf(c);
        const std::string expected = tool::HelpOf(c);
        // "--help" at every position; "-h", taken alike, once.
        std::vector<std::pair<size_t, const char*>> placings = {{line.size(), "-h"}};
        for (size_t at = 0; at <= line.size(); ++at) placings.emplace_back(at, "--help");
        for (const auto& [at, help] : placings) {
            std::vector<std::string> args = line;
            args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), help);
            std::string shown = "vexo";
            for (const auto& a : args) shown += " " + a;
            auto r = RunHere(args);
            EXPECT_EQ(r.exit_code, 0) << shown << "\n" << r.err;
            EXPECT_EQ(r.out, expected) << shown;
            EXPECT_EQ(r.err, "") << shown;
        }
    }
    for (const char* file : {"vexo.ini", "vexojournal.csv", "vexolog.csv", "vexo.lock"})
        EXPECT_FALSE(platform.DataFileExists(file)) << file << ": a help ran its command";

    testing::TempFolder fresh;
    const std::string app_data = fresh.path() + "/Neu";
    for (std::vector<std::string> args : {std::vector<std::string>{"range", "add", "--help"},
                                          {"--help", "draw", "3"},
                                          {"void", "0001", "--reason", "-h"}}) {
        const std::string expected = RunHere(args).out;
        args.insert(args.begin(), {exe, "--utf8", "--app-data", app_data});
        auto r = testing::Run(args);
        EXPECT_EQ(r.exit_code, 0) << args[4];
        EXPECT_EQ(r.out, expected) << args[4];
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(app_data)))
        << "a help made the data folder";
}

// A PC where Vexo never ran: no data folder yet. Each command makes it where it writes,
// answers plainly where it only reads, and none fails for the missing folder.
TEST_F(VexoTool, EveryCommandStartsOnAFreshPc) {
    testing::TempFolder exported;
    std::ofstream(std::filesystem::u8path(exported.path() + "/leer.json")) << "{}";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string begins;  // stdout, or stderr when the status is not 0
    };
    const Case cases[] = {
        {{"next"}, 0, "0001\n"},
        {{"draw"}, 0, "0001\n"},
        {{"ranges"}, 0, "Bereich "},
        {{"range", "add", "Rechnung", "--text-before", "RE-", "--date-part", "JJJJ", "--text-after",
          "-", "--digits", "4", "--restart", "yearly"},
         0,
         "Bereich Rechnung angelegt, nächste Nummer: RE-"},
        {{"range", "set", "Standard", "--digits", "5"},
         0,
         "Bereich Standard geändert, nächste Nummer: 00001\n"},
        {{"log"}, 0, "Es gibt noch kein Logfile ("},
        {{"check"}, 0, "Es wurde noch keine Nummer vergeben; es gibt kein Journal ("},
        {{"void", "0001", "--reason", "Test"}, 1, "vexo: Die Nummer 0001 steht nicht im Journal"},
        {{"export", exported.path() + "/pruefung"}, 0, "Es wurde noch keine Nummer vergeben"},
        {{"erechnung", exported.path() + "/gibt-es-nicht.json"}, 1, "vexo: "},
        // The read-only forms read the seller settings and the file, and make nothing.
        {{"erechnung", "--pruefen", exported.path() + "/leer.json"},
         1,
         "vexo: Die E-Rechnung kann nicht erstellt werden:\nBT-"},
        {{"erechnung", "--auslesen", exported.path() + "/gibt-es-nicht.pdf"},
         1,
         "vexo: Die Datei "},
        {{"erechnung", "--ersetzen", exported.path() + "/leer.json", "--nummer", "0001", "--grund",
          "Test"},
         1,
         "vexo: "},
        {{"erechnung", "--storno", "0001"}, 1, "vexo: Die Nummer 0001 wurde nie vergeben"},
        {{"eingang", exported.path() + "/gibt-es-nicht.xml", "--pruefen"}, 1, "vexo: "},
        {{"eingang", "--liste"}, 0, "Es ist keine eingegangene E-Rechnung archiviert.\n"},
        {{"rechnungssteller"}, 0, "Es sind noch keine Angaben zum Rechnungssteller gesetzt"},
        {{"team", "connect", "DSN=VexoGibtEsNicht"}, 1, "vexo: "},
        {{"team", "test"}, 1, "vexo: In vexo.ini ist keine Team-Verbindung eingetragen."},
        {{"team", "init"}, 1, "vexo: In vexo.ini ist keine Team-Verbindung eingetragen."},
        {{"team", "migrate"}, 1, "vexo: In vexo.ini ist keine Team-Verbindung eingetragen."},
        {{"team", "off"}, 0, "Der Team-Betrieb ist an diesem PC nicht eingeschaltet."},
        {{"team", "sql"}, 0, "-- "},
    };
    std::set<const tool::Command*> covered;
    for (const Case& c : cases) {
        const tool::Command* command =
            tool::FindCommand(c.args[0], c.args.size() > 1 ? c.args[1] : "");
        ASSERT_NE(command, nullptr) << c.args[0];
        covered.insert(command);
        testing::TempFolder fresh;
        const std::string app_data = fresh.path() + "/Neu";
        auto r = testing::Run([&] {
            std::vector<std::string> args{exe, "--utf8", "--app-data", app_data};
            args.insert(args.end(), c.args.begin(), c.args.end());
            return args;
        }());
        const std::string what = tool::FullName(*command);
        EXPECT_EQ(r.exit_code, c.status) << what << "\n" << r.out << r.err;
        EXPECT_EQ((c.status == 0 ? r.out : r.err).rfind(c.begins, 0), 0u) << what << "\n"
                                                                          << r.out << r.err;
        EXPECT_EQ(r.err.find("kann nicht geschrieben werden"), std::string::npos) << what;
        EXPECT_EQ(std::filesystem::exists(std::filesystem::u8path(app_data + "/Ostrak/Vexo")),
                  command->data == tool::DataUse::Writes)
            << what << ": the data folder is made where a command writes, and only there";
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(exported.path() + "/pruefung")));
    for (const tool::Command& c : tool::kCommands)
        EXPECT_EQ(covered.count(&c), 1u) << tool::FullName(c) << " has no case here";
}

TEST_F(VexoTool, FailuresAreGermanOnStderrWithStatusOne) {
    platform.WriteDataFile("vexo.ini", "[Zaehler]\r\nCounter=3\r\n");
    platform.SetReadOnly("vexo.ini", true);
    auto r = Vexo({"draw"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vexo.ini kann nicht geschrieben werden"), std::string::npos) << r.err;
    EXPECT_FALSE(platform.DataFileExists("vexolog.csv"));
}

TEST_F(VexoTool, VersionAndHelp) {
    EXPECT_EQ(Vexo({"--version"}).out, "vexo 2.2.0.0\n");
    auto help = Vexo({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("draw [N]"), std::string::npos);
}

TEST_F(VexoTool, ProcessesDrawingAtOnceNeverShareANumber) {
    constexpr int kProcesses = 4, kDraws = 100;
    testing::TempFolder outputs;
    std::vector<std::unique_ptr<testing::ChildProcess>> children;
    for (int i = 0; i < kProcesses; ++i) {
        children.push_back(std::make_unique<testing::ChildProcess>(
            std::vector<std::string>{exe, "--app-data", platform.app_data, "draw",
                                     std::to_string(kDraws)},
            outputs.path() + "/out" + std::to_string(i)));
    }
    std::set<std::string> numbers;
    int issued = 0;
    for (int i = 0; i < kProcesses; ++i) {
        std::ifstream err(
            std::filesystem::u8path(outputs.path() + "/out" + std::to_string(i) + ".err"));
        ASSERT_EQ(children[i]->Wait(), 0) << std::string(std::istreambuf_iterator<char>(err), {});
    }
    for (int i = 0; i < kProcesses; ++i) {
        std::ifstream in(std::filesystem::u8path(outputs.path() + "/out" + std::to_string(i)));
        for (std::string n; std::getline(in, n);) {
            if (!n.empty() && n.back() == '\r') n.pop_back();
            numbers.insert(n);
            ++issued;
        }
    }
    EXPECT_EQ(issued, kProcesses * kDraws);
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kProcesses * kDraws));
    EXPECT_EQ(*numbers.begin(), "0001");
    EXPECT_EQ(*numbers.rbegin(), "0400");
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "[Zaehler]\r\nCounter=401\r\n");
    std::string log = platform.ReadDataFile("vexolog.csv");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), kProcesses * kDraws + 1);
}

// check, void and export as scripts and auditors use them: exit status, output, files.
TEST_F(VexoTool, CheckPassesAnIntactJournalAndFailsATamperedOne) {
    ASSERT_EQ(Vexo({"draw", "3"}).exit_code, 0);
    auto r = Vexo({"check"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Einträge: 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Kette: unversehrt"), std::string::npos) << r.out;
    auto csv = Vexo({"check", "--csv"});
    EXPECT_EQ(csv.exit_code, 0);
    EXPECT_EQ(csv.out.rfind("Befund;Eintrag;Zeile;", 0), 0u) << csv.out;

    std::string journal = platform.ReadDataFile("vexojournal.csv");
    journal.replace(journal.find("\"0002\""), 6, "\"0009\"");
    platform.WriteDataFile("vexojournal.csv", journal);
    r = Vexo({"check"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("unterbrochen bei Eintrag 2"), std::string::npos) << r.out;
    auto draw = Vexo({"draw"});
    EXPECT_EQ(draw.exit_code, 0) << "a change before the checkpoint is the check's to find";
}

TEST_F(VexoTool, CheckRebuildTakesOverTheLogOnce) {
    ASSERT_EQ(Vexo({"draw", "2"}).exit_code, 0);
    std::remove((platform.DataFolder() + "vexojournal.csv").c_str());
    auto r = Vexo({"check", "--rebuild"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("2 Einträge übernommen"), std::string::npos) << r.err;
    EXPECT_NE(platform.ReadDataFile("vexojournal.csv")
                  .find("\"\xFC"
                        "bernommen\""),  // ANSI
              std::string::npos);
    r = Vexo({"check", "--rebuild"});
    EXPECT_NE(r.err.find("nichts übernommen"), std::string::npos) << r.err;
}

TEST_F(VexoTool, VoidRecordsTheReasonAndRefusesTwice) {
    ASSERT_EQ(Vexo({"draw", "2"}).exit_code, 0);
    auto r = Vexo({"void", "0001", "--reason", "Testrechnung"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(platform.ReadDataFile("vexojournal.csv").find("\"storniert\";\"0001\""),
              std::string::npos);
    r = Vexo({"void", "0001", "--reason", "nochmal"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("bereits am"), std::string::npos) << r.err;
    r = Vexo({"void", "0077", "--reason", "x"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("nie vergeben"), std::string::npos) << r.err;
    EXPECT_EQ(Vexo({"void", "0002"}).exit_code, 2) << "the reason is required";
    EXPECT_EQ(Vexo({"check"}).exit_code, 0);
}

TEST_F(VexoTool, ExportWritesTheAuditorsFiles) {
    ASSERT_EQ(Vexo({"draw", "2"}).exit_code, 0);
    testing::TempFolder out;
    auto r = Vexo({"export", out.path(), "--from", "2000-01-01"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("2 Einträge exportiert"), std::string::npos) << r.out;
    for (const char* name : {"vexojournal.csv", "index.xml", "pruefbericht.txt"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(out.path() + "/" + name)))
            << name;
    r = Vexo({"export", out.path(), "--to", "31.13.2008"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("\"31.13.2008\" ist kein Datum"), std::string::npos) << r.err;
}

TEST_F(VexoTool, RangesAreSetUpDrawnFromAndListed) {
    auto added = Vexo({"range", "add", "Rechnung", "--text-before", "RE-", "--date-part", "JJJJ",
                       "--text-after", "-", "--digits", "4", "--restart", "yearly"});
    EXPECT_EQ(added.exit_code, 0) << added.err;
    std::regex first("Bereich Rechnung angelegt, nächste Nummer: RE-\\d{4}-0001\n");
    EXPECT_TRUE(std::regex_match(added.out, first)) << added.out;
    auto gs = Vexo({"range", "add", "Gutschrift", "--text-before", "GS", "--digits", "2",
                    "--counter-first", "--start", "7"});
    EXPECT_EQ(gs.exit_code, 0) << gs.err;

    EXPECT_TRUE(std::regex_match(Vexo({"draw", "2", "--range", "Rechnung"}).out,
                                 std::regex("RE-(\\d{4})-0001\nRE-\\1-0002\n")));
    EXPECT_EQ(Vexo({"draw", "--range", "gutschrift"}).out, "07GS\n");
    EXPECT_EQ(Vexo({"next", "--range", "Gutschrift"}).out, "08GS\n");
    EXPECT_EQ(Vexo({"next"}).out, "0001\n");  // Standard untouched
    EXPECT_EQ(Vexo({"range", "set", "Gutschrift", "--inactive"}).exit_code, 0);

    auto table = Vexo({"ranges"});
    EXPECT_EQ(table.exit_code, 0) << table.err;
    EXPECT_TRUE(std::regex_match(table.out, std::regex("Bereich +Nächste Nummer +Neubeginn +Aktiv\n"
                                                       "Standard +0001 +nie +ja\n"
                                                       "Rechnung +RE-\\d{4}-0003 +jährlich +ja\n"
                                                       "Gutschrift +08GS +nie +nein\n")))
        << table.out;
    auto inactive = Vexo({"draw", "--range", "Gutschrift"});
    EXPECT_EQ(inactive.exit_code, 1);
    EXPECT_NE(inactive.err.find("deaktiviert"), std::string::npos) << inactive.err;
    auto unknown = Vexo({"next", "--range", "Angebot"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.err.find("Vorhanden: Standard, Rechnung, Gutschrift"), std::string::npos)
        << unknown.err;
}

// A range refused for what it is, not for how it was asked: status 1, as docs/cli.md says.
TEST_F(VexoTool, ARefusedRangeIsStatusOneAndChangesNothing) {
    ASSERT_EQ(Vexo({"range", "add", "Rechnung"}).exit_code, 0);
    const std::string ini = platform.ReadDataFile("vexo.ini");
    struct Refused {
        std::vector<std::string> args;
        const char* message;
    };
    const Refused cases[] = {
        {{"range", "set", "Angebot", "--digits", "3"}, "Vorhanden: Standard, Rechnung"},
        {{"range", "add", "rechnung"}, "Rechnung"},
        {{"range", "set", "Standard", "--inactive"}, "Standard"},
    };
    for (const Refused& c : cases) {
        auto r = Vexo(c.args);
        EXPECT_EQ(r.exit_code, 1) << c.message << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("vexo: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini) << c.message;
    }
}

TEST_F(VexoTool, ABadRangeOptionIsNamedWithItsAcceptedValuesAndChangesNothing) {
    ASSERT_EQ(Vexo({"range", "add", "Rechnung", "--date-part", "JJJJ"}).exit_code, 0);
    std::string ini = platform.ReadDataFile("vexo.ini");
    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    const Bad bads[] = {
        {{"--date-part", "YYYY"}, "\"YYYY\" für --date-part. Erlaubt: none, JJJJ, JJ, JJJJ/MM"},
        {{"--separator", "_"}, "\"_\" für --separator. Erlaubt: none, space, -, /, ."},
        {{"--digits", "9"}, "\"9\" für --digits. Erlaubt: eine ganze Zahl von 1 bis 8"},
        {{"--digits", "0"}, "für --digits"},
        {{"--start", "0"}, "für --start. Erlaubt: eine ganze Zahl von 1 bis 99.999.999"},
        {{"--counter", "1e3"}, "für --counter"},
        {{"--restart", "weekly"}, "\"weekly\" für --restart. Erlaubt: never, yearly, monthly"},
        {{"--restart"}, "Die Option --restart braucht einen Wert"},
        {{"--colour", "rot"}, "Unbekannte Option \"--colour\""},
        {{"--restart", "monthly"}, "soll monatlich neu beginnen"},
    };
    for (const Bad& bad : bads) {
        for (const char* verb : {"add", "set"}) {
            std::vector<std::string> args{"range", verb,
                                          verb == std::string("add") ? "Neu" : "Rechnung"};
            args.insert(args.end(), bad.args.begin(), bad.args.end());
            auto r = Vexo(args);
            EXPECT_NE(r.exit_code, 0) << bad.message;
            EXPECT_NE(r.err.find(bad.message), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("Es wurde nichts geändert."), std::string::npos) << r.err;
            EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini) << bad.message;
        }
    }
}

}  // namespace
}  // namespace vexo
