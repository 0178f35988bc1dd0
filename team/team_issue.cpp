// Issuing from the team range: one transaction per number, and what follows when the commit's
// answer is lost or the number cannot be placed.
#include "team_issue.h"

#include "error.h"
#include "journal_rows.h"
#include "ledger_rules.h"
#include "odbc.h"
#include "ranges.h"
#include "schema.h"
#include "team_errors.h"
#include "team_sql.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

std::string TeamIssue::ReadNextNumber(const std::string& range_name) {
    Range r = ranges_.ReadRange(range_name);
    LocalTime now = CurrentPlatform().Now();
    int32_t counter = RestartsIn(r.period, PeriodOf(r.restart, now)) ? r.start : r.next_counter;
    return ComposeNumber(r.format, counter, now);
}

// The range and the head of its journal in one statement. The head is joined as a query of
// its own, not found through a join on MAX(sequence_no): the journal's statistics lag behind
// a young, fast-growing journal, and a plan made while it looked empty walked every entry of
// the range at each issue.
std::string TeamIssue::RangeWithChainHeadSql() {
    const std::string head = TeamJournal::ChainHeadSql("vexo_ranges.name");
    const std::string joined = c_.dialect() == Dialect::SqlServer
                                   ? " OUTER APPLY (" + head + ") journal_head"
                                   : " LEFT JOIN LATERAL (" + head + ") journal_head ON 1 = 1";
    return "SELECT " + RangeColumns(c_) +
           ", journal_head.sequence_no, journal_head.hash FROM vexo_ranges" + joined +
           " WHERE name = ?";
}

Issued TeamIssue::Draw(const std::string& range_name, const std::string& application,
                       const std::string& input_sha256) {
    Issued issued;
    const bool for_input = !input_sha256.empty() && journal_.HasEInvoiceDraws();
    issued.range = range_name;
    std::unique_ptr<odbc::Failure> lost_commit;
    const Value range = Value::Text(range_name);
    try {
        const bool rules = c_.HasRangeRules();
        Transaction tx(c_);
        // Advancing first takes the row lock on every server; the read then sees our value.
        int64_t advanced = c_.db().Execute(
            std::string("UPDATE vexo_ranges SET next_counter = next_counter + 1 WHERE name = ? "
                        "AND next_counter < 2147483647") +
                (rules ? " AND active = 1" : ""),
            {range});
        if (advanced != 1) {
            Range r = ranges_.ReadRange(range_name);  // throws for a missing range
            if (!r.active) throw Error(InactiveRangeMessage(r.name));
            throw Error(CounterAtMaximumText(range_name));
        }
        // The range and the head of its journal in one round trip.
        std::vector<Column> kinds = RangeKinds(rules);
        kinds.insert(kinds.end(), {Column::Integer, Column::Text});
        odbc::Row row = c_.db().Query(RangeWithChainHeadSql(), {range}, kinds, 1).at(0);
        Range r = ToRange(row, rules);
        const size_t at = kinds.size() - 2;
        ChainHead head;
        if (row[at].kind != Value::Kind::Null) head = {row[at].integer, row[at + 1].text};
        // The date the number carries, read once the row is locked: whoever holds the lock
        // later reads a later time, so the period only ever moves forward between issues.
        const LocalTime now = CurrentPlatform().Now();
        issued.counter = r.next_counter - 1;
        issued.period = PeriodOf(r.restart, now);
        if (RestartsIn(r.period, issued.period)) {
            issued.counter = r.start;
            c_.db().Execute(
                "UPDATE vexo_ranges SET next_counter = ?, counter_period = ? WHERE name = ?",
                {Value::Int(int64_t{r.start} + 1), Value::Text(issued.period), range});
        } else if (r.period.empty() && !issued.period.empty()) {
            // A rule just given: the counter runs on in today's period.
            c_.db().Execute("UPDATE vexo_ranges SET counter_period = ? WHERE name = ?",
                            {Value::Text(issued.period), range});
        }
        issued.number = ComposeNumber(r.format, issued.counter, now);
        issued.next_number = ComposeNumber(r.format, int64_t{issued.counter} + 1, now);
        journal::Entry entry = journal_.NewEntry(range_name, journal::Kind::Issued, application);
        entry.local_time = now;
        entry.number = issued.number;
        entry.counter = issued.counter;
        entry.period = issued.period;
        if (for_input) entry.input_sha256 = input_sha256;
        TeamJournal::Seal(entry, head);
        issued.sequence = entry.sequence;
        issued.entry = entry;
        bool appended = false;
        try {
            appended = AppendIssued(entry, application);
        } catch (const odbc::Failure& f) {
            // Another range issued the same number meanwhile: the unique index refused it.
            if (Classify(f) != Trouble::Duplicate) throw;
        }
        if (!appended) {
            c_.db().Rollback();  // a refused statement leaves nothing to keep
            throw Error(IssuedBefore(range_name, issued.number));
        }
        if (for_input) journal_.RecordDrawnFor(entry);
        try {
            tx.Commit();
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::ConnectionLost && Classify(f) != Trouble::Timeout) throw;
            lost_commit = std::make_unique<odbc::Failure>(f);
        }
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingIssued);
    }
    // The commit may have reached the server before the connection broke: ask again, on a
    // new connection, once the transaction above has let go of the old one.
    if (lost_commit) return ConfirmAfterLostCommit(issued, *lost_commit);
    return issued;
}

