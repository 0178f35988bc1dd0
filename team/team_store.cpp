#include "team_store.h"

#include <algorithm>
#include <climits>

#include "error.h"
#include "issue_log.h"
#include "odbc.h"
#include "policy.h"
#include "schema.h"
#include "settings.h"
#include "team_errors.h"

namespace vexo::team {
namespace {

using odbc::Column;
using odbc::Value;

constexpr std::string_view kSection = "Team";
constexpr std::string_view kConnectionKey = "Connection";
constexpr std::string_view kRangeKey = "Range";

constexpr char kRangeColumns[] =
    "name, text_before, prefix, sep, text_after, padding, leading_text, next_counter";
const std::vector<Column> kRangeKinds = {Column::Text,    Column::Text,   Column::Integer,
                                         Column::Integer, Column::Text,   Column::Integer,
                                         Column::Integer, Column::Integer};

std::string Trim(std::string s) {
    const char* blanks = " \t";
    s.erase(0, s.find_first_not_of(blanks));
    s.erase(s.find_last_not_of(blanks) + 1);
    return s;
}

Range ToRange(const odbc::Row& r) {
    Range range;
    range.name = r[0].text;
    range.format.TextBefore = r[1].text;
    range.format.Prefix = static_cast<int32_t>(r[2].integer);
    range.format.Sep = static_cast<int32_t>(r[3].integer);
    range.format.TextAfter = r[4].text;
    range.format.Width = r[5].integer + 1;
    range.format.LeadingText = r[6].integer != 0;
    range.next_counter = static_cast<int32_t>(r[7].integer);
    return range;
}

class Transaction {
public:
    explicit Transaction(odbc::Connection& db) : db_(db) { db_.SetAutoCommit(false); }
    ~Transaction() {
        if (!done_) db_.Rollback();
        try {
            db_.SetAutoCommit(true);
        } catch (...) {  // a lost connection; the next store connects anew
        }
    }
    void Commit() {
        db_.Commit();
        done_ = true;
    }

private:
    odbc::Connection& db_;
    bool done_ = false;
};

}  // namespace

std::optional<TeamConfig> ReadTeamConfig() {
    Settings s = Settings::Load();
    TeamConfig config;
    config.connection = policy::Value(policy::kConnection);
    config.by_policy = !config.connection.empty();
    if (!config.by_policy) config.connection = Trim(s.Text(kSection, kConnectionKey, ""));
    if (config.connection.empty()) return std::nullopt;
    config.range = policy::Value(policy::kRange);
    if (config.range.empty()) config.range = Trim(s.Text(kSection, kRangeKey, kDefaultRange));
    if (config.range.empty()) config.range = kDefaultRange;
    return config;
}

void WriteTeamConfig(const TeamConfig& config) {
    UpdateSettings([&](Settings& s) {
        s.SetText(kSection, kConnectionKey, config.connection);
        s.SetText(kSection, kRangeKey, config.range);
    });
}

TeamStore::TeamStore(const TeamConfig& config) : config_(config) {
    try {
        db_ = std::make_unique<odbc::Connection>(config.connection, kTimeoutSeconds);
        std::string dbms = db_->DbmsName();
        if (dbms.find("PostgreSQL") != std::string::npos) {
            dialect_ = Dialect::PostgreSQL;
            db_->Execute("SET lock_timeout = " + std::to_string(kLockWaitSeconds * 1000));
            db_->Execute("SET statement_timeout = " + std::to_string(kTimeoutSeconds * 1000));
        } else if (dbms.find("SQL Server") != std::string::npos) {
            dialect_ = Dialect::SqlServer;
            db_->Execute("SET LOCK_TIMEOUT " + std::to_string(kLockWaitSeconds * 1000));
        }
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

TeamStore::~TeamStore() = default;

void TeamStore::Fail(const std::exception& e, const char* doing) {
    if (const auto* f = dynamic_cast<const odbc::Failure*>(&e)) {
        Trouble t = Classify(*f);
        std::string text = TroubleText(t, config_.range);
        if (doing && *doing) text += std::string(" ") + doing;
        throw Error(text + "\r\n(" + f->ServerText() + ")");
    }
    throw;
}

std::string TeamStore::ReadNextNumber() {
    Range r = ReadRange();
    return ComposeNumber(r.format, r.next_counter);
}

Range TeamStore::ReadRange() {
    if (auto range = FindRange()) return *range;
    throw Error("Den Nummernkreis \"" + config_.range +
                "\" gibt es in der Team-Datenbank nicht. Legen Sie ihn mit \"vexo team "
                "init\" an.");
}

std::optional<Range> TeamStore::FindRange() {
    std::vector<odbc::Row> rows;
    try {
        rows =
            db_->Query(std::string("SELECT ") + kRangeColumns + " FROM vexo_ranges WHERE name = ?",
                       {Value::Text(config_.range)}, kRangeKinds, 1);
    } catch (const std::exception& e) {
        Fail(e, "");
    }
    if (rows.empty()) return std::nullopt;
    return ToRange(rows[0]);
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
            throw Error(
                "Der Zähler des Nummernkreises \"" + config_.range +
                "\" hat seinen Höchstwert 2147483647 erreicht; es kann keine weitere Nummer "
                "vergeben werden.");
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
             Value::At(CurrentPlatform().Now()), Value::Text(application),
             Value::Text(GetLogonUserName()), Value::Text(MachineName()),
             Value::Text(kStatusIssued)});
        try {
            tx.Commit();
        } catch (const odbc::Failure& f) {
            if (Classify(f) != Trouble::ConnectionLost && Classify(f) != Trouble::Timeout) throw;
            lost_commit = std::make_unique<odbc::Failure>(f);
        }
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e, "Es wurde keine Nummer vergeben und nichts eingefügt.");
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
        throw Error(TroubleText(Trouble::ConnectionLost, config_.range) + " Ob die Nummer " +
                    issued.number +
                    " noch vergeben wurde, ist ungewiss; wenn ja, steht sie im Team-Log mit dem "
                    "Status \"" +
                    kStatusIssued + "\". Eingefügt wurde nichts.\r\n(" + lost.ServerText() + ")");
    }
    if (!rows.empty() && rows[0][0].text == issued.number) return issued;
    Fail(lost, "Es wurde keine Nummer vergeben und nichts eingefügt.");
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

