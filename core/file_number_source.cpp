// The files' number source: vexo.ini, vexojournal.csv and vexolog.csv in the data folder.
#include <algorithm>

#include "counter.h"
#include "data_lock.h"
#include "einvoice_ledger.h"
#include "error.h"
#include "file_journal.h"
#include "incoming_ledger.h"
#include "issue.h"
#include "issue_log.h"
#include "journal_check.h"
#include "journal_export.h"
#include "journal_file.h"
#include "ledger_rules.h"
#include "log_rows.h"
#include "log_table.h"
#include "number_source.h"
#include "ranges.h"
#include "settings.h"

namespace vexo {
namespace {

journal::Entry Recorded(journal::Kind kind, const std::string& application) {
    journal::Entry e;
    e.kind = kind;
    e.application = application;
    return e;
}

Range Existing(const Settings& s, const std::string& name) {
    std::optional<Range> r = ReadRange(s, name);
    if (!r) throw Error(UnknownRangeMessage(s, name));
    return *r;
}

class FileNumberSource : public NumberSource {
    // Under the data lock, where the binding decides: two credit notes of one invoice started
    // at once bind one.
    void RefuseSecondCreditNote(const EInvoiceToBind& einvoice) {
        if (einvoice.cancelled.empty()) return;
        if (auto earlier = FindCreditNoteOf(einvoice.cancelled))
            throw Error(SecondCreditNoteText(einvoice.cancelled, *earlier));
    }

public:
    std::vector<Range> ReadRanges() override { return vexo::ReadRanges(Settings::Load()); }

    std::string ReadNextNumberOf(const std::string& name) override {
        Settings s = Settings::Load();
        Range r = Existing(s, name);
        int32_t counter = ReadStrictCounter(s, r.name);
        LocalTime now = CurrentPlatform().Now();
        if (RestartsIn(r.period, PeriodOf(r.restart, now))) counter = r.start;
        return ComposeNumber(r.format, counter, now);
    }

    std::string IssueFrom(const std::string& range, const std::function<std::string()>& application,
                          const PlaceNumber& place) override {
        PendingIssue issue(range);
        place(issue.number());
        issue.Complete(application());
        return issue.number();
    }

    Drawn DrawFor(const std::string& range, const std::string& application,
                  const std::string& input_sha256) override {
        PendingIssue issue(range);
        issue.Complete(application, input_sha256);
        return {issue.number(), issue.counter(), issue.NextNumber(), issue.entry()};
    }

    void SaveRange(const Range& wanted, bool add) override {
        DataLock lock;
        Settings s = Settings::Load();
        std::optional<Range> before;
        if (add) {
            std::string problem = NameProblem(s, wanted.name);
            if (!problem.empty()) throw Error(problem + " Es wurde nichts geändert.");
        } else {
            before = Existing(s, wanted.name);
        }
        Range r = wanted;
        if (before) r.name = before->name;
        std::string problem = RangeProblem(r);
        if (!problem.empty()) throw Error(problem + " Es wurde nichts geändert.");
        LocalTime now = CurrentPlatform().Now();
        // A counter set by hand or a rule newly chosen counts from the period of today.
        bool same_run =
            before && before->restart == r.restart && before->next_counter == r.next_counter;
        r.period = same_run ? before->period : PeriodOf(r.restart, now);
        journal::FileJournal journal;
        journal.Open();
        std::string next = ComposeNumber(r.format, r.next_counter, now);
        std::vector<journal::Entry> issued = journal.FindAll(next);
        if (!issued.empty())
            throw CounterRefused(
                "Die Nummer " + next + " wurde bereits vergeben (" +
                journal::EntryPlace(issued.front()) +
                "). Wählen Sie als nächsten Zähler einen Wert, dessen Nummer noch nicht "
                "vergeben wurde. Es wurde nichts geändert.");
        UpdateSettings([&](Settings& settings) { WriteRange(settings, r); });
        if (!before || journal.empty() || before->next_counter == r.next_counter) return;
        std::vector<journal::Entry> set{Recorded(journal::Kind::CounterSet, "Einstellungen")};
        set[0].counter = r.next_counter;
        set[0].range = r.name;
        set[0].period = r.period;
        journal.Append(set);
        journal.Commit();
    }

