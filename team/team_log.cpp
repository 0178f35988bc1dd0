// Reading the range's log for the log viewer and `vexo log`: pages in any order, found by
// key so that a page deep in a million rows costs what the first one does.
#include "error.h"
#include "odbc.h"
#include "team_store.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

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

std::vector<LogRow> TeamStore::ReadLogByPeriod(int64_t first, int64_t count) {
    std::vector<Column> kinds = kLogKinds;
    kinds.push_back(Column::Text);
    try {
        auto rows = db_->Query(std::string("SELECT ") + kLogColumns +
                                   ", counter_period FROM vexo_issue_log WHERE range_name = ? "
                                   "ORDER BY counter_period, counter OFFSET " +
                                   std::to_string(first) + " ROWS FETCH NEXT " +
                                   std::to_string(count) + " ROWS ONLY",
                               {Value::Text(config_.range)}, kinds);
        std::vector<std::string> periods;
        for (auto& r : rows) periods.push_back(r[8].text);
        std::vector<LogRow> result = ToLogRows(std::move(rows));
        for (size_t i = 0; i < result.size(); ++i) result[i].period = std::move(periods[i]);
        return result;
    } catch (const std::exception& e) {
        Fail(e, "");
    }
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

}  // namespace vexo::team