void TeamStore::MarkNotPlaced(const Issued& issued, const std::string& reason) {
    try {
        if (!db_) db_ = std::make_unique<odbc::Connection>(config_.connection, kTimeoutSeconds);
        db_->Execute("UPDATE vexo_issue_log SET status = ? WHERE range_name = ? AND counter = ?",
                     {Value::Text(kStatusNotPlaced), Value::Text(config_.range),
                      Value::Int(issued.counter)});
    } catch (const std::exception& e) {
        std::string server = e.what();
        if (const auto* f = dynamic_cast<const odbc::Failure*>(&e)) server = f->ServerText();
        throw Error("Die Nummer " + issued.number +
                    " wurde vergeben, konnte aber nicht eingefügt werden: " + reason +
                    "\r\nDer Vermerk \"" + kStatusNotPlaced +
                    "\" im Team-Log konnte nicht gespeichert werden (" + server + ").");
    }
}

void TeamStore::SaveRange(const Range& range) {
    const Value name = Value::Text(config_.range);
    try {
        Transaction tx(*db_);
        if (db_->Execute("UPDATE vexo_ranges SET next_counter = next_counter WHERE name = ?",
                         {name}) != 1) {
            ReadRange();
        }
        auto top = db_->Query("SELECT MAX(counter) FROM vexo_issue_log WHERE range_name = ?",
                              {name}, {Column::Integer}, 1);
        int64_t highest = top.empty() ? 0 : top[0][0].integer;
        if (range.next_counter <= highest)
            throw CounterRefused("Der Zähler kann nicht auf " + std::to_string(range.next_counter) +
                                 " gesetzt werden: im Nummernkreis \"" + config_.range +
                                 "\" ist der Zähler " + std::to_string(highest) +
                                 " bereits vergeben. Geben Sie mindestens " +
                                 std::to_string(highest + 1) + " ein.");
        db_->Execute(
            "UPDATE vexo_ranges SET text_before = ?, prefix = ?, sep = ?, text_after = ?, "
            "padding = ?, leading_text = ?, next_counter = ? WHERE name = ?",
            {Value::Text(range.format.TextBefore), Value::Int(range.format.Prefix),
             Value::Int(range.format.Sep), Value::Text(range.format.TextAfter),
             Value::Int(range.format.Width - 1), Value::Int(range.format.LeadingText ? 1 : 0),
             Value::Int(range.next_counter), name});
        tx.Commit();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e, "Es wurde nichts geändert.");
    }
}

