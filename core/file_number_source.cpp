// The files' number source: vexo.ini, vexojournal.csv and vexolog.csv in the data folder.
#include <algorithm>

#include "counter.h"
#include "data_lock.h"
#include "error.h"
#include "file_journal.h"
#include "issue.h"
#include "journal_check.h"
#include "journal_export.h"
#include "journal_file.h"
#include "number_source.h"
#include "settings.h"

namespace vexo {
namespace {

journal::Entry Recorded(journal::Kind kind, const std::string& application) {
    journal::Entry e;
    e.kind = kind;
    e.application = application;
    return e;
}

class FileNumberSource : public NumberSource {
public:
    std::string ReadNextNumber() override { return vexo::ReadNextNumber(); }

    Numbering ReadNumbering() override {
        Settings s = Settings::Load();
        return {ReadNumberFormat(s), ReadCounterValue(s)};
    }

    std::string Issue(const std::string& application, const PlaceNumber& place) override {
        PendingIssue issue;
        place(issue.number());
        issue.Complete(application);
        return issue.number();
    }

    std::string IssueNamedBy(const std::function<std::string()>& application,
                             const PlaceNumber& place) override {
        PendingIssue issue;
        place(issue.number());
        issue.Complete(application());
        return issue.number();
    }

    Drawn Draw(const std::string& application) override {
        PendingIssue issue;
        issue.Complete(application);
        return {issue.number(), issue.counter(), issue.NextNumber()};
    }

    void SetCounter(const Numbering& n) override {
        DataLock lock;
        UpdateSettings([&](Settings& s) {
            s.Set(setting::kCounter, n.next_counter);
            s.Set(setting::kTextBefore, n.format.TextBefore);
            s.Set(setting::kPrefix, n.format.Prefix);
            s.Set(setting::kSep, n.format.Sep);
            s.Set(setting::kTextAfter, n.format.TextAfter);
            s.Set(setting::kPadding, PaddingOfWidth(n.format.Width));
            s.Set(setting::kLeadingText, n.format.LeadingText);
        });
        // The journal records the counter set; a journal that cannot take it now (broken,
        // locked by a reader) gets it at the next issue, which records any counter it did not
        // expect.
        try {
            journal::FileJournal journal;
            journal.Open();
            if (journal.empty() || journal.state().next_counter == n.next_counter) return;
            std::vector<journal::Entry> set{Recorded(journal::Kind::CounterSet, "Einstellungen")};
            set[0].counter = n.next_counter;
            journal.Append(set);
            journal.Commit();
        } catch (const Error&) {
        }
    }

    void Void(const std::string& number, const std::string& reason,
              const std::string& application) override {
        std::string why = reason;
        why.erase(0, why.find_first_not_of(" \t"));
        if (why.empty())
            throw Error("Bitte geben Sie einen Grund für die Stornierung der Nummer " + number +
                        " an.");
        DataLock lock;
        journal::FileJournal journal;
        journal.Open();
        std::vector<journal::Entry> found = journal.FindAll(number);
        auto voided = std::find_if(found.begin(), found.end(), [](const journal::Entry& e) {
            return e.kind == journal::Kind::Voided;
        });
        if (voided != found.end())
            throw Error("Die Nummer " + number + " wurde bereits am " +
                        FormatLogTime(voided->local_time) + " storniert (Journal, Eintrag " +
                        std::to_string(voided->sequence) + "). Es wurde nichts geändert.");
        if (found.empty())
            throw Error("Die Nummer " + number +
                        " steht nicht im Journal; sie wurde nie vergeben und kann nicht storniert "
                        "werden. Es wurde nichts geändert.");
        journal::Entry e = Recorded(journal::Kind::Voided, application);
        e.number = found.front().number;
        e.counter = found.front().counter;
        e.range = found.front().range;
        e.reason = why;
        e.refers_to = found.front().sequence;
        std::vector<journal::Entry> entries{e};
        journal.Append(entries);
        journal.Commit();
    }

    journal::CheckReport Check() override { return journal::CheckFileJournal(); }

    ExportResult Export(const std::string& folder, const ExportPeriod& period) override {
        std::string bytes;
        {
            DataLock lock;  // a whole journal, no line half-written
            if (files::ReadAll(journal::JournalPath(), bytes) == files::ReadResult::Failed)
                throw Error("Das Journal " + journal::JournalPath() +
                            " kann nicht gelesen werden.");
        }
        std::string log;
        files::ReadAll(LogPath(), log);
        journal::CheckReport report = journal::CheckJournalBytes(bytes, log);
        auto files = journal::ComposeExport(journal::ReadEntries(bytes), period, report);
        return journal::WriteExport(folder, files, report);
    }
};

}  // namespace

std::unique_ptr<NumberSource> OpenFileNumberSource() {
    return std::make_unique<FileNumberSource>();
}

}  // namespace vexo
