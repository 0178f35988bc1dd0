// The range's journal in the database: entries added under the range's row lock, each
// chained to the one before, so the rows are serialized exactly as the issues are.
#include "error.h"
#include "journal_rows.h"
#include "ledger_rules.h"
#include "odbc.h"
#include "schema.h"
#include "team_check.h"
#include "team_errors.h"
#include "team_sql.h"
#include "team_store.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

journal::Entry TeamStore::NewEntry(journal::Kind kind, const std::string& application) {
    journal::Entry e;
    e.kind = kind;
    e.range = config_.range;
    e.local_time = CurrentPlatform().Now();
    e.utc_time = CurrentPlatform().UtcNow();
    e.application = application;
    e.user = user_;
    e.machine = machine_;
    return e;
}

void TeamStore::Seal(journal::Entry& e, const ChainHead& head) {
    e.sequence = head.sequence + 1;
    e.hash = journal::ChainHash(head.hash, e);
}

ChainHead TeamStore::LockChain() {
    const Value range = Value::Text(config_.range);
    if (db_->Execute("UPDATE vexo_ranges SET next_counter = next_counter WHERE name = ?",
                     {range}) != 1)
        throw Error(RangeMissingText(config_.range));
    auto rows = db_->Query(
        "SELECT sequence_no, hash FROM vexo_journal WHERE range_name = ? ORDER BY sequence_no "
        "DESC OFFSET 0 ROWS FETCH NEXT 1 ROWS ONLY",
        {range}, {Column::Integer, Column::Text}, 1);
    if (rows.empty()) return {};
    return {rows[0][0].integer, rows[0][1].text};
}

void TeamStore::Append(const journal::Entry& entry) {
    const bool period = HasRangeRules();
    db_->Execute(std::string("INSERT INTO vexo_journal (") + JournalColumns(period) + ") VALUES (" +
                     JournalPlaceholders(period) + ")",
                 ToValues(entry, period));
}

void TeamStore::MarkNotPlaced(const Issued& issued, const std::string& reason) {
    try {
        if (!db_) db_ = std::make_unique<odbc::Connection>(config_.connection, kTimeoutSeconds);
        Transaction tx(*db_);
        ChainHead head = LockChain();
        std::vector<Value> key = {Value::Text(kStatusNotPlaced), Value::Text(config_.range),
                                  Value::Int(issued.counter)};
        if (HasRangeRules()) key.push_back(Value::Text(issued.period));
        db_->Execute(std::string("UPDATE vexo_issue_log SET status = ? WHERE range_name = ? AND "
                                 "counter = ?") +
                         (HasRangeRules() ? " AND counter_period = ?" : ""),
                     key);
        journal::Entry entry = NewEntry(journal::Kind::NotPlaced, "");
        entry.period = issued.period;
        entry.number = issued.number;
        entry.counter = issued.counter;
        entry.reason = reason;
        entry.refers_to = issued.sequence;
        Seal(entry, head);
        Append(entry);
        tx.Commit();
    } catch (const std::exception& e) {
        throw Error(NotMarkedText(issued.number, reason, e));
    }
}

// The entries of the number in the range that issued it (found through the unique index of
// the issuing entries), or in this range when none did.
std::vector<journal::Entry> TeamStore::EntriesOf(const std::string& number) {
    const bool periods = HasRangeRules();
    auto issuing = db_->Query("SELECT range_name FROM vexo_journal WHERE number = ? AND kind IN (" +
                                  IssuingKindsSql() + ")",
                              {Value::Text(number)}, {Column::Text}, 1);
    const std::string range = issuing.empty() ? config_.range : issuing[0][0].text;
    std::vector<journal::Entry> found;
    for (const auto& row :
         db_->Query(std::string("SELECT ") + JournalColumns(periods) +
                        " FROM vexo_journal WHERE range_name = ? AND number = "
                        "? ORDER BY sequence_no",
                    {Value::Text(range), Value::Text(number)}, JournalKinds(periods)))
        found.push_back(ToEntry(row));
    return found;
}