namespace {

constexpr char kLogColumns[] =
    "range_name, counter, number, issued_at, application, user_login, machine, status";
const std::vector<Column> kLogKinds = {Column::Text, Column::Integer, Column::Text, Column::Time,
                                       Column::Text, Column::Text,    Column::Text, Column::Text};

std::vector<LogRow> ToLogRows(std::vector<odbc::Row> rows) {
    std::vector<LogRow> result;
    result.reserve(rows.size());
    for (auto& r : rows) {
        LogRow row;
        row.range = std::move(r[0].text);
        row.counter = static_cast<int32_t>(r[1].integer);
        row.number = std::move(r[2].text);
        row.time = r[3].time;
        row.application = std::move(r[4].text);
        row.user = std::move(r[5].text);
        row.machine = std::move(r[6].text);
        row.status = std::move(r[7].text);
        result.push_back(std::move(row));
    }
    return result;
}

// The column an order sorts by first; null for the counter alone.
const char* SortColumn(LogSort column) {
    switch (column) {
        case LogSort::Time: return "issued_at";
        case LogSort::Application: return "application";
        case LogSort::User: return "user_login";
        case LogSort::Machine: return "machine";
        case LogSort::Status: return "status";
        case LogSort::Counter: break;
    }
    return nullptr;
}

Value SortValue(LogSort column, const LogRow& row) {
    switch (column) {
        case LogSort::Time: return Value::At(row.time);
        case LogSort::Application: return Value::Text(row.application);
        case LogSort::User: return Value::Text(row.user);
        case LogSort::Machine: return Value::Text(row.machine);
        case LogSort::Status: return Value::Text(row.status);
        case LogSort::Counter: break;
    }
    return Value::Int(row.counter);
}

std::string OrderBy(const LogOrder& order) {
    const char* direction = order.ascending ? "" : " DESC";
    const char* column = SortColumn(order.column);
    return std::string(" ORDER BY ") + (column ? std::string(column) + direction + ", " : "") +
           "counter" + direction;
}

// The rows before `row` in `order` (`before`), or after it: a condition on the index's
// columns that every server can seek with, since its first part bounds the sort column.
std::string Beyond(const LogOrder& order, bool before, const LogRow& row,
                   std::vector<Value>& params) {
    const bool less = before == order.ascending;
    const char* strict = less ? " < ?" : " > ?";
    const char* column = SortColumn(order.column);
    if (!column) {
        params.push_back(Value::Int(row.counter));
        return std::string(" AND counter") + strict;
    }
    Value v = SortValue(order.column, row);
    params.insert(params.end(), {v, v, Value::Int(row.counter)});
    return std::string(" AND ") + column + (less ? " <= ?" : " >= ?") + " AND (" + column + strict +
           " OR counter" + strict + ")";
}

}  // namespace

std::vector<LogRow> TeamStore::ReadLog(int64_t first, int64_t count) {
    return ReadLogPage({}, first, count);
}