// The issue's journal entry and its log row, the entry only when the number text was never
// recorded in the range under any kind; false when it was, and nothing was added. PostgreSQL
// takes both in one statement, sparing a round trip per issue.
bool TeamIssue::AppendIssued(const journal::Entry& entry, const std::string& application) {
    const std::string& range_name = entry.range;
    const Value range = Value::Text(range_name);
    const bool period = c_.HasRangeRules();
    std::vector<Value> values = ToValues(entry, period);
    values.insert(values.end(), {range, Value::Text(entry.number), Value::Text(entry.number)});
    // Never recorded in the range, and issued in no other range (invariant 2; the unique index
    // vexo_journal_issued stands behind it where init has made it).
    const std::string journal_row =
        "INSERT INTO vexo_journal (" + JournalColumns(period) + ") SELECT " +
        JournalPlaceholders(period) +
        " WHERE NOT EXISTS (SELECT 1 FROM vexo_journal WHERE range_name = ? AND number = ?) AND "
        "NOT EXISTS (SELECT 1 FROM vexo_journal WHERE number = ? AND kind IN (" +
        IssuingKindsSql() + "))";
    std::vector<Value> log = {range,
                              Value::Int(entry.counter),
                              Value::Text(entry.number),
                              Value::At(entry.local_time),
                              Value::Text(application),
                              Value::Text(c_.user()),
                              Value::Text(c_.machine()),
                              Value::Text(kStatusIssued)};
    std::string log_columns =
        "INSERT INTO vexo_issue_log (range_name, counter, number, issued_at, application, "
        "user_login, machine, status";
    std::string log_values = "?, ?, ?, ?, ?, ?, ?, ?";
    if (period) {
        log_columns += ", counter_period";
        log_values += ", ?";
        log.push_back(Value::Text(entry.period));
    }
    log_columns += ")";
    if (c_.dialect() == Dialect::PostgreSQL) {
        values.insert(values.end(), log.begin(), log.end());
        return c_.db().Execute("WITH added AS (" + journal_row + " RETURNING sequence_no) " +
                                   log_columns + " SELECT " + log_values + " FROM added",
                               values) == 1;
    }
    if (c_.db().Execute(journal_row, values) != 1) return false;
    c_.db().Execute(log_columns + " VALUES (" + log_values + ")", log);
    return true;
}