void TeamStore::Void(const std::string& number, const std::string& reason,
                     const std::string& application) {
    journal::VoidReason(number, reason);
    const std::string own = config_.range;
    try {
        Transaction tx(*db_);
        // The void joins the chain of the range that issued the number, read again under its
        // lock.
        std::vector<journal::Entry> found = EntriesOf(number);
        for (const journal::Entry& e : found)
            if (journal::IssuesNumber(e.kind, e.refers_to)) {
                UseRange(e.range);
                break;
            }
        ChainHead head = LockChain();
        found = EntriesOf(number);
        UseRange(own);
        journal::Entry entry = journal::VoidEntryFor(number, reason, found);
        journal::Entry made = NewEntry(journal::Kind::Voided, application);
        made.kind = entry.kind;
        made.number = entry.number;
        made.counter = entry.counter;
        made.range = entry.range;
        made.period = entry.period;
        made.reason = entry.reason;
        made.refers_to = entry.refers_to;
        Seal(made, head);
        Append(made);
        const bool periods = HasRangeRules();
        std::vector<Value> key = {
            Value::Text(std::string(journal::KindText(journal::Kind::Voided))),
            Value::Text(made.range), Value::Int(made.counter)};
        if (periods) key.push_back(Value::Text(made.period));
        db_->Execute(std::string("UPDATE vexo_issue_log SET status = ? WHERE range_name = ? AND "
                                 "counter = ?") +
                         (periods ? " AND counter_period = ?" : ""),
                     key);
        tx.Commit();
    } catch (const Error&) {
        UseRange(own);
        throw;
    } catch (const std::exception& e) {
        UseRange(own);
        Fail(e, kNothingChanged);
    }
}

std::map<std::string, std::string> TeamStore::ReadVoided() {
    try {
        std::map<std::string, std::string> voided;
        for (const auto& row :
             db_->Query("SELECT number, reason FROM vexo_journal WHERE kind = ?",
                        {Value::Text(std::string(journal::KindText(journal::Kind::Voided)))},
                        {Column::Text, Column::Text}))
            voided[row[0].text] = row[1].text;
        return voided;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

std::vector<journal::Entry> TeamStore::ReadJournal(int64_t after_sequence, int64_t count) {
    try {
        auto rows = db_->Query(std::string("SELECT ") + JournalColumns(HasRangeRules()) +
                                   " FROM vexo_journal WHERE range_name = ? AND sequence_no > ? "
                                   "ORDER BY sequence_no OFFSET 0 ROWS FETCH NEXT " +
                                   std::to_string(count) + " ROWS ONLY",
                               {Value::Text(config_.range), Value::Int(after_sequence)},
                               JournalKinds(HasRangeRules()));
        std::vector<journal::Entry> entries;
        entries.reserve(rows.size());
        for (const auto& r : rows) entries.push_back(ToEntry(r));
        CompleteEInvoices(entries);
        return entries;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

journal::CheckReport TeamStore::Check(const std::string& only_range) {
    constexpr int64_t kPage = 10000;
    TeamJournalCheck check(only_range);
    archive_problems_.clear();
    struct Restore {
        TeamStore& store;
        std::string range;
        ~Restore() { store.UseRange(range); }
    } restore{*this, config_.range};
    std::vector<std::string> names;
    for (const Range& r : ReadRanges())
        if (check.Covers(r.name)) names.push_back(r.name);
    for (const std::string& name : names) {
        UseRange(name);
        check.BeginChain(name);
        // Pages follow the stored sequence numbers; a missing or repeated one is the check's
        // to name.
        int64_t after = 0;
        for (;;) {
            auto entries = ReadJournal(after, kPage);
            for (const auto& e : entries) check.Add(e);
            if (static_cast<int64_t>(entries.size()) < kPage) break;
            after = entries.back().sequence;
        }
        // The log beside it: each row must carry the number its counter was issued as (in its
        // period, for a range that restarts).
        int64_t position = 0;
        for (auto rows = ReadLog(0, kPage);; rows = ReadLogPageAfter({}, rows.back(), kPage)) {
            for (const auto& row : rows) {
                ++position;
                const std::string* number = check.IssuedNumber(row.counter, row.period);
                if (!number)
                    check.AddLogDifference({position, 0, LogRowUnknownText(row.number)});
                else if (*number != row.number)
                    check.AddLogDifference({position, 0, LogRowDiffersText(row.number, *number)});
            }
            if (static_cast<int64_t>(rows.size()) < kPage) break;
        }
    }
    journal::CheckReport report = check.Finish();
    report.archive_problems = std::move(archive_problems_);
    return report;
}

}  // namespace vexo::team
