// A range's journal in the database: entries added under the range's row lock, each chained
// to the one before, so the rows are serialized exactly as the issues are.
#include "team_journal.h"
#include "error.h"
#include "journal_rows.h"
#include "ledger_rules.h"
#include "odbc.h"
#include "schema.h"
#include "team_errors.h"
#include "team_sql.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

journal::Entry TeamJournal::NewEntry(const std::string& range_name, journal::Kind kind,
                                     const std::string& application) {
    journal::Entry e;
    e.kind = kind;
    e.range = range_name;
    e.local_time = CurrentPlatform().Now();
    e.utc_time = CurrentPlatform().UtcNow();
    e.application = application;
    e.user = c_.user();
    e.machine = c_.machine();
    return e;
}

void TeamJournal::Seal(journal::Entry& e, const ChainHead& head) {
    e.sequence = head.sequence + 1;
    e.hash = journal::ChainHash(head.hash, e);
}

std::string TeamJournal::ChainHeadSql(const std::string& range_sql) {
    return "SELECT sequence_no, hash FROM vexo_journal WHERE range_name = " + range_sql +
           " ORDER BY sequence_no DESC OFFSET 0 ROWS FETCH NEXT 1 ROWS ONLY";
}

ChainHead TeamJournal::LockChain(const std::string& range_name) {
    const Value range = Value::Text(range_name);
    if (c_.db().Execute("UPDATE vexo_ranges SET next_counter = next_counter WHERE name = ?",
                        {range}) != 1)
        throw Error(RangeMissingText(range_name));
    auto rows = c_.db().Query(ChainHeadSql("?"), {range}, {Column::Integer, Column::Text}, 1);
    if (rows.empty()) return {};
    return {rows[0][0].integer, rows[0][1].text};
}

void TeamJournal::Append(const journal::Entry& entry) {
    const bool period = c_.HasRangeRules();
    c_.db().Execute(std::string("INSERT INTO vexo_journal (") + JournalColumns(period) +
                        ") VALUES (" + JournalPlaceholders(period) + ")",
                    ToValues(entry, period));
}

// The entries of the number in the range that issued it (found through the unique index of
// the issuing entries), or in this range when none did.
std::vector<journal::Entry> TeamJournal::EntriesOf(const std::string& range_name,
                                                   const std::string& number) {
    const bool periods = c_.HasRangeRules();
    auto issuing =
        c_.db().Query("SELECT range_name FROM vexo_journal WHERE number = ? AND kind IN (" +
                          IssuingKindsSql() + ")",
                      {Value::Text(number)}, {Column::Text}, 1);
    const std::string range = issuing.empty() ? range_name : issuing[0][0].text;
    std::vector<journal::Entry> found;
    for (const auto& row :
         c_.db().Query(std::string("SELECT ") + JournalColumns(periods) +
                           " FROM vexo_journal WHERE range_name = ? AND number = "
                           "? ORDER BY sequence_no",
                       {Value::Text(range), Value::Text(number)}, JournalKinds(periods)))
        found.push_back(ToEntry(row));
    return found;
}

void TeamJournal::Void(const std::string& range_name, const std::string& number,
                       const std::string& reason, const std::string& application) {
    journal::VoidReason(number, reason);
    try {
        Transaction tx(c_);
        // The void joins the chain of the range that issued the number, read again under its
        // lock.
        std::vector<journal::Entry> found = EntriesOf(range_name, number);
        std::string chain = range_name;
        for (const journal::Entry& e : found)
            if (journal::IssuesNumber(e.kind, e.refers_to)) {
                chain = e.range;
                break;
            }
        ChainHead head = LockChain(chain);
        found = EntriesOf(chain, number);
        journal::Entry entry = journal::VoidEntryFor(number, reason, found);
        journal::Entry made = NewEntry(range_name, journal::Kind::Voided, application);
        made.kind = entry.kind;
        made.number = entry.number;
        made.counter = entry.counter;
        made.range = entry.range;
        made.period = entry.period;
        made.reason = entry.reason;
        made.refers_to = entry.refers_to;
        Seal(made, head);
        Append(made);
        const bool periods = c_.HasRangeRules();
        std::vector<Value> key = {
            Value::Text(std::string(journal::KindText(journal::Kind::Voided))),
            Value::Text(made.range), Value::Int(made.counter)};
        if (periods) key.push_back(Value::Text(made.period));
        c_.db().Execute(std::string("UPDATE vexo_issue_log SET status = ? WHERE range_name = ? AND "
                                    "counter = ?") +
                            (periods ? " AND counter_period = ?" : ""),
                        key);
        tx.Commit();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingChanged);
    }
}

