// The range's journal in the database: entries added under the range's row lock, each
// chained to the one before, so the rows are serialized exactly as the issues are.
#include "error.h"
#include "journal_rows.h"
#include "odbc.h"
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
    e.utc_time = UtcOf(e.local_time);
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
    db_->Execute(std::string("INSERT INTO vexo_journal (") + kJournalColumns +
                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 ToValues(entry));
}

void TeamStore::MarkNotPlaced(const Issued& issued, const std::string& reason) {
    try {
        if (!db_) db_ = std::make_unique<odbc::Connection>(config_.connection, kTimeoutSeconds);
        Transaction tx(*db_);
        ChainHead head = LockChain();
        db_->Execute("UPDATE vexo_issue_log SET status = ? WHERE range_name = ? AND counter = ?",
                     {Value::Text(kStatusNotPlaced), Value::Text(config_.range),
                      Value::Int(issued.counter)});
        journal::Entry entry = NewEntry(journal::Kind::NotPlaced, "");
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

}  // namespace vexo::team
