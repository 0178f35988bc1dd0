// The journal file: its lines read back as written, the chain links them, and every kind of
// tampering is found and named, by the check and, where it reaches the checkpoint, by issuing.
#include <gtest/gtest.h>

#include <functional>

#include "counter.h"
#include "error.h"
#include "file_journal.h"
#include "files.h"
#include "issue_log.h"
#include "journal_check.h"
#include "journal_file.h"
#include "support/test_platform.h"

namespace vexo::journal {
namespace {

using testing::TestPlatform;

Entry Sample() {
    Entry e;
    e.sequence = 7;
    e.kind = Kind::Voided;
    e.number = "RE-2008/03-0017; \"Ω\"";  // separator, quotes, a letter 1252 lacks
    e.counter = 17;
    e.local_time = {2008, 3, 5, 14, 7, 9};
    e.utc_time = {2008, 3, 5, 13, 7, 9};
    e.application = "Excel 12.0";
    e.user = "buchhaltung";
    e.machine = "BUERO-PC";
    e.reason = "Testrechnung\r\nverworfen";
    e.refers_to = 3;
    return e;
}

TEST(JournalFile, LinesReadBackAsStoredAndTheHashCoversExactlyThat) {
    Entry e = AsStored(Sample());
    e.hash = ChainHash(kFirstPreviousHash, e);
    std::string line = FileLine(e);
    ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    auto back = ParseFileLine(line.substr(0, line.size() - 2));
    ASSERT_TRUE(back);
    // The code page lacks the omega: it reads back as the code page stores it ("?" here,
    // Windows' best fit elsewhere), and the hash covers that.
    EXPECT_EQ(back->number, FromAnsi(ToAnsi("RE-2008/03-0017; \"Ω\"")));
    EXPECT_NE(back->number, Sample().number);
    EXPECT_EQ(back->reason, "Testrechnung  verworfen");
    EXPECT_EQ(CanonicalText(*back), CanonicalText(e));
    EXPECT_EQ(ChainHash(kFirstPreviousHash, *back), back->hash);
    EXPECT_EQ(back->utc_time.hour, 13);
    EXPECT_EQ(back->refers_to, 3);
    EXPECT_EQ(back->kind, Kind::Voided);
}

TEST(JournalFile, EveryFieldIsCoveredByTheHash) {
    const Entry e = AsStored(Sample());
    const std::string hash = ChainHash(kFirstPreviousHash, e);
    const std::function<void(Entry&)> changes[] = {
        [](Entry& x) { x.sequence++; },        [](Entry& x) { x.kind = Kind::Issued; },
        [](Entry& x) { x.number += "1"; },     [](Entry& x) { x.counter++; },
        [](Entry& x) { x.range = "Filiale"; }, [](Entry& x) { x.local_time.second++; },
        [](Entry& x) { x.utc_time.hour++; },   [](Entry& x) { x.application = "Word"; },
        [](Entry& x) { x.user = "chef"; },     [](Entry& x) { x.machine = "PC2"; },
        [](Entry& x) { x.reason = ""; },       [](Entry& x) { x.refers_to = 4; },
    };
    for (const auto& change : changes) {
        Entry x = e;
        change(x);
        EXPECT_NE(ChainHash(kFirstPreviousHash, x), hash);
    }
    EXPECT_NE(ChainHash(std::string(64, '1'), e), hash) << "the previous entry counts";
}

TEST(JournalFile, FieldsCannotShiftIntoEachOther) {
    Entry a, b;
    a.application = "Excel;";
    b.application = "Excel";
    b.user = ";";
    EXPECT_NE(CanonicalText(a), CanonicalText(b));
}

// A data folder with five numbers issued, to be damaged one way at a time.
class Tampering : public ::testing::Test {
protected:
    TestPlatform platform;
    void SetUp() override {
        for (int i = 0; i < 5; ++i) DrawNumber("Makro ");
    }
    std::string Journal() const { return platform.ReadDataFile("vexojournal.csv"); }
    // The journal's lines with CR LF; [0] is the header.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string j = Journal();
        for (size_t start = 0, end; (end = j.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(j.substr(start, end - start + 2));
        return lines;
    }
    void Write(const std::vector<std::string>& lines) const {
        std::string j;
        for (const auto& l : lines) j += l;
        platform.WriteDataFile("vexojournal.csv", j);
    }
};

TEST_F(Tampering, AnUntouchedJournalPasses) {
    CheckReport r = CheckFileJournal();
    EXPECT_TRUE(r.Passed()) << FormatReport(r);
    EXPECT_EQ(r.entries, 5);
    EXPECT_EQ(r.first_number, "0001");
    EXPECT_EQ(r.last_number, "0005");
    EXPECT_TRUE(r.gaps.empty());
    EXPECT_TRUE(r.log_differences.empty()) << FormatReport(r);
}

struct Damage {
    const char* name;
    std::function<void(std::vector<std::string>&)> apply;
    int64_t entry;     // the entry the check names
    const char* what;  // part of its finding
};

const Damage kDamages[] = {
    {"NumberChanged", [](auto& l) { l[3].replace(l[3].find("0003"), 4, "0033"); }, 3, "geändert"},
    {"UserChanged", [](auto& l) { l[2].replace(l[2].find("buchhaltung"), 11, "chef"); }, 2,
     "geändert"},
    {"EntryRemoved", [](auto& l) { l.erase(l.begin() + 3); }, 3, "fehlt"},
    {"EntryInserted", [](auto& l) { l.insert(l.begin() + 3, l[1]); }, 3, "falscher Stelle"},
    {"LastEntryGarbled", [](auto& l) { l.back() = "kaputt\r\n"; }, 5, "keine lesbare Zeile"},
};

class TamperingCase : public Tampering, public ::testing::WithParamInterface<Damage> {};

TEST_P(TamperingCase, IsFoundAndTheEntryNamed) {
    auto lines = Lines();
    GetParam().apply(lines);
    Write(lines);
    CheckReport r = CheckFileJournal();
    EXPECT_FALSE(r.Passed());
    ASSERT_TRUE(r.broken);
    EXPECT_EQ(r.broken->sequence, GetParam().entry);
    EXPECT_NE(r.broken->what.find(GetParam().what), std::string::npos) << r.broken->what;
    EXPECT_NE(FormatReport(r).find("unterbrochen bei Eintrag " + std::to_string(GetParam().entry)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Damages, TamperingCase, ::testing::ValuesIn(kDamages),
                         [](const auto& d) { return std::string(d.param.name); });

TEST_F(Tampering, IssuingRefusesAChangedLastEntry) {
    auto lines = Lines();
    lines.back().replace(lines.back().find("0005"), 4, "0055");
    Write(lines);
    const std::string ini = platform.ReadDataFile("vexo.ini");
    try {
        DrawNumber("Makro ");
        ADD_FAILURE() << "issued";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("vexo check"), std::string::npos) << e.what();
    }
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);
}

TEST_F(Tampering, IssuingRefusesAJournalShorterThanItWasOrAnOlderCopy) {
    auto lines = Lines();
    lines.pop_back();
    Write(lines);
    try {
        DrawNumber("Makro ");
        ADD_FAILURE() << "issued";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Eintrag 5 fehlt"), std::string::npos) << e.what();
    }
}

TEST_F(Tampering, IssuingRefusesAChangeAnywhereOnceTheIndexIsRebuilt) {
    auto lines = Lines();
    lines[2].replace(lines[2].find("0002"), 4, "0022");
    Write(lines);
    std::remove((platform.DataFolder() + "vexojournal.idx").c_str());
    const std::string log = platform.ReadDataFile("vexolog.csv");
    EXPECT_THROW(DrawNumber("Makro "), Error);
    EXPECT_EQ(platform.ReadDataFile("vexolog.csv"), log);
}

TEST_F(Tampering, AnEditedLogLineIsNamed) {
    std::string log = platform.ReadDataFile("vexolog.csv");
    log.replace(log.find("\"0004\""), 6, "\"0044\"");
    platform.WriteDataFile("vexolog.csv", log);
    CheckReport r = CheckFileJournal();
    EXPECT_TRUE(r.Passed()) << "the journal itself is intact";
    ASSERT_EQ(r.log_differences.size(), 1u) << FormatReport(r);
    EXPECT_EQ(r.log_differences[0].log_line, 5);  // header, 0001..0003, then this
    EXPECT_EQ(r.log_differences[0].sequence, 4);
}

TEST_F(Tampering, ADeletedLogLineIsNamed) {
    std::string log = platform.ReadDataFile("vexolog.csv");
    size_t at = log.find("\"0002\"");
    log.erase(at, log.find("\r\n", at) + 2 - at);
    platform.WriteDataFile("vexolog.csv", log);
    CheckReport r = CheckFileJournal();
    ASSERT_EQ(r.log_differences.size(), 1u) << FormatReport(r);
    EXPECT_EQ(r.log_differences[0].sequence, 2);
    EXPECT_NE(r.log_differences[0].what.find("fehlt"), std::string::npos);
}

TEST(JournalCheck, DuplicatesAndGapsWithTheirExplanation) {
    std::string journal = std::string(kFileHeader) + "\r\n";
    std::string previous = kFirstPreviousHash;
    int64_t sequence = 0;
    auto add = [&](Kind kind, const std::string& number, int64_t counter) {
        Entry e;
        e.sequence = ++sequence;
        e.kind = kind;
        e.number = number;
        e.counter = counter;
        e.local_time = e.utc_time = {2008, 3, 5, 14, 7, 9};
        e.hash = ChainHash(previous, e);
        previous = e.hash;
        journal += FileLine(e);
    };
    add(Kind::Issued, "0001", 1);
    add(Kind::NotPlaced, "0002", 2);
    add(Kind::Issued, "0003", 3);
    add(Kind::Voided, "0003", 3);
    add(Kind::Issued, "0006", 6);  // 4 and 5 skipped unexplained
    add(Kind::CounterSet, "", 10);
    add(Kind::Issued, "0010", 10);  // 7 to 9 skipped by the counter set
    add(Kind::Issued, "0001", 1);   // issued twice
    CheckReport r = CheckJournalBytes(journal, "");
    EXPECT_FALSE(r.Passed());
    EXPECT_FALSE(r.broken);
    ASSERT_EQ(r.duplicates.size(), 1u);
    EXPECT_EQ(r.duplicates[0].number, "0001");
    EXPECT_EQ(r.duplicates[0].sequences, (std::vector<int64_t>{1, 8}));
    std::vector<std::tuple<int64_t, int64_t, GapReason>> gaps;
    for (const Gap& g : r.gaps) gaps.emplace_back(g.first_counter, g.last_counter, g.reason);
    EXPECT_EQ(gaps, (std::vector<std::tuple<int64_t, int64_t, GapReason>>{
                        {2, 2, GapReason::NotPlaced},
                        {3, 3, GapReason::Voided},
                        {4, 5, GapReason::Unexplained},
                        {7, 9, GapReason::CounterSet}}));
    EXPECT_EQ(r.voided, 1);
    EXPECT_EQ(r.not_placed, 1);
    EXPECT_EQ(r.counter_sets, 1);
    EXPECT_NE(FormatReportCsv(r).find("Doppelt vergeben;8;"), std::string::npos);
}

// A long journal is read by several threads, each from a share of its lines: what is found,
// and where, must not depend on how the lines were shared out, also when the finding sits on
// the lines around a share's edge.
TEST(JournalCheck, TheReportIsTheSameWhateverThreadsReadIt) {
    std::vector<std::string> lines;
    std::string previous = kFirstPreviousHash;
    std::string log = "VEXO: 2.0\r\n";
    int64_t standard = 0, invoice = 0;
    for (int64_t i = 1; i <= 3000; ++i) {
        Entry e;
        e.sequence = i;
        if (i % 3 == 0) {
            e.range = "Rechnung";
            e.period = i < 1500 ? "2026" : "2027";
            e.counter = i == 1500 ? invoice = 1 : ++invoice;
            e.number = "RE-" + e.period + "-" + std::to_string(e.counter);
        } else {
            e.counter = i == 2000 ? standard += 5 : ++standard;            // a gap of four
            e.number = "S-" + std::to_string(i == 2999 ? 10 : e.counter);  // issued twice
        }
        e.local_time = e.utc_time = {2026, 12, 31, 23, 59, 59};
        e.application = "Word 16.0";
        e.user = i % 5 == 0 ? "Jürgen Müller" : "buchhaltung";  // lines in the code page
        e = AsStored(e);
        e.hash = ChainHash(previous, e);
        previous = e.hash;
        lines.push_back(FileLine(e));
        if (i != 1200) log += ToAnsi(LogLineOf(e)) + "\r\n";
    }
    lines[1701].replace(lines[1701].find("S-1135"), 6, "S-X135");  // changed
    lines.erase(lines.begin() + 2400);                             // removed
    std::string journal = ToAnsi(std::string(kFileHeader)) + "\r\n";
    for (const std::string& line : lines) journal += line;
    ASSERT_GT(journal.size(), 1u << 18);

    const CheckReport one = CheckJournalBytes(journal, log, 1);
    ASSERT_TRUE(one.broken);
    EXPECT_EQ(one.broken->sequence, 1702) << one.broken->what;
    ASSERT_EQ(one.duplicates.size(), 1u);
    EXPECT_EQ(one.duplicates[0].sequences, (std::vector<int64_t>{14, 2999}));
    EXPECT_EQ(one.log_differences.size(), 3u) << FormatReport(one);  // 1200, 1702, 2401
    EXPECT_EQ(one.gaps.size(), 2u) << FormatReport(one);  // the four, and the removed entry's
    EXPECT_EQ(one.ranges, (std::vector<std::string>{"Rechnung", "Standard"}));
    for (size_t threads : {2, 3, 4, 7, 16}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(FormatReport(CheckJournalBytes(journal, log, threads)), FormatReport(one));
    }
}

// The check reads the common line in place, and any other line fully: for lines as the
// writer puts them and for lines changed after, the two readings must come to one verdict,
// and the log line the check expects must be the one the issue wrote.
Entry Written(int64_t sequence, const std::function<void(Entry&)>& fill) {
    Entry e;
    e.sequence = sequence;
    e.number = "RE-" + std::to_string(sequence);
    e.counter = sequence;
    e.local_time = {2026, 1, 2, 3, 4, 5};
    e.utc_time = {2026, 1, 2, 2, 4, 5};
    e.application = "Excel 16.0";
    e.user = "buchhaltung";
    e.machine = "BUERO-PC";
    fill(e);
    return AsStored(e);
}

const std::pair<const char*, std::function<void(Entry&)>> kOddEntries[] = {
    {"plain", [](Entry&) {}},
    {"separators",
     [](Entry& e) {
         e.number = "RE;1;";
         e.application = ";";
     }},
    {"quotes",
     [](Entry& e) {
         e.number = "\"RE\" 1";
         e.user = "\"";
     }},
    {"quote before separator",
     [](Entry& e) {
         e.reason = "a\";b";
         e.kind = Kind::NotPlaced;
     }},
    {"umlauts",
     [](Entry& e) {
         e.user = "Jürgen Müller";
         e.range = "Büro Köln";
     }},
    {"empty texts", [](Entry& e) { e.number = e.application = e.user = e.machine = ""; }},
    {"line breaks",
     [](Entry& e) {
         e.reason = "x\r\ny";
         e.kind = Kind::Voided;
         e.refers_to = 1;
     }},
    {"period",
     [](Entry& e) {
         e.range = "Rechnung";
         e.period = "2026-01";
     }},
    {"counter set",
     [](Entry& e) {
         e.kind = Kind::CounterSet;
         e.number = "";
         e.counter = 100;
     }},
    {"e-invoice",
     [](Entry& e) {
         e.kind = Kind::EInvoice;
         e.refers_to = 1;
         e.file = "RE-1; \"Müller\".xml";
         e.file_sha256 = std::string(64, 'a');
     }},
    {"e-invoice in a period",
     [](Entry& e) {
         e.kind = Kind::EInvoice;
         e.period = "2026";
         e.file = "RE-1.xml";
         e.file_sha256 = std::string(64, 'b');
     }},
    {"taken over",
     [](Entry& e) {
         e.kind = Kind::TakenOver;
         e.number = "Ä-1";
     }},
};

// A change of a written line (with its CR LF), made to its fields as they stand, quotes kept.
using Fields = std::vector<std::string>;
std::function<void(std::string&)> OnFields(std::function<void(Fields&)> edit) {
    return [edit](std::string& line) {
        Fields fields(1);
        bool quoted = false;
        for (char c : line.substr(0, line.size() - 2)) {
            if (c == '"') quoted = !quoted;
            if (c == ';' && !quoted)
                fields.emplace_back();
            else
                fields.back() += c;
        }
        edit(fields);
        line.clear();
        for (const std::string& f : fields) line += (line.empty() ? "" : ";") + f;
        line += "\r\n";
    };
}

struct LineChange {
    const char* name;
    std::function<void(std::string&)> apply;
    bool same_entry;  // written otherwise, read as the same entry
};

const LineChange kChanges[] = {
    {"as written", [](std::string&) {}, true},
    {"user and machine swapped", OnFields([](Fields& f) { std::swap(f[8], f[9]); }), false},
    {"number and range swapped", OnFields([](Fields& f) { std::swap(f[2], f[4]); }), false},
    {"hash before the field before it",
     OnFields([](Fields& f) { std::swap(f[f.size() - 1], f[f.size() - 2]); }), false},
    {"a field more", OnFields([](Fields& f) { f.insert(f.end() - 1, "\"x\""); }), false},
    {"a digit changed", [](std::string& l) { l[l.find("2026")] = '1'; }, false},
    {"sequence with a leading zero", [](std::string& l) { l.insert(0, "0"); }, true},
    {"quotes taken off the kind",
     OnFields([](Fields& f) { f[1] = f[1].substr(1, f[1].size() - 2); }), true},
};

// What the full reading finds: the first entry that fails, and how.
std::optional<std::pair<int64_t, std::string>> FullReading(const std::vector<std::string>& lines) {
    std::string previous = kFirstPreviousHash;
    for (size_t i = 0; i < lines.size(); ++i) {
        Entry e;
        auto what = VerifyLine(lines[i].substr(0, lines[i].size() - 2), static_cast<int64_t>(i) + 1,
                               previous, e);
        if (what) return std::make_pair(static_cast<int64_t>(i) + 1, *what);
        previous = e.hash;
    }
    return std::nullopt;
}

TEST(JournalCheck, TheFastReadingComesToTheFullReadingsVerdict) {
    for (const auto& [name, fill] : kOddEntries) {
        for (const LineChange& change : kChanges) {
            SCOPED_TRACE(std::string(name) + ", " + change.name);
            // The odd entry between two plain ones: the one after verifies against its hash.
            std::vector<std::string> lines;
            std::string previous = kFirstPreviousHash, log = "VEXO: 2.0\r\n";
            for (int64_t sequence = 1; sequence <= 3; ++sequence) {
                Entry e = Written(
                    sequence, sequence == 2 ? fill : [](Entry&) {});
                e.hash = ChainHash(previous, e);
                previous = e.hash;
                lines.push_back(FileLine(e));
                if (e.kind == Kind::Issued || e.kind == Kind::TakenOver)
                    log += ToAnsi(LogLineOf(e)) + "\r\n";
            }
            const std::string as_written = lines[1];
            change.apply(lines[1]);
            std::string journal = ToAnsi(std::string(kFileHeader)) + "\r\n";
            for (const std::string& line : lines) journal += line;

            const CheckReport r = CheckJournalBytes(journal, log, 1);
            const auto full = FullReading(lines);
            ASSERT_EQ(r.broken.has_value(), full.has_value()) << FormatReport(r);
            if (full) {
                EXPECT_EQ(r.broken->sequence, full->first);
                EXPECT_EQ(r.broken->what, full->second);
            }
            if (change.same_entry) {
                // The hash covers the entry, not how its numbers and quotes are written.
                EXPECT_TRUE(r.Passed()) << FormatReport(r);
                EXPECT_TRUE(r.log_differences.empty()) << FormatReport(r);
                EXPECT_EQ(r.entries, 3);
            } else if (lines[1] != as_written) {
                // The hash covers the order of the fields.
                EXPECT_TRUE(full && full->first == 2);
            }
        }
    }
}

}  // namespace
}  // namespace vexo::journal
