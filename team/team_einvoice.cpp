// The range's e-invoices in the database: bound to their number in the issue's way (one
// transaction under the range's row lock), archived in vexo_einvoices beside the journal.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "base64.h"
#include "error.h"
#include "journal_check.h"
#include "journal_rows.h"
#include "odbc.h"
#include "schema.h"
#include "team_errors.h"
#include "team_journal.h"
#include "team_sql.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

namespace {

std::string NoArchiveText(const std::exception& e) {
    return std::string(
               "Die Team-Datenbank hat kein Archiv für E-Rechnungen. Der Eigentümer der "
               "Datenbank richtet es mit \"vexo team init\" ein. ") +
           kNothingChanged + "\n(" + e.what() + ")";
}

}  // namespace

bool TeamJournal::HasEInvoicePdf() {
    if (!einvoice_pdf_) {
        try {
            einvoice_pdf_ =
                c_.db()
                    .Query(
                        "SELECT COUNT(*) FROM information_schema.columns WHERE table_name = "
                        "'vexo_einvoices' AND column_name = 'pdf_sha256'",
                        {}, {Column::Integer}, 1)
                    .at(0)[0]
                    .integer > 0;
        } catch (const std::exception& e) {
            c_.Fail(e, "", "");
        }
    }
    return *einvoice_pdf_;
}

bool TeamJournal::HasEInvoiceDraws() {
    if (!einvoice_draws_) {
        try {
            einvoice_draws_ =
                c_.db()
                    .Query(
                        "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = "
                        "'vexo_einvoice_draws'",
                        {}, {Column::Integer}, 1)
                    .at(0)[0]
                    .integer > 0;
        } catch (const std::exception& e) {
            c_.Fail(e, "", "");
        }
    }
    return *einvoice_draws_;
}

void TeamJournal::RecordDrawnFor(const journal::Entry& issued) {
    c_.db().Execute(
        "INSERT INTO vexo_einvoice_draws (range_name, sequence_no, number, input_sha256) VALUES "
        "(?, ?, ?, ?)",
        {Value::Text(issued.range), Value::Int(issued.sequence), Value::Text(issued.number),
         Value::Text(issued.input_sha256)});
}

OpenNumbers TeamJournal::ReadOpenNumbers() {
    OpenNumbers open;
    if (!HasEInvoiceDraws()) return open;
    try {
        for (const auto& r : c_.db().Query(
                 "SELECT d.number FROM vexo_einvoice_draws d WHERE NOT EXISTS (SELECT 1 FROM "
                 "vexo_journal j WHERE j.range_name = d.range_name AND j.refers_to = "
                 "d.sequence_no AND j.number = d.number)",
                 {}, {Column::Text}))
            open.insert(r[0].text);
    } catch (const std::exception& e) {
        c_.Fail(e, "", "");
    }
    return open;
}

void TeamJournal::CreateEInvoiceTables() {
    auto rows = c_.db().Query(
        "SELECT table_name FROM information_schema.tables WHERE table_name IN "
        "('vexo_einvoices', 'vexo_einvoice_draws', 'vexo_incoming', 'vexo_seller')",
        {}, {Column::Text});
    for (const auto& table : EInvoiceTableStatements(c_.dialect())) {
        bool found = std::any_of(rows.begin(), rows.end(),
                                 [&](const odbc::Row& r) { return r[0].text == table.name; });
        if (found) continue;
        try {
            c_.db().Execute(table.create);
            if (table.name == "vexo_einvoice_draws") c_.db().Execute(EInvoiceDrawIndex().create);
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::NoRights) throw;  // a PC's user: the owner's to do
        }
    }
    einvoice_draws_.reset();
    // An archive from before the hybrid PDF gets its columns, empty for the rows it holds.
    einvoice_pdf_.reset();
    if (HasEInvoicePdf()) return;
    try {
        Transaction tx(c_);
        for (const std::string& sql : EInvoicePdfUpgradeStatements(c_.dialect()))
            c_.db().Execute(sql);
        tx.Commit();
    } catch (const odbc::Failure& f) {
        // A PC's user, or no archive table it could create: the owner's to do.
        Trouble t = Classify(f);
        if (t != Trouble::NoRights && t != Trouble::NotSetUp) throw;
    }
    einvoice_pdf_.reset();
}