    void Void(const std::string& number, const std::string& reason,
              const std::string& application) override {
        DataLock lock;
        journal::FileJournal journal;
        journal.Open();
        journal::Entry e = journal::VoidEntryFor(number, reason, journal.FindAll(number));
        e.application = application;
        std::vector<journal::Entry> entries{e};
        journal.Append(entries);
        journal.Commit();
    }

    journal::CheckReport Check() override { return journal::CheckFileJournal(); }

    journal::CheckReport CheckRange(const std::string& range) override {
        return journal::CheckFileJournal(range);
    }

    ExportResult Export(const std::string& folder, const ExportPeriod& period) override {
        std::string bytes;
        {
            DataLock lock;  // a whole journal, no line half-written
            if (files::ReadAll(journal::JournalPath(), bytes) == files::ReadResult::Failed)
                throw Error("Das Journal " + journal::JournalPath() +
                            " kann nicht gelesen werden.");
        }
        if (!period.range.empty()) Existing(Settings::Load(), period.range);
        std::string log;
        files::ReadAll(LogPath(), log);
        journal::CheckReport report = journal::CheckJournalBytes(bytes, log, 0, period.range);
        CheckFileArchive(bytes, report);
        CheckFileIncoming(bytes, report);
        std::vector<journal::Entry> entries = journal::ReadEntries(bytes);
        if (!period.range.empty())
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [&](const journal::Entry& e) {
                                             return !SameRangeName(e.range, period.range);
                                         }),
                          entries.end());
        auto files =
            journal::ComposeExport(entries, period, report, journal::ExportExtrasOf(*this));
        return journal::WriteExport(folder, files, report);
    }

    NumberRecord LookUpNumber(const std::string&, const std::string& number) override {
        DataLock lock;
        journal::FileJournal journal;
        journal.Open();
        return RecordOf(journal.FindAll(number));
    }

    std::vector<journal::Entry> FindOpenDrawsFor(const std::string& input_sha256) override {
        DataLock lock;
        journal::FileJournal journal;
        journal.Open();
        std::vector<journal::Entry> open;
        for (journal::Entry& drawn : journal.FindDrawnFor(input_sha256))
            if (IsOpenDraw(RecordOf(journal.FindAll(drawn.number)))) open.push_back(drawn);
        return open;
    }

    Bound DrawAndBind(
        const std::string& range, const std::string& application, const std::string& input_sha256,
        const std::function<EInvoiceToBind(const journal::Entry&)>& compose) override {
        PendingIssue issue(range);
        issue.Complete(application, input_sha256, [&](const journal::Entry& issued) {
            NumberRecord record;
            record.issued = issued;
            EInvoiceToBind einvoice = compose(issued);
            RefuseSecondCreditNote(einvoice);
            BindingDecision decided = DecideBinding(record, einvoice, Sha256Hex(einvoice.xml));
            Archive(decided.entry, einvoice);
            if (einvoice.before_recorded) einvoice.before_recorded();
            return std::vector<journal::Entry>{decided.entry};
        });
        return {issue.also_recorded().at(0), false};
    }

    Bound BindEInvoice(const EInvoiceToBind& einvoice) override {
        DataLock lock;
        journal::FileJournal journal;
        journal.Open();
        NumberRecord record = RecordOf(journal.FindAll(einvoice.number));
        const std::string sha = Sha256Hex(einvoice.xml);
        BindingDecision decided = DecideBinding(record, einvoice, sha);
        if (decided.same) return {*decided.same, true};
        RefuseSecondCreditNote(einvoice);
        std::vector<journal::Entry> entries{decided.entry};
        Archive(entries[0], einvoice);
        if (einvoice.before_recorded) einvoice.before_recorded();
        journal.Append(entries);
        journal.Commit();
        return {entries[0], false};
    }

    std::optional<journal::Entry> FindCreditNoteOf(const std::string& number) override {
        files::FileView journal;
        {
            DataLock lock;  // whole lines only
            if (journal.Open(journal::JournalPath()) == files::ReadResult::Failed)
                throw Error("Das Journal " + journal::JournalPath() +
                            " kann nicht gelesen werden.");
        }
        return CreditNoteAmong(EInvoiceEntries(journal.bytes()), number);
    }