std::map<std::string, std::string> TeamJournal::ReadVoided() {
    const std::string range_name;  // no range of its own: failures name none
    try {
        std::map<std::string, std::string> voided;
        for (const auto& row :
             c_.db().Query("SELECT number, reason FROM vexo_journal WHERE kind = ?",
                           {Value::Text(std::string(journal::KindText(journal::Kind::Voided)))},
                           {Column::Text, Column::Text}))
            voided[row[0].text] = row[1].text;
        return voided;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

std::vector<journal::Entry> TeamJournal::ReadJournal(const std::string& range_name,
                                                     int64_t after_sequence, int64_t count) {
    try {
        auto rows = c_.db().Query(std::string("SELECT ") + JournalColumns(c_.HasRangeRules()) +
                                      " FROM vexo_journal WHERE range_name = ? AND sequence_no > ? "
                                      "ORDER BY sequence_no OFFSET 0 ROWS FETCH NEXT " +
                                      std::to_string(count) + " ROWS ONLY",
                                  {Value::Text(range_name), Value::Int(after_sequence)},
                                  JournalKinds(c_.HasRangeRules()));
        std::vector<journal::Entry> entries;
        entries.reserve(rows.size());
        for (const auto& r : rows) entries.push_back(ToEntry(r));
        CompleteEInvoices(entries);
        CompleteIncoming(entries);
        return entries;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

void TeamJournal::RecordCounterSet(const std::string& range_name, const ChainHead& head,
                                   int64_t next_counter, const std::string& application) {
    journal::Entry entry = NewEntry(range_name, journal::Kind::CounterSet, application);
    entry.counter = next_counter;
    Seal(entry, head);
    Append(entry);
}

// A range whose log was kept before there was a journal: its rows become the journal's first
// entries, marked as taken over, so that none of their numbers is issued again. Rows go in
// batches; the log knows no UTC time, so the local time stands in for it.
ChainHead TeamJournal::TakeOverLog(const std::string& range_name, ChainHead head) {
    constexpr int64_t kPage = 10000;
    constexpr size_t kBatch = 50;
    std::vector<journal::Entry> batch;
    auto flush = [&] {
        if (batch.empty()) return;
        std::string sql = std::string("INSERT INTO vexo_journal (") + kJournalColumns + ") VALUES ";
        std::vector<Value> values;
        for (size_t i = 0; i < batch.size(); ++i) {
            sql += std::string(i ? ", " : "") + "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
            auto v = ToValues(batch[i]);
            values.insert(values.end(), v.begin(), v.end());
        }
        c_.db().Execute(sql, values);
        batch.clear();
    };
    for (int64_t first = 0;; first += kPage) {
        auto rows = log_.ReadLog(range_name, first, kPage);
        for (const LogRow& row : rows) {
            journal::Entry e;
            e.kind = journal::Kind::TakenOver;
            e.number = row.number;
            e.counter = row.counter;
            e.range = range_name;
            e.local_time = row.time;
            e.utc_time = row.time;
            e.application = row.application;
            e.user = row.user;
            e.machine = row.machine;
            e.reason = row.status == kStatusIssued ? "aus dem Team-Log"
                                                   : "aus dem Team-Log, " + row.status;
            Seal(e, head);
            head = {e.sequence, e.hash};
            batch.push_back(std::move(e));
            if (batch.size() == kBatch) flush();
        }
        if (static_cast<int64_t>(rows.size()) < kPage) break;
    }
    flush();
    return head;
}

std::vector<journal::ArchiveProblem> TeamJournal::TakeArchiveProblems() {
    return std::move(archive_problems_);
}

}  // namespace vexo::team
