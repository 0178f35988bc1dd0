// The connection to the team database: connecting, the server's dialect and timeouts, and
// the pieces the store's parts share.
#include "connection.h"

#include "error.h"
#include "issue_log.h"
#include "odbc.h"
#include "platform.h"
#include "team_errors.h"
#include "team_sql.h"

namespace vexo::team {

Range ToRange(const odbc::Row& r, bool rules) {
    Range range;
    range.name = r[0].text;
    range.format.TextBefore = r[1].text;
    range.format.Prefix = static_cast<int32_t>(r[2].integer);
    range.format.Sep = static_cast<int32_t>(r[3].integer);
    range.format.TextAfter = r[4].text;
    range.format.Width = WidthOfPadding(r[5].integer);
    range.format.LeadingText = r[6].integer != 0;
    range.next_counter = static_cast<int32_t>(r[7].integer);
    if (rules) {
        int64_t rule = r[8].integer;
        range.restart = rule == 1 ? Restart::Yearly : rule == 2 ? Restart::Monthly : Restart::Never;
        range.start = static_cast<int32_t>(r[9].integer);
        range.period = r[10].text;
        range.active = r[11].integer != 0;
    }
    return range;
}

std::vector<odbc::Column> RangeKinds(bool rules) {
    std::vector<odbc::Column> kinds = kRangeKinds;
    if (rules) kinds.insert(kinds.end(), kRangeRuleKinds.begin(), kRangeRuleKinds.end());
    return kinds;
}

std::vector<odbc::Value> RuleValues(const Range& range) {
    return {odbc::Value::Int(static_cast<int32_t>(range.restart)), odbc::Value::Int(range.start),
            odbc::Value::Text(range.period), odbc::Value::Int(range.active ? 1 : 0)};
}

std::string RangeColumns(TeamConnection& connection) {
    return std::string(kRangeColumns) + (connection.HasRangeRules() ? kRangeRuleColumns : "");
}

bool TeamConnection::HasRangeRules() {
    if (!range_rules_) {
        try {
            range_rules_ =
                db_->Query(
                       "SELECT COUNT(*) FROM information_schema.columns WHERE table_name = "
                       "'vexo_ranges' AND column_name = 'restart_rule'",
                       {}, {odbc::Column::Integer}, 1)
                    .at(0)[0]
                    .integer > 0;
        } catch (const std::exception& e) {
            Fail(e, "", "");
        }
    }
    return *range_rules_;
}

Transaction::Transaction(TeamConnection& connection) : db_(connection.db()) {
    db_.SetAutoCommit(false);
}

Transaction::~Transaction() {
    if (!done_) db_.Rollback();
    try {
        db_.SetAutoCommit(true);
    } catch (...) {  // a lost connection; the next store connects anew
    }
}

void Transaction::Commit() {
    db_.Commit();
    done_ = true;
}

TeamConnection::TeamConnection(const std::string& connection)
    : connection_(connection), user_(GetLogonUserName()), machine_(MachineName()) {
    Connect();
}

TeamConnection::~TeamConnection() = default;

void TeamConnection::Connect() {
    try {
        db_ = std::make_unique<odbc::Connection>(connection_, kTimeoutSeconds);
        std::string dbms = db_->DbmsName();
        if (dbms.find("PostgreSQL") != std::string::npos) {
            dialect_ = Dialect::PostgreSQL;
            db_->Execute("SET lock_timeout = " + std::to_string(kLockWaitSeconds * 1000));
            db_->Execute("SET statement_timeout = " + std::to_string(kTimeoutSeconds * 1000));
            // The statements are prepared once per connection; their plans do not
            // depend on the values, so the server need not plan them again at every issue
            // (servers before PostgreSQL 12 lack the setting and plan as before).
            try {
                db_->Execute("SET plan_cache_mode = force_generic_plan");
            } catch (const odbc::Failure&) {
            }
        } else if (dbms.find("SQL Server") != std::string::npos) {
            dialect_ = Dialect::SqlServer;
            db_->Execute("SET LOCK_TIMEOUT " + std::to_string(kLockWaitSeconds * 1000));
        }
    } catch (const std::exception& e) {
        Fail(e, "", "");
    }
}

void TeamConnection::Reconnect() {
    db_.reset();
    db_ = std::make_unique<odbc::Connection>(connection_, kTimeoutSeconds);
}

void TeamConnection::Revive() {
    if (!db_) db_ = std::make_unique<odbc::Connection>(connection_, kTimeoutSeconds);
}

void TeamConnection::Fail(const std::exception& e, const std::string& range, const char* doing) {
    if (const auto* f = dynamic_cast<const odbc::Failure*>(&e)) ThrowInGerman(*f, range, doing);
    throw;
}

std::string DescribeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unbekannter Fehler";
    }
}

}  // namespace vexo::team