std::vector<LogRow> TeamStore::ReadLogPage(const LogOrder& order, int64_t first, int64_t count) {
    try {
        if (first <= 0)
            return ToLogRows(db_->Query(std::string("SELECT ") + kLogColumns +
                                            " FROM vexo_issue_log WHERE range_name = ?" +
                                            OrderBy(order) + " OFFSET 0 ROWS FETCH NEXT " +
                                            std::to_string(count) + " ROWS ONLY",
                                        {Value::Text(config_.range)}, kLogKinds));
        // OFFSET skips over the index alone when it asks for the index's columns only; the
        // page then follows the row before it by key.
        const char* column = SortColumn(order.column);
        LogSort sort = order.column;
        std::vector<Column> kinds = {Column::Integer};
        if (column) kinds.push_back(sort == LogSort::Time ? Column::Time : Column::Text);
        auto key =
            db_->Query(std::string("SELECT counter") + (column ? std::string(", ") + column : "") +
                           " FROM vexo_issue_log WHERE range_name = ?" + OrderBy(order) +
                           " OFFSET " + std::to_string(first - 1) + " ROWS FETCH NEXT 1 ROWS ONLY",
                       {Value::Text(config_.range)}, kinds, 1);
        if (key.empty()) return {};
        LogRow before;
        before.counter = static_cast<int32_t>(key[0][0].integer);
        if (column) {
            const Value& v = key[0][1];
            switch (sort) {
                case LogSort::Time: before.time = v.time; break;
                case LogSort::Application: before.application = v.text; break;
                case LogSort::User: before.user = v.text; break;
                case LogSort::Machine: before.machine = v.text; break;
                case LogSort::Status: before.status = v.text; break;
                case LogSort::Counter: break;
            }
        }
        return ReadLogPageAfter(order, before, count);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

std::vector<LogRow> TeamStore::ReadLogPageAfter(const LogOrder& order, const LogRow& after,
                                                int64_t count) {
    std::vector<Value> params = {Value::Text(config_.range)};
    std::string beyond = Beyond(order, false, after, params);
    try {
        return ToLogRows(db_->Query(std::string("SELECT ") + kLogColumns +
                                        " FROM vexo_issue_log WHERE range_name = ?" + beyond +
                                        OrderBy(order) + " OFFSET 0 ROWS FETCH NEXT " +
                                        std::to_string(count) + " ROWS ONLY",
                                    params, kLogKinds));
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

int64_t TeamStore::LogPosition(const LogOrder& order, const LogRow& row) {
    std::vector<Value> params = {Value::Text(config_.range)};
    std::string before = Beyond(order, true, row, params);
    try {
        return db_
            ->Query("SELECT COUNT(*) FROM vexo_issue_log WHERE range_name = ?" + before, params,
                    {Column::Integer}, 1)
            .at(0)[0]
            .integer;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

int64_t TeamStore::LogPositionOfText(LogSort column, const std::string& text) {
    const char* name = SortColumn(column);
    if (!name || column == LogSort::Time) return 0;
    try {
        return db_
            ->Query(std::string("SELECT COUNT(*) FROM vexo_issue_log WHERE range_name = ? AND ") +
                        name + " < ?",
                    {Value::Text(config_.range), Value::Text(text)}, {Column::Integer}, 1)
            .at(0)[0]
            .integer;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

int64_t TeamStore::LogSize() {
    try {
        return db_
            ->Query("SELECT COUNT(*) FROM vexo_issue_log WHERE range_name = ?",
                    {Value::Text(config_.range)}, {Column::Integer}, 1)
            .at(0)[0]
            .integer;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

// The log's indexes that a database set up before they existed lacks. Only the owner may
// create them; a PC's user who runs init on a database without them leaves them missing.
void TeamStore::CreateMissingIndexes(bool tables_new) {
    std::string catalog;
    if (dialect_ == Dialect::PostgreSQL)
        catalog = "SELECT indexname FROM pg_indexes WHERE tablename = 'vexo_issue_log'";
    else if (dialect_ == Dialect::SqlServer)
        catalog = "SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID('vexo_issue_log')";
    std::vector<std::string> present;
    if (!tables_new) {
        if (catalog.empty()) return;
        for (auto& r : db_->Query(catalog, {}, {Column::Text})) present.push_back(r[0].text);
    }
    for (const auto& index : LogIndexes()) {
        if (std::find(present.begin(), present.end(), index.name) != present.end()) continue;
        try {
            db_->Execute(index.create);
        } catch (const odbc::Failure& f) {
            if (tables_new || Classify(f) != Trouble::NoRights) throw;
        }
    }
}

bool TeamStore::TablesExist() {
    try {
        return db_->Query(
                      "SELECT COUNT(*) FROM information_schema.tables WHERE table_name IN "
                      "('vexo_ranges', 'vexo_issue_log')",
                      {}, {Column::Integer}, 1)
                   .at(0)[0]
                   .integer == 2;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
}

Range TeamStore::Init(const Range& initial) {
    try {
        bool created = false;
        if (!TablesExist()) {
            for (const auto& statement : CreateTableStatements(dialect_)) db_->Execute(statement);
            created = true;
        }
        CreateMissingIndexes(created);
        Transaction tx(*db_);
        const Value name = Value::Text(config_.range);
        const Value counter = Value::Int(initial.next_counter);
        if (db_->Execute("UPDATE vexo_ranges SET next_counter = CASE WHEN next_counter < ? THEN ? "
                         "ELSE next_counter END WHERE name = ?",
                         {counter, counter, name}) == 0) {
            const NumberFormat& f = initial.format;
            db_->Execute("INSERT INTO vexo_ranges (" + std::string(kRangeColumns) +
                             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {name, Value::Text(f.TextBefore), Value::Int(f.Prefix), Value::Int(f.Sep),
                          Value::Text(f.TextAfter), Value::Int(f.Width - 1),
                          Value::Int(f.LeadingText ? 1 : 0), counter});
        }
        tx.Commit();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e, "Es wurde nichts geändert.");
    }
    return ReadRange();
}

}  // namespace vexo::team