void TeamJournal::CompleteDraws(std::vector<journal::Entry>& entries) {
    std::vector<journal::Entry*> issued;
    for (journal::Entry& e : entries)
        if (e.kind == journal::Kind::Issued) issued.push_back(&e);
    if (issued.empty() || !HasEInvoiceDraws()) return;
    std::map<int64_t, std::string> drawn;
    for (auto& r : c_.db().Query(
             "SELECT sequence_no, input_sha256 FROM vexo_einvoice_draws WHERE range_name = ? AND "
             "sequence_no >= ? AND sequence_no <= ?",
             {Value::Text(issued.front()->range), Value::Int(issued.front()->sequence),
              Value::Int(issued.back()->sequence)},
             {Column::Integer, Column::Text}))
        drawn[r[0].integer] = r[1].text;
    for (journal::Entry* e : issued) {
        auto at = drawn.find(e->sequence);
        if (at != drawn.end()) e->input_sha256 = at->second;
    }
}

void TeamJournal::CompleteEInvoices(std::vector<journal::Entry>& entries) {
    CompleteDraws(entries);
    std::vector<journal::Entry*> einvoices;
    for (journal::Entry& e : entries)
        if (e.kind == journal::Kind::EInvoice) einvoices.push_back(&e);
    if (einvoices.empty()) return;
    const std::string& range_name = einvoices.front()->range;
    std::map<int64_t, odbc::Row> archived;
    try {
        const bool pdf = HasEInvoicePdf();
        std::vector<Column> kinds{Column::Integer, Column::Text, Column::Text, Column::Text};
        if (pdf) kinds.insert(kinds.end(), {Column::Text, Column::Text, Column::Text});
        auto rows =
            c_.db().Query(std::string("SELECT sequence_no, file_name, sha256, xml") +
                              (pdf ? ", pdf_file_name, pdf_sha256, pdf_base64" : "") +
                              " FROM vexo_einvoices WHERE range_name = ? AND sequence_no >= ? AND "
                              "sequence_no <= ?",
                          {Value::Text(range_name), Value::Int(einvoices.front()->sequence),
                           Value::Int(einvoices.back()->sequence)},
                          kinds);
        for (auto& r : rows) archived[r[0].integer] = std::move(r);
    } catch (const odbc::Failure&) {
        // No archive table: every e-invoice is missing, and its entry cannot be verified.
    }
    for (journal::Entry* e : einvoices) {
        auto at = archived.find(e->sequence);
        if (at == archived.end()) {
            archive_problems_.push_back(
                *journal::ArchivedFileProblem(*e, e->file, e->file_sha256, std::nullopt, false));
            continue;
        }
        const odbc::Row& row = at->second;
        e->file = row[1].text;
        e->file_sha256 = row[2].text;
        std::optional<std::string> pdf;
        if (row.size() > 4 && !row[4].text.empty()) {
            e->pdf_file = row[4].text;
            e->pdf_sha256 = row[5].text;
            pdf = Base64Decode(row[6].text);
            if (!pdf) pdf = row[6].text;  // not Base64: its checksum differs
        }
        journal::CheckReport found;
        CheckArchived(*e, row[3].text, pdf, found);
        for (auto& p : found.archive_problems) archive_problems_.push_back(std::move(p));
    }
}

