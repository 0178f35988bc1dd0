#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "issue_log.h"
#include "journal.h"

namespace vexo::journal {

// One entry as the check's rules see it; the files' fast reading fills it without building an
// Entry, the team's from its rows.
struct Fact {
    Kind kind = Kind::Issued;
    int64_t refers_to = 0;
    int64_t counter = 0;
    std::string_view range;
    std::string_view period;
    // Where the entry stands among all entries of the store when it keeps several chains (the
    // team's ranges): its time; 0 keeps the order of feeding.
    int64_t order = 0;
    int64_t sequence = 0;             // in its chain
    bool drawn_for_einvoice = false;  // an issuing entry that names its e-invoice's input
};

// A number's print and the reader's index of the issuing entry that holds it.
using NumberPrint = std::pair<uint64_t, size_t>;
uint64_t PrintOf(std::string_view number);

// The check's rules, written once for both stores ("Ledger invariants" in
// docs/architecture.md): counts, ranges, first and last number, gaps and their explanation,
// numbers issued twice. Each store's reading verifies its chains (ChainFault) and feeds every
// entry in chain order with its own index `at`; with `only_range` the entries of other ranges
// are left out of counts, gaps and duplicates (the chain is verified whole all the same).
class Analysis {
public:
    explicit Analysis(std::string only_range = {}) : only_(std::move(only_range)) {}

    bool Covers(std::string_view range) const;
    void Add(const Fact& fact, size_t at);
    // A chain fault found by the reader; the first one stands.
    void Broken(BrokenChain broken);
    void AddLogDifference(LogDifference difference);
    // The report. `issuing`: the prints of the numbers of the issuing entries covered, sorted;
    // `entry_at(at)` gives such an entry's number and sequence.
    CheckReport Finish(const std::vector<NumberPrint>& issuing,
                       const std::function<std::pair<std::string, int64_t>(size_t)>& entry_at);

private:
    struct Run {
        int64_t next = 0;  // the counter after the last issued; 0 before the first
        bool set = false;  // a counter set since the last issue
        int64_t set_to = 0;
    };
    std::string only_;
    CheckReport report_;
    std::map<std::pair<std::string, std::string>, Run> runs_;  // per range and period
    // Numbers drawn for an e-invoice that nothing has closed yet: by range and sequence.
    std::map<std::pair<std::string, int64_t>, size_t> open_draws_;
    Run* run_ = nullptr;  // the last entry's: consecutive entries mostly share one
    const std::pair<std::string, std::string>* run_key_ = nullptr;
    int64_t fed_ = 0;
    bool any_ = false;
    size_t first_at_ = 0, last_at_ = 0;
    int64_t first_order_ = 0, last_order_ = 0;
};

// Reads a whole journal (the file's bytes) and the log beside it: chain, duplicates, gaps and
// log lines that differ. `log_bytes` empty: no log to compare. Long files are read by as many
// threads as the processor has, or `threads` when given.
// With `only_range` the report covers that range alone (the chain is verified whole).
CheckReport CheckJournalBytes(std::string_view journal_bytes, std::string_view log_bytes,
                              size_t threads = 0, const std::string& only_range = {});

// The same of the files in the data folder. Throws vexo::Error when the journal cannot be read.
CheckReport CheckFileJournal(const std::string& only_range = {});

// The entries of a journal's bytes that read as entries, in order (for the export).
std::vector<Entry> ReadEntries(std::string_view journal_bytes);

// The report for people (German, one finding a line) and as a table (CSV, semicolons, German
// headers): the same findings.
std::string FormatReport(const CheckReport& report);
std::string FormatReportCsv(const CheckReport& report);

std::string_view GapReasonText(GapReason reason);
// An archived file of `entry` (`bytes`, nullopt where it is not there) against the checksum the
// entry holds for it: the problem, or nullopt where it matches.
std::optional<ArchiveProblem> ArchivedFileProblem(const Entry& entry, const std::string& file,
                                                  const std::string& sha256,
                                                  const std::optional<std::string>& bytes,
                                                  bool incoming);
// An open item and what to do about it, in German.
std::string OpenDrawText(const OpenDraw& draw);

}  // namespace vexo::journal
