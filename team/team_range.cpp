// The range itself: reading and saving its format and counter, and setting up the tables.
#include <algorithm>

#include "error.h"
#include "odbc.h"
#include "schema.h"
#include "team_errors.h"
#include "team_sql.h"
#include "team_store.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

Range TeamStore::ReadRange() {
    if (auto range = FindRange()) return *range;
    throw Error(RangeMissingText(config_.range));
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
            throw CounterRefused(CounterRefusedText(config_.range, range.next_counter, highest));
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
        Fail(e, kNothingChanged);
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
        Fail(e, kNothingChanged);
    }
    return ReadRange();
}

}  // namespace vexo::team