NumberRecord TeamJournal::LookUpNumber(const std::string& range_name, const std::string& number) {
    try {
        std::vector<journal::Entry> entries = EntriesOf(range_name, number);
        CompleteEInvoices(entries);
        archive_problems_.clear();
        return RecordOf(entries);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

std::vector<journal::Entry> TeamJournal::FindOpenDrawsFor(const std::string& input_sha256) {
    std::vector<journal::Entry> open;
    if (!HasEInvoiceDraws()) return open;
    try {
        auto rows = c_.db().Query(
            "SELECT range_name, number FROM vexo_einvoice_draws WHERE input_sha256 = ? ORDER BY "
            "range_name, sequence_no",
            {Value::Text(input_sha256)}, {Column::Text, Column::Text});
        for (const auto& r : rows) {
            NumberRecord record = LookUpNumber(r[0].text, r[1].text);
            if (IsOpenDraw(record)) open.push_back(*record.issued);
        }
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, "", "");
    }
    std::sort(open.begin(), open.end(), [](const journal::Entry& a, const journal::Entry& b) {
        return std::tie(a.utc_time.year, a.utc_time.month, a.utc_time.day, a.utc_time.hour,
                        a.utc_time.minute, a.utc_time.second) <
               std::tie(b.utc_time.year, b.utc_time.month, b.utc_time.day, b.utc_time.hour,
                        b.utc_time.minute, b.utc_time.second);
    });
    return open;
}

void TeamJournal::CheckPdfArchive() {
    if (!HasEInvoicePdf())
        throw Error(
            "Das Archiv der E-Rechnungen in der Team-Datenbank kann noch keine PDF-Dateien "
            "aufnehmen. Der Eigentümer der Datenbank ergänzt es mit \"vexo team init\". " +
            std::string(kNothingChanged));
}

Bound TeamJournal::BindEInvoice(const EInvoiceToBind& einvoice) {
    const std::string& range_name = einvoice.range;
    const std::string sha = Sha256Hex(einvoice.xml);
    if (einvoice.pdf) CheckPdfArchive();
    try {
        Transaction tx(c_);
        // The entry joins the chain of the range that issued the number, read again under its
        // lock.
        std::string chain = range_name;
        for (const journal::Entry& e : EntriesOf(range_name, einvoice.number))
            if (journal::IssuesNumber(e.kind, e.refers_to)) chain = e.range;
        // A credit note takes the lock of the invoice's chain as well, so that two of one
        // invoice bind one though they come from different ranges; the two locks in the order
        // of their names, as every credit note takes them, so that none waits for another in
        // a circle.
        std::string invoice_chain = chain;
        if (!einvoice.cancelled.empty())
            for (const journal::Entry& e : EntriesOf(chain, einvoice.cancelled))
                if (journal::IssuesNumber(e.kind, e.refers_to)) invoice_chain = e.range;
        if (invoice_chain < chain) LockChain(invoice_chain);
        ChainHead head = LockChain(chain);
        if (invoice_chain > chain) LockChain(invoice_chain);
        NumberRecord record = LookUpNumber(chain, einvoice.number);
        BindingDecision decided = DecideBinding(record, einvoice, sha);
        if (decided.same) return {*decided.same, true};
        // Under the locks of both chains: two credit notes of one invoice bind one.
        if (!einvoice.cancelled.empty())
            if (auto earlier = FindCreditNoteOf(einvoice.cancelled))
                throw Error(SecondCreditNoteText(einvoice.cancelled, *earlier));
        journal::Entry entry = NewEntry(chain, journal::Kind::EInvoice, einvoice.application);
        const journal::Entry& bound = decided.entry;
        entry.number = bound.number;
        entry.counter = bound.counter;
        entry.period = bound.period;
        entry.refers_to = bound.refers_to;
        entry.reason = bound.reason;
        entry.file = bound.file;
        entry.file_sha256 = bound.file_sha256;
        entry.pdf_file = bound.pdf_file;
        entry.pdf_sha256 = bound.pdf_sha256;
        Seal(entry, head);
        Append(entry);
        try {
            std::vector<Value> values{Value::Text(chain),        Value::Int(entry.sequence),
                                      Value::Text(entry.number), Value::Text(entry.file),
                                      Value::Text(sha),          Value::Text(einvoice.xml),
                                      Value::Text(einvoice.json)};
            if (einvoice.pdf) {
                values.push_back(Value::Text(entry.pdf_file));
                values.push_back(Value::Text(entry.pdf_sha256));
                values.push_back(Value::Text(Base64Encode(*einvoice.pdf)));
            }
            c_.db().Execute(
                std::string("INSERT INTO vexo_einvoices (range_name, sequence_no, number, "
                            "file_name, sha256, xml, input_json") +
                    (einvoice.pdf ? ", pdf_file_name, pdf_sha256, pdf_base64) VALUES "
                                    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                  : ") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                values);
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::NotSetUp) throw;
            throw Error(NoArchiveText(f));
        }
        if (einvoice.before_recorded) einvoice.before_recorded();
        tx.Commit();
        return {entry, false};
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingChanged);
    }
}

std::optional<journal::Entry> TeamJournal::FindCreditNoteOf(const std::string& number) {
    // The reasons that begin with the note, '!' escaping LIKE's own characters (SQL Server's
    // '[' among them); CancelsNumber decides among them.
    std::string pattern;
    for (char c : CreditNoteNote(number, "")) {
        if (c == '!' || c == '%' || c == '_' || c == '[') pattern += '!';
        pattern += c;
    }
    pattern += '%';
    try {
        const bool periods = c_.HasRangeRules();
        auto rows = c_.db().Query(
            std::string("SELECT ") + JournalColumns(periods) +
                " FROM vexo_journal WHERE kind = ? AND reason LIKE ? ESCAPE '!' ORDER BY "
                "utc_time, range_name, sequence_no",
            {Value::Text(std::string(journal::KindText(journal::Kind::EInvoice))),
             Value::Text(pattern)},
            JournalKinds(periods));
        std::vector<journal::Entry> found;
        for (const auto& r : rows) {
            journal::Entry e = ToEntry(r);
            auto file = c_.db().Query(
                "SELECT file_name FROM vexo_einvoices WHERE range_name = ? AND sequence_no = ?",
                {Value::Text(e.range), Value::Int(e.sequence)}, {Column::Text}, 1);
            if (!file.empty()) e.file = file[0][0].text;
            found.push_back(std::move(e));
        }
        return CreditNoteAmong(found, number);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, "", "");
    }
}

