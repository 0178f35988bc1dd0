// The range's e-invoices in the database: bound to their number in the way (one
// transaction under the range's row lock), archived in vexo_einvoices beside the journal.
#include <algorithm>
#include <map>

#include "error.h"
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

void TeamJournal::CreateEInvoiceTables() {
    auto rows = c_.db().Query(
        "SELECT table_name FROM information_schema.tables WHERE table_name IN "
        "('vexo_einvoices', 'vexo_seller')",
        {}, {Column::Text});
    for (const auto& table : EInvoiceTableStatements(c_.dialect())) {
        bool found = std::any_of(rows.begin(), rows.end(),
                                 [&](const odbc::Row& r) { return r[0].text == table.name; });
        if (found) continue;
        try {
            c_.db().Execute(table.create);
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::NoRights) throw;  // a PC's user: the owner's to do
        }
    }
}

void TeamJournal::CompleteEInvoices(std::vector<journal::Entry>& entries) {
    std::vector<journal::Entry*> einvoices;
    for (journal::Entry& e : entries)
        if (e.kind == journal::Kind::EInvoice) einvoices.push_back(&e);
    if (einvoices.empty()) return;
    const std::string& range_name = einvoices.front()->range;
    std::map<int64_t, odbc::Row> archived;
    try {
        auto rows = c_.db().Query(
            "SELECT sequence_no, file_name, sha256, xml FROM vexo_einvoices WHERE range_name = ? "
            "AND sequence_no >= ? AND sequence_no <= ?",
            {Value::Text(range_name), Value::Int(einvoices.front()->sequence),
             Value::Int(einvoices.back()->sequence)},
            {Column::Integer, Column::Text, Column::Text, Column::Text});
        for (auto& r : rows) archived[r[0].integer] = std::move(r);
    } catch (const odbc::Failure&) {
        // No archive table: every e-invoice is missing, and its entry cannot be verified.
    }
    for (journal::Entry* e : einvoices) {
        auto at = archived.find(e->sequence);
        if (at == archived.end()) {
            archive_problems_.push_back({e->sequence, e->number, e->file, "fehlt im Archiv"});
            continue;
        }
        e->file = at->second[1].text;
        e->file_sha256 = at->second[2].text;
        journal::CheckReport found;
        CheckArchived(*e, at->second[3].text, found);
        for (auto& p : found.archive_problems) archive_problems_.push_back(std::move(p));
    }
}

NumberRecord TeamJournal::LookUpNumber(const std::string& range_name, const std::string& number) {
    try {
        auto rows = c_.db().Query(std::string("SELECT ") + JournalColumns(c_.HasRangeRules()) +
                                      " FROM vexo_journal WHERE range_name = ? AND number = ? "
                                      "ORDER BY sequence_no",
                                  {Value::Text(range_name), Value::Text(number)},
                                  JournalKinds(c_.HasRangeRules()));
        std::vector<journal::Entry> entries;
        for (const auto& r : rows) entries.push_back(ToEntry(r));
        CompleteEInvoices(entries);
        archive_problems_.clear();
        return RecordOf(entries);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

Bound TeamJournal::BindEInvoice(const EInvoiceToBind& einvoice) {
    const std::string& range_name = einvoice.range;
    const std::string sha = Sha256Hex(einvoice.xml);
    try {
        Transaction tx(c_);
        ChainHead head = LockChain(range_name);
        NumberRecord record = LookUpNumber(range_name, einvoice.number);
        if (auto same = CheckBinding(record, einvoice, sha)) return {*same, true};
        journal::Entry entry = NewEntry(range_name, journal::Kind::EInvoice, einvoice.application);
        journal::Entry bound = EInvoiceEntry(record, einvoice, sha);
        entry.number = bound.number;
        entry.counter = bound.counter;
        entry.period = bound.period;
        entry.refers_to = bound.refers_to;
        entry.reason = bound.reason;
        entry.file = bound.file;
        entry.file_sha256 = bound.file_sha256;
        Seal(entry, head);
        Append(entry);
        try {
            c_.db().Execute(
                "INSERT INTO vexo_einvoices (range_name, sequence_no, number, file_name, sha256, "
                "xml, input_json) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {Value::Text(range_name), Value::Int(entry.sequence), Value::Text(entry.number),
                 Value::Text(entry.file), Value::Text(sha), Value::Text(einvoice.xml),
                 Value::Text(einvoice.json)});
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::NotSetUp) throw;
            throw Error(NoArchiveText(f));
        }
        tx.Commit();
        return {entry, false};
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingChanged);
    }
}

Archived TeamJournal::ReadArchived(const journal::Entry& entry) {
    const std::string& range_name = entry.range;
    try {
        auto rows = c_.db().Query(
            "SELECT xml, input_json FROM vexo_einvoices WHERE range_name = ? AND sequence_no = ?",
            {Value::Text(entry.range), Value::Int(entry.sequence)}, {Column::Text, Column::Text},
            1);
        if (rows.empty()) return {};
        return {rows[0][0].text, rows[0][1].text};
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