    Archived ReadArchived(const journal::Entry& entry) override {
        if (entry.kind == journal::Kind::Incoming)
            return {files::ReadAll(IncomingFolder() + entry.file), std::nullopt, std::nullopt};
        return {ReadArchivedFile(entry.file), ReadArchivedFile(JsonNameOf(entry.file)),
                entry.pdf_file.empty() ? std::nullopt : ReadArchivedFile(entry.pdf_file)};
    }

    IncomingArchived ArchiveIncoming(const IncomingFile& file) override {
        return ArchiveFileIncoming(file);
    }

    std::vector<journal::Entry> IncomingOnRecord() override {
        files::FileView journal;
        {
            DataLock lock;  // whole lines only
            if (journal.Open(journal::JournalPath()) == files::ReadResult::Failed)
                throw Error("Das Journal " + journal::JournalPath() +
                            " kann nicht gelesen werden.");
        }
        return IncomingEntries(journal.bytes());
    }

    SellerTerms ReadSellerTerms() override { return ReadFileSellerTerms(); }

    void SaveSellerTerms(const SellerTerms& terms) override { WriteFileSellerTerms(terms); }

    std::string SellerTermsKeptBy() override { return {}; }

    void CheckPdfArchive() override {}

    bool NothingIssuedYet() override {
        return !files::Exists(journal::JournalPath()) && !files::Exists(LogPath());
    }

    VoidedNumbers ReadVoidedNumbers() override { return ReadFileVoidedNumbers(); }

    std::unique_ptr<LogRows> OpenLog() override {
        std::optional<LogTable> table = LogTable::ReadFile(LogPath());
        if (!table) return nullptr;
        auto rows = std::make_unique<FileLogRows>(std::move(*table));
        rows->SetVoided(ReadFileVoidedNumbers());
        rows->SetOpen(ReadFileOpenNumbers());
        return rows;
    }

    std::optional<LogPage> ReadLogPage(int64_t first, int64_t count) override {
        if (!files::Exists(LogPath())) return std::nullopt;
        LogPage page;
        page.captions = {"Vexo", "Datum", "Anwendung", "Benutzer"};
        // Read once for the pages that follow the first.
        if (first == 0 || !log_) log_ = ReadIssueLog();
        const std::vector<LogRecord>& records = *log_;
        for (int64_t i = std::max<int64_t>(first, 0);
             i < static_cast<int64_t>(records.size()) && i - first < count; ++i) {
            const LogRecord& r = records[static_cast<size_t>(i)];
            page.rows.push_back({r.number, r.time, r.application, r.user});
        }
        return page;
    }

    std::string RebuildJournal() override {
        DataLock lock;
        bool missing = !files::Exists(journal::JournalPath());
        journal::FileJournal journal;
        journal.Open();
        return missing && !journal.empty()
                   ? "Journal aus vexolog.csv angelegt: " +
                         std::to_string(journal.state().last_sequence) + " Einträge übernommen."
                   : std::string("Das Journal besteht bereits; nichts übernommen.");
    }

    RangeSettings ReadRangeSettings() override { return {}; }

private:
    // Archived before its entry is written, in one flushed append: an entry never names what
    // is not there. A record left by a failed attempt bears no entry; the next of its name
    // stands.
    static void Archive(const journal::Entry& entry, const EInvoiceToBind& einvoice) {
        const std::string& name = entry.file;
        std::vector<std::pair<std::string, std::string>> records = {
            {name, einvoice.xml}, {JsonNameOf(name), einvoice.json}};
        if (einvoice.pdf) records.push_back({PdfNameOf(name), *einvoice.pdf});
        if (!AppendToArchive(records))
            throw Error("In das Archiv der E-Rechnungen " + ArchiveFilePath() +
                        " kann nicht geschrieben werden. Es wurde nichts verbucht.");
    }

    std::optional<std::vector<LogRecord>> log_;
};

}  // namespace

std::unique_ptr<NumberSource> OpenFileNumberSource() {
    return std::make_unique<FileNumberSource>();
}

}  // namespace vexo