void TeamJournal::CompleteIncoming(std::vector<journal::Entry>& entries) {
    for (journal::Entry& e : entries) {
        if (e.kind != journal::Kind::Incoming) continue;
        std::vector<odbc::Row> rows;
        try {
            rows = c_.db().Query(
                "SELECT file_name, sha256, content_base64 FROM vexo_incoming WHERE range_name = ? "
                "AND sequence_no = ?",
                {Value::Text(e.range), Value::Int(e.sequence)},
                {Column::Text, Column::Text, Column::Text}, 1);
        } catch (const odbc::Failure&) {
            // No archive table: the file is missing, and its entry cannot be verified.
        }
        if (rows.empty()) {
            archive_problems_.push_back(
                *journal::ArchivedFileProblem(e, e.file, e.file_sha256, std::nullopt, true));
            continue;
        }
        e.file = rows[0][0].text;
        e.file_sha256 = rows[0][1].text;
        std::optional<std::string> bytes = Base64Decode(rows[0][2].text);
        if (!bytes) bytes = rows[0][2].text;  // not Base64: its checksum differs
        journal::CheckReport found;
        CheckIncomingArchived(e, bytes, found);
        for (auto& p : found.archive_problems) archive_problems_.push_back(std::move(p));
    }
}

std::vector<journal::Entry> TeamJournal::IncomingOnRecord() {
    try {
        auto rows =
            c_.db().Query(std::string("SELECT ") + JournalColumns(c_.HasRangeRules()) +
                              " FROM vexo_journal WHERE kind = ? ORDER BY utc_time, "
                              "range_name, sequence_no",
                          {Value::Text(std::string(journal::KindText(journal::Kind::Incoming)))},
                          JournalKinds(c_.HasRangeRules()));
        std::vector<journal::Entry> entries;
        for (const auto& r : rows) entries.push_back(ToEntry(r));
        CompleteIncoming(entries);
        return entries;
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, "", "");
    }
}

