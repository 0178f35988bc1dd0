#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "einvoice_ledger.h"
#include "error.h"
#include "incoming_ledger.h"
#include "journal.h"
#include "log_rows.h"
#include "number_format.h"
#include "platform.h"
#include "ranges.h"

namespace vexo {

// A number drawn without a document, and the number that follows it, composed from the
// drawn counter + 1 (not read again afterwards, where another PC may have drawn already).
struct Drawn {
    std::string number;
    int64_t counter = 0;
    std::string next_number;
    journal::Entry entry;  // the entry that issued it
};

// Days of the export, both inclusive (only year, month and day count); absent is open. With
// `range` the export holds that range's entries alone, else every range's.
struct ExportPeriod {
    std::optional<LocalTime> from;
    std::optional<LocalTime> to;
    std::string range;
};

struct ExportResult {
    std::vector<std::string> files;  // full paths of the files written
    int64_t entries = 0;             // journal entries in the export
    journal::CheckReport report;     // of the whole journal
};

// Places an issued number into a document; throws when it cannot.
using PlaceNumber = std::function<void(const std::string& number)>;

// A save refused because the counter would reuse a number already issued.
class CounterRefused : public Error {
public:
    using Error::Error;
};

// The issue log as "vexo log" prints it: its captions and `count` rows from `first` in the
// log's own order.
struct LogPage {
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> rows;
};

// How the options dialog edits this source's ranges.
struct RangeSettings {
    // Every range (add, rename, rules); else "Standard"'s format and counter alone.
    bool every_range = true;
    // Added to the dialog's caption after a dash, e.g. Team „Büro“; empty for none.
    std::string caption;
    // A range that cannot be read may be mended by changing the connection.
    bool connection_may_mend = false;
};

// Where numbers come from: the user's files or the team's database, chosen once by
// OpenNumberSource. Every range member takes a range's name (compared without regard to
// case; kStandardRange is this PC's default) and refuses an unknown or inactive one. Every
// failure is a vexo::Error with a German message, after which nothing has changed unless the
// message says so.
class NumberSource {
public:
    virtual ~NumberSource() = default;

    // Every range, "Standard" first.
    virtual std::vector<Range> ReadRanges() = 0;
    // The number that the next issue from `range` will carry. Changes nothing.
    virtual std::string ReadNextNumberOf(const std::string& range) = 0;
    // Issues one number: checks it was never issued, hands it to `place`, records it in the
    // journal and the log. `application` is asked once, when the source needs it: the files
    // ask after placing (a host failing there has placed the number and used nothing), the
    // team before its draw. When `place` throws, its failure passes on; the files then have
    // used nothing, the team records the number as "nicht eingefügt".
    virtual std::string IssueFrom(const std::string& range,
                                  const std::function<std::string()>& application,
                                  const PlaceNumber& place) = 0;
    // Issues one number without a document, as macros and "vexo draw" do.
    Drawn DrawFrom(const std::string& range, const std::string& application) {
        return DrawFor(range, application, {});
    }
    // The same for an e-invoice: its entry records the SHA-256 of the input it is drawn for,
    // so that a number whose e-invoice was never bound stays known (FindDrawnFor, the check).
    virtual Drawn DrawFor(const std::string& range, const std::string& application,
                          const std::string& input_sha256) = 0;
    // Adds a range (`add`) or changes an existing one: format, next counter, rule, first
    // counter, active. Refused with a German message, changing nothing, when the name is taken
    // or unknown, the rule could repeat numbers, or the next number was already issued
    // (CounterRefused); the journal records a counter set.
    virtual void SaveRange(const Range& range, bool add) = 0;
    // Voids an issued number with a reason, in the range that issued it; an unknown or already
    // voided number is refused.
    virtual void Void(const std::string& number, const std::string& reason,
                      const std::string& application) = 0;

    // Reads the whole journal: every range.
    virtual journal::CheckReport Check() = 0;
    // The report of `range` alone (an unknown name is refused); its chain is verified whole
    // (the files' one journal, the team's chain of the range).
    virtual journal::CheckReport CheckRange(const std::string& range) = 0;
    // Writes the journal (entries of `period`), its description index.xml and the check report
    // into `folder`.
    virtual ExportResult Export(const std::string& folder, const ExportPeriod& period) = 0;

