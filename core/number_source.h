#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "einvoice_ledger.h"
#include "journal.h"
#include "number_format.h"
#include "platform.h"
#include "ranges.h"

namespace vexo {

// The stored number format with the counter of the next number.
struct Numbering {
    NumberFormat format;
    int32_t next_counter = 1;
};

// A number drawn without a document, and the number that follows it, composed from the
// drawn counter + 1 (not read again afterwards, where another PC may have drawn already).
struct Drawn {
    std::string number;
    int64_t counter = 0;
    std::string next_number;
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

// Where numbers come from: the user's files or the team's database, chosen once by
// OpenNumberSource. Every failure is a vexo::Error with a German message, after which nothing
// has changed unless the message says so.
class NumberSource {
public:
    virtual ~NumberSource() = default;

    // The number that the next issue will carry. Changes nothing.
    virtual std::string ReadNextNumber() = 0;
    virtual Numbering ReadNumbering() = 0;

    // Issues one number: checks it was never issued, hands it to `place`, records it in the
    // journal and the log. When `place` throws, its failure passes on; the files then have
    // used nothing, the team records the number as "nicht eingefügt".
    virtual std::string Issue(const std::string& application, const PlaceNumber& place) = 0;
    // Issue for a caller that learns its application text only by asking the host, which may
    // fail after the number was placed: `application` is asked once, when the source needs
    // it. The default asks first (as a draw that precedes placing must); the files ask after
    // placing, so a host failing there has placed the number and used nothing.
    virtual std::string IssueNamedBy(const std::function<std::string()>& application,
                                     const PlaceNumber& place) {
        return Issue(application(), place);
    }
    // Issues one number without a document, as macros and "vexo draw" do.
    virtual Drawn Draw(const std::string& application) = 0;
    // Stores format and next counter together, as the options dialog saves them; the journal
    // records the counter set.
    virtual void SetCounter(const Numbering& numbering) = 0;
    // Voids an issued number with a reason; an unknown or already voided number is refused.
    virtual void Void(const std::string& number, const std::string& reason,
                      const std::string& application) = 0;
    // Number ranges. The members above work on "Standard"; these take a range's name
    // (compared without regard to case) and refuse an unknown or inactive one. A source that
    // knows only "Standard" answers it through the members above and refuses any other name.
    virtual std::vector<Range> ReadRanges();
    virtual std::string ReadNextNumberOf(const std::string& range);
    virtual std::string IssueFrom(const std::string& range,
                                  const std::function<std::string()>& application,
                                  const PlaceNumber& place);
    virtual Drawn DrawFrom(const std::string& range, const std::string& application);
    // Adds a range (`add`) or changes an existing one: format, next counter, rule, first
    // counter, active. Refused with a German message, changing nothing, when the name is taken
    // or unknown, the rule could repeat numbers, or the next number was already issued; the
    // journal records a counter set.
    virtual void SaveRange(const Range& range, bool add);

    // Reads the whole journal: every range.
    virtual journal::CheckReport Check() = 0;
    // The report of `range` alone (an unknown name is refused); its chain is verified whole
    // (the files' one journal, the team's chain of the range).
    virtual journal::CheckReport CheckRange(const std::string& range) = 0;
    // Writes the journal (entries of `period`), its description index.xml and the check report
    // into `folder`.
    virtual ExportResult Export(const std::string& folder, const ExportPeriod& period) = 0;

    // E-invoices bound to numbers (einvoice_ledger.h). What the journal holds of `number` in
    // `range` (the files keep every range in one journal and look in all of it).
    virtual NumberRecord LookUpNumber(const std::string& range, const std::string& number);
    // Under the lock (the team: in one transaction) checks the binding again (CheckBinding),
    // archives the XML with its input and records the "E-Rechnung" entry; all or nothing.
    virtual Bound BindEInvoice(const EInvoiceToBind& einvoice);
    // The archived XML, input and hybrid PDF of an "E-Rechnung" entry.
    virtual Archived ReadArchived(const journal::Entry& entry);
    // The seller settings: [Rechnungssteller] of vexo.ini, or the team database's for every PC.
    virtual SellerTerms ReadSellerTerms();
    virtual void SaveSellerTerms(const SellerTerms& terms);
};

// The files' implementation: vexo.ini, vexojournal.csv and vexolog.csv in the data folder.
std::unique_ptr<NumberSource> OpenFileNumberSource();

// The one choice: the team's database when vexo.ini names a team connection, else the files.
// Defined in the team layer, which knows both.
std::unique_ptr<NumberSource> OpenNumberSource();

}  // namespace vexo