// After the issue's refusal: when, where and as what the number was recorded, and the lowest
// counter that is safe, for the message. A number another range issued gets the files' text.
std::string TeamIssue::IssuedBefore(const std::string& range_name, const std::string& number) {
    const Value range = Value::Text(range_name);
    auto elsewhere = c_.db().Query(
        "SELECT local_time, range_name FROM vexo_journal WHERE number = ? AND kind IN (" +
            IssuingKindsSql() + ") ORDER BY local_time OFFSET 0 ROWS FETCH NEXT 1 ROWS ONLY",
        {Value::Text(number)}, {Column::Time, Column::Text}, 1);
    if (!elsewhere.empty() && elsewhere[0][1].text != range_name)
        return SharedNumberMessage(number, elsewhere[0][1].text, range_name,
                                   FormatLogTime(elsewhere[0][0].time));
    auto first = c_.db().Query(
        "SELECT sequence_no, local_time, kind FROM vexo_journal WHERE range_name = ? AND number = "
        "? ORDER BY sequence_no OFFSET 0 ROWS FETCH NEXT 1 ROWS ONLY",
        {range, Value::Text(number)}, {Column::Integer, Column::Time, Column::Text}, 1);
    if (first.empty()) return TroubleText(Trouble::Duplicate, range_name);
    auto top = c_.db().Query("SELECT MAX(counter) FROM vexo_journal WHERE range_name = ?", {range},
                             {Column::Integer}, 1);
    journal::Entry e;
    e.sequence = first.at(0)[0].integer;
    e.local_time = first.at(0)[1].time;
    e.kind = journal::KindOfText(first.at(0)[2].text).value_or(journal::Kind::Issued);
    e.range = range_name;
    return journal::IssuedBeforeText(number, e, top.at(0)[0].integer);
}

Issued TeamIssue::ConfirmAfterLostCommit(const Issued& issued, const odbc::Failure& lost) {
    const std::string& range_name = issued.range;
    std::vector<odbc::Row> rows;
    try {
        c_.Reconnect();
        std::vector<Value> key = {Value::Text(range_name), Value::Int(issued.counter)};
        if (c_.HasRangeRules()) key.push_back(Value::Text(issued.period));
        rows = c_.db().Query(
            std::string("SELECT number FROM vexo_issue_log WHERE range_name = ? AND counter = ?") +
                (c_.HasRangeRules() ? " AND counter_period = ?" : ""),
            key, {Column::Text}, 1);
    } catch (const std::exception&) {
        throw Error(UncertainCommitText(range_name, issued.number, lost));
    }
    if (!rows.empty() && rows[0][0].text == issued.number) return issued;
    c_.Fail(lost, range_name, kNothingIssued);
}

void TeamIssue::MarkNotPlaced(const Issued& issued, const std::string& reason) {
    try {
        c_.Revive();
        Transaction tx(c_);
        ChainHead head = journal_.LockChain(issued.range);
        std::vector<Value> key = {Value::Text(kStatusNotPlaced), Value::Text(issued.range),
                                  Value::Int(issued.counter)};
        if (c_.HasRangeRules()) key.push_back(Value::Text(issued.period));
        c_.db().Execute(std::string("UPDATE vexo_issue_log SET status = ? WHERE range_name = ? AND "
                                    "counter = ?") +
                            (c_.HasRangeRules() ? " AND counter_period = ?" : ""),
                        key);
        journal::Entry entry = journal_.NewEntry(issued.range, journal::Kind::NotPlaced, "");
        entry.period = issued.period;
        entry.number = issued.number;
        entry.counter = issued.counter;
        entry.reason = reason;
        entry.refers_to = issued.sequence;
        TeamJournal::Seal(entry, head);
        journal_.Append(entry);
        tx.Commit();
    } catch (const std::exception& e) {
        throw Error(NotMarkedText(issued.number, reason, e));
    }
}

}  // namespace vexo::team
