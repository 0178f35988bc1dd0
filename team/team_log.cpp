// Reading the range's log for the log viewer and `vexo log`: pages in any order, found by
// key so that a page deep in a million rows costs what the first one does.
#include "team_log.h"
#include "error.h"
#include "odbc.h"
#include "team_errors.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

namespace {

constexpr char kLogColumns[] =
    "range_name, counter, number, issued_at, application, user_login, machine, status";
const std::vector<Column> kLogKinds = {Column::Text, Column::Integer, Column::Text, Column::Time,
                                       Column::Text, Column::Text,    Column::Text, Column::Text};

// A range that restarts repeats its counters in each period: there the period and the counter
// together name a row, and every order ends in both.
std::string LogColumns(bool periods) {
    return std::string(kLogColumns) + (periods ? ", counter_period" : "");
}

std::vector<Column> LogKinds(bool periods) {
    std::vector<Column> kinds = kLogKinds;
    if (periods) kinds.push_back(Column::Text);
    return kinds;
}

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
        if (r.size() > 8) row.period = std::move(r[8].text);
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

// The columns of an order with the row's values in them: the sort column, then the key.
struct KeyPart {
    std::string column;
    Column kind;
    Value value;
};
std::vector<KeyPart> OrderKey(const LogOrder& order, bool periods, const LogRow& row) {
    std::vector<KeyPart> key;
    if (const char* column = SortColumn(order.column))
        key.push_back({column, order.column == LogSort::Time ? Column::Time : Column::Text,
                       SortValue(order.column, row)});
    if (periods) key.push_back({"counter_period", Column::Text, Value::Text(row.period)});
    key.push_back({"counter", Column::Integer, Value::Int(row.counter)});
    return key;
}

std::string OrderBy(const LogOrder& order, bool periods) {
    const char* direction = order.ascending ? "" : " DESC";
    std::string sql = " ORDER BY ";
    for (const KeyPart& part : OrderKey(order, periods, {})) sql += part.column + direction + ", ";
    sql.resize(sql.size() - 2);
    return sql;
}

// The rows before `row` in `order` (`before`), or after it: (a, b, c) beyond (x, y, z) as
// "a >= x AND (a > x OR (b >= y AND (b > y OR c > z)))", which every server can seek with,
// since each part bounds the index's next column.
std::string Beyond(const LogOrder& order, bool periods, bool before, const LogRow& row,
                   std::vector<Value>& params) {
    const bool less = before == order.ascending;
    const char* strict = less ? " < ?" : " > ?";
    const char* or_equal = less ? " <= ?" : " >= ?";
    std::vector<KeyPart> key = OrderKey(order, periods, row);
    std::string sql = key.back().column + strict;
    for (size_t i = key.size() - 1; i-- > 0;)
        sql = key[i].column + or_equal + " AND (" + key[i].column + strict + " OR " +
              (i + 2 < key.size() ? "(" + sql + ")" : sql) + ")";
    for (size_t i = 0; i + 1 < key.size(); ++i)
        params.insert(params.end(), {key[i].value, key[i].value});
    params.push_back(key.back().value);
    return " AND " + sql;
}

}  // namespace

std::vector<LogRow> TeamLog::ReadLog(const std::string& range_name, int64_t first, int64_t count) {
    return ReadLogPage(range_name, {}, first, count);
}

std::vector<LogRow> TeamLog::ReadLogPage(const std::string& range_name, const LogOrder& order,
                                         int64_t first, int64_t count) {
    try {
        const bool periods = c_.HasRangeRules();
        if (first <= 0)
            return ToLogRows(c_.db().Query(
                "SELECT " + LogColumns(periods) + " FROM vexo_issue_log WHERE range_name = ?" +
                    OrderBy(order, periods) + " OFFSET 0 ROWS FETCH NEXT " + std::to_string(count) +
                    " ROWS ONLY",
                {Value::Text(range_name)}, LogKinds(periods)));
        // OFFSET skips over the index alone when it asks for the index's columns only; the
        // page then follows the row before it by key.
        std::string columns;
        std::vector<Column> kinds;
        const std::vector<KeyPart> parts = OrderKey(order, periods, {});
        for (const KeyPart& part : parts) {
            columns += (columns.empty() ? "" : ", ") + part.column;
            kinds.push_back(part.kind);
        }
        auto key = c_.db().Query("SELECT " + columns + " FROM vexo_issue_log WHERE range_name = ?" +
                                     OrderBy(order, periods) + " OFFSET " +
                                     std::to_string(first - 1) + " ROWS FETCH NEXT 1 ROWS ONLY",
                                 {Value::Text(range_name)}, kinds, 1);
        if (key.empty()) return {};
        LogRow before;
        const odbc::Row& values = key[0];
        before.counter = static_cast<int32_t>(values.back().integer);
        if (periods) before.period = values[values.size() - 2].text;
        if (SortColumn(order.column)) {
            const Value& v = values[0];
            switch (order.column) {
                case LogSort::Time: before.time = v.time; break;
                case LogSort::Application: before.application = v.text; break;
                case LogSort::User: before.user = v.text; break;
                case LogSort::Machine: before.machine = v.text; break;
                case LogSort::Status: before.status = v.text; break;
                case LogSort::Counter: break;
            }
        }
        return ReadLogPageAfter(range_name, order, before, count);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

std::vector<LogRow> TeamLog::ReadLogPageAfter(const std::string& range_name, const LogOrder& order,
                                              const LogRow& after, int64_t count) {
    try {
        const bool periods = c_.HasRangeRules();
        std::vector<Value> params = {Value::Text(range_name)};
        std::string beyond = Beyond(order, periods, false, after, params);
        return ToLogRows(c_.db().Query("SELECT " + LogColumns(periods) +
                                           " FROM vexo_issue_log WHERE range_name = ?" + beyond +
                                           OrderBy(order, periods) + " OFFSET 0 ROWS FETCH NEXT " +
                                           std::to_string(count) + " ROWS ONLY",
                                       params, LogKinds(periods)));
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

int64_t TeamLog::LogPosition(const std::string& range_name, const LogOrder& order,
                             const LogRow& row) {
    try {
        std::vector<Value> params = {Value::Text(range_name)};
        std::string before = Beyond(order, c_.HasRangeRules(), true, row, params);
        return c_.db()
            .Query("SELECT COUNT(*) FROM vexo_issue_log WHERE range_name = ?" + before, params,
                   {Column::Integer}, 1)
            .at(0)[0]
            .integer;
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

int64_t TeamLog::LogPositionOfText(const std::string& range_name, LogSort column,
                                   const std::string& text) {
    const char* name = SortColumn(column);
    if (!name || column == LogSort::Time) return 0;
    try {
        return c_.db()
            .Query(std::string("SELECT COUNT(*) FROM vexo_issue_log WHERE range_name = ? AND ") +
                       name + " < ?",
                   {Value::Text(range_name), Value::Text(text)}, {Column::Integer}, 1)
            .at(0)[0]
            .integer;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

int64_t TeamLog::LogSize(const std::string& range_name) {
    try {
        return c_.db()
            .Query("SELECT COUNT(*) FROM vexo_issue_log WHERE range_name = ?",
                   {Value::Text(range_name)}, {Column::Integer}, 1)
            .at(0)[0]
            .integer;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
}

}  // namespace vexo::team
