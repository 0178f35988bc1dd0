// Issuing from the team range: one transaction per number, and what follows when the commit's
// answer is lost or the number cannot be placed.
#include "error.h"
#include "odbc.h"
#include "team_errors.h"
#include "team_sql.h"
#include "team_store.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

std::string TeamStore::ReadNextNumber() {
    Range r = ReadRange();
    return ComposeNumber(r.format, r.next_counter);
}

Issued TeamStore::Draw(const std::string& application) {
    Issued issued;
    std::unique_ptr<odbc::Failure> lost_commit;
    const Value range = Value::Text(config_.range);
    try {
        Transaction tx(*db_);
        // Advancing first takes the row lock on every server; the read then sees our value.
        int64_t advanced = db_->Execute(
            "UPDATE vexo_ranges SET next_counter = next_counter + 1 WHERE name = ? AND "
            "next_counter < 2147483647",
            {range});
        if (advanced != 1) {
            ReadRange();  // throws for a missing range
            throw Error(CounterAtMaximumText(config_.range));
        }
        Range r = ToRange(
            db_->Query(std::string("SELECT ") + kRangeColumns + " FROM vexo_ranges WHERE name = ?",
                       {range}, kRangeKinds, 1)
                .at(0));
        issued.counter = r.next_counter - 1;
        issued.number = ComposeNumber(r.format, issued.counter);
        db_->Execute(
            "INSERT INTO vexo_issue_log (range_name, counter, number, issued_at, application, "
            "user_login, machine, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {range, Value::Int(issued.counter), Value::Text(issued.number),
             Value::At(CurrentPlatform().Now()), Value::Text(application), Value::Text(user_),
             Value::Text(machine_), Value::Text(kStatusIssued)});
        try {
            tx.Commit();
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::ConnectionLost && Classify(f) != Trouble::Timeout) throw;
            lost_commit = std::make_unique<odbc::Failure>(f);
        }
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e, kNothingIssued);
    }
    // The commit may have reached the server before the connection broke: ask again, on a
    // new connection, once the transaction above has let go of the old one.
    if (lost_commit) return ConfirmAfterLostCommit(issued, *lost_commit);
    return issued;
}

Issued TeamStore::ConfirmAfterLostCommit(const Issued& issued, const odbc::Failure& lost) {
    std::vector<odbc::Row> rows;
    try {
        db_.reset();
        db_ = std::make_unique<odbc::Connection>(config_.connection, kTimeoutSeconds);
        rows =
            db_->Query("SELECT number FROM vexo_issue_log WHERE range_name = ? AND counter = ?",
                       {Value::Text(config_.range), Value::Int(issued.counter)}, {Column::Text}, 1);
    } catch (const std::exception&) {
        throw Error(UncertainCommitText(config_.range, issued.number, lost));
    }
    if (!rows.empty() && rows[0][0].text == issued.number) return issued;
    Fail(lost, kNothingIssued);
}

void TeamStore::MarkNotPlaced(const Issued& issued, const std::string& reason) {
    try {
        if (!db_) db_ = std::make_unique<odbc::Connection>(config_.connection, kTimeoutSeconds);
        db_->Execute("UPDATE vexo_issue_log SET status = ? WHERE range_name = ? AND counter = ?",
                     {Value::Text(kStatusNotPlaced), Value::Text(config_.range),
                      Value::Int(issued.counter)});
    } catch (const std::exception& e) {
        throw Error(NotMarkedText(issued.number, reason, e));
    }
}

}  // namespace vexo::team