IncomingArchived TeamJournal::ArchiveIncoming(const std::string& range_name,
                                              const IncomingFile& file) {
    const std::string sha = Sha256Hex(file.bytes);
    try {
        Transaction tx(c_);
        ChainHead head = LockChain(range_name);
        IncomingMatch match = MatchIncoming(IncomingOnRecord(), file.facts, sha);
        archive_problems_.clear();
        if (match.same_bytes) return {*match.same_bytes, true, std::nullopt};
        journal::Entry entry = NewEntry(range_name, journal::Kind::Incoming, file.application);
        const journal::Entry made = IncomingEntry(file, sha, head.sequence + 1);
        entry.number = made.number;
        entry.reason = made.reason;
        entry.file = made.file;
        entry.file_sha256 = made.file_sha256;
        Seal(entry, head);
        Append(entry);
        try {
            c_.db().Execute(
                "INSERT INTO vexo_incoming (range_name, sequence_no, number, file_name, sha256, "
                "content_base64) VALUES (?, ?, ?, ?, ?, ?)",
                {Value::Text(range_name), Value::Int(entry.sequence), Value::Text(entry.number),
                 Value::Text(entry.file), Value::Text(sha), Value::Text(Base64Encode(file.bytes))});
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::NotSetUp) throw;
            throw Error(
                std::string("Die Team-Datenbank hat kein Archiv für eingegangene E-Rechnungen. "
                            "Der Eigentümer der Datenbank richtet es mit \"vexo team init\" "
                            "ein. Es wurde nichts archiviert.\n(") +
                f.what() + ")");
        }
        tx.Commit();
        return {entry, false, match.same_number};
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "Es wurde nichts archiviert.");
    }
}

Archived TeamJournal::ReadArchived(const journal::Entry& entry) {
    const std::string& range_name = entry.range;
    if (entry.kind == journal::Kind::Incoming) {
        try {
            auto rows = c_.db().Query(
                "SELECT content_base64 FROM vexo_incoming WHERE range_name = ? AND "
                "sequence_no = ?",
                {Value::Text(entry.range), Value::Int(entry.sequence)}, {Column::Text}, 1);
            if (rows.empty()) return {};
            return {Base64Decode(rows[0][0].text), std::nullopt, std::nullopt};
        } catch (const std::exception& e) {
            c_.Fail(e, range_name, "");
        }
    }
    try {
        const bool pdf = !entry.pdf_file.empty() && HasEInvoicePdf();
        std::vector<Column> kinds{Column::Text, Column::Text};
        if (pdf) kinds.push_back(Column::Text);
        auto rows =
            c_.db().Query(std::string("SELECT xml, input_json") + (pdf ? ", pdf_base64" : "") +
                              " FROM vexo_einvoices WHERE range_name = ? AND sequence_no = ?",
                          {Value::Text(entry.range), Value::Int(entry.sequence)}, kinds, 1);
        if (rows.empty()) return {};
        Archived archived{rows[0][0].text, rows[0][1].text, std::nullopt};
        if (pdf) archived.pdf = Base64Decode(rows[0][2].text);
        return archived;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

SellerTerms TeamJournal::ReadSellerTerms() {
    const std::string range_name;  // no range of its own: failures name none
    SellerTerms terms;
    try {
        for (const auto& r :
             c_.db().Query("SELECT term, value FROM vexo_seller", {}, {Column::Text, Column::Text}))
            if (!r[1].text.empty()) terms[r[0].text] = r[1].text;
    } catch (const odbc::Failure& f) {
        if (Classify(f) != Trouble::NotSetUp) c_.Fail(f, range_name, "");
        // A database without the table has no seller settings yet.
    }
    return terms;
}

void TeamJournal::SaveSellerTerms(const SellerTerms& terms) {
    const std::string range_name;  // no range of its own: failures name none
    try {
        Transaction tx(c_);
        for (const auto& [term, value] : terms) {
            c_.db().Execute("DELETE FROM vexo_seller WHERE term = ?", {Value::Text(term)});
            if (!value.empty())
                c_.db().Execute("INSERT INTO vexo_seller (term, value) VALUES (?, ?)",
                                {Value::Text(term), Value::Text(value)});
        }
        tx.Commit();
    } catch (const odbc::Failure& f) {
        if (Classify(f) != Trouble::NotSetUp) c_.Fail(f, range_name, kNothingChanged);
        throw Error(NoArchiveText(f));
    }
}

}  // namespace vexo::team