    // What the dialogs and the vexo command ask. Whether nothing was issued yet (the team's
    // database is never taken for empty).
    virtual bool NothingIssuedYet() = 0;
    // The numbers voided, with their reasons, of every range.
    virtual VoidedNumbers ReadVoidedNumbers() = 0;
    // The log as the log viewer shows it, read as it draws; nullptr when there is none yet.
    virtual std::unique_ptr<LogRows> OpenLog() = 0;
    // The log a page at a time; nullopt when there is none yet.
    virtual std::optional<LogPage> ReadLogPage(int64_t first, int64_t count) = 0;
    // "vexo check --rebuild": makes a missing journal from the log; says what it did.
    virtual std::string RebuildJournal() = 0;
    virtual RangeSettings ReadRangeSettings() = 0;

    // E-invoices bound to numbers (einvoice_ledger.h). What the store holds of `number`,
    // whichever range issued it (a number is unique across the store: invariant 2); `range`
    // names the failures.
    virtual NumberRecord LookUpNumber(const std::string& range, const std::string& number) = 0;
    // The issuing entries of the numbers drawn for an e-invoice of this input that no
    // e-invoice is bound to and that are neither voided nor "nicht eingefügt", oldest first.
    virtual std::vector<journal::Entry> FindOpenDrawsFor(const std::string& input_sha256) = 0;
    // Draws a number for an e-invoice of this input and binds what `compose` makes of its
    // issuing entry (as BindEInvoice): the files in one write of the journal under one lock,
    // so that a failure or a crash leaves neither; elsewhere drawn, then bound. When it throws
    // after `compose` was called, whether the number stands tells LookUpNumber.
    virtual Bound DrawAndBind(
        const std::string& range, const std::string& application, const std::string& input_sha256,
        const std::function<EInvoiceToBind(const journal::Entry& issued)>& compose) {
        return BindEInvoice(compose(DrawFor(range, application, input_sha256).entry));
    }
    // Under the lock (the team: in one transaction) decides the binding (DecideBinding),
    // archives the XML with its input and records the "E-Rechnung" entry; all or nothing. A
    // credit note (`cancelled`) for a number that has one already is refused there as well.
    virtual Bound BindEInvoice(const EInvoiceToBind& einvoice) = 0;
    // The "E-Rechnung" entry of the credit note that cancels `number`, in any range; nullopt
    // while none does.
    virtual std::optional<journal::Entry> FindCreditNoteOf(const std::string& number) = 0;
    // Refuses in German, before a number is drawn for it, a hybrid PDF that the archive cannot
    // hold yet (a team database from before the hybrid, until "vexo team init").
    virtual void CheckPdfArchive() = 0;
    // The archived XML, input and hybrid PDF of an "E-Rechnung" entry.
    virtual Archived ReadArchived(const journal::Entry& entry) = 0;
    // The seller settings: [Rechnungssteller] of vexo.ini, or the team database's for every PC.
    virtual SellerTerms ReadSellerTerms() = 0;
    virtual void SaveSellerTerms(const SellerTerms& terms) = 0;
    // Why the seller settings cannot be changed here (the team's are kept centrally), in
    // German; empty where they can.
    virtual std::string SellerTermsKeptBy() = 0;

    // Received e-invoices (incoming_ledger.h): the original archived and its "Eingang" entry
    // recorded, all or nothing (the team: in the chain of the PC's range); the same bytes
    // again write nothing.
    virtual IncomingArchived ArchiveIncoming(const IncomingFile& file) = 0;
    // The "Eingang" entries on record, oldest first.
    virtual std::vector<journal::Entry> IncomingOnRecord() = 0;
};

// The files' implementation: vexo.ini, vexojournal.csv and vexolog.csv in the data folder.
std::unique_ptr<NumberSource> OpenFileNumberSource();

// The one choice: the team's database when vexo.ini names a team connection, else the files.
// Defined in the team layer, which knows both.
std::unique_ptr<NumberSource> OpenNumberSource();

}  // namespace vexo
