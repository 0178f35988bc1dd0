// The range itself: reading and saving its format and counter, and setting up the tables.
#include <algorithm>

#include "error.h"
#include "journal_rows.h"
#include "odbc.h"
#include "ranges.h"
#include "schema.h"
#include "team_errors.h"
#include "team_ranges.h"
#include "team_sql.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

Range TeamRanges::ReadRange(const std::string& range_name) {
    if (auto range = FindRange(range_name)) return *range;
    throw Error(RangeMissingText(range_name));
}

std::optional<Range> TeamRanges::FindRange(const std::string& range_name) {
    std::vector<odbc::Row> rows;
    try {
        rows = c_.db().Query("SELECT " + RangeColumns(c_) + " FROM vexo_ranges WHERE name = ?",
                             {Value::Text(range_name)}, RangeKinds(c_.HasRangeRules()), 1);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
    if (rows.empty()) return std::nullopt;
    return ToRange(rows[0], c_.HasRangeRules());
}

std::vector<Range> TeamRanges::ReadRanges() {
    const std::string range_name;  // no range of its own: failures name none
    std::vector<Range> ranges;
    try {
        for (const auto& row :
             c_.db().Query("SELECT " + RangeColumns(c_) + " FROM vexo_ranges ORDER BY name", {},
                           RangeKinds(c_.HasRangeRules())))
            ranges.push_back(ToRange(row, c_.HasRangeRules()));
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
    return ranges;
}

void TeamRanges::AddRange(const Range& range) {
    const std::string& range_name = range.name;
    if (!c_.HasRangeRules() &&
        (range.restart != Restart::Never || range.start != 1 || !range.active))
        throw Error(RulesNeedUpgradeText(range.name));
    const NumberFormat& f = range.format;
    std::vector<Value> values = {Value::Text(range.name),
                                 Value::Text(f.TextBefore),
                                 Value::Int(f.Prefix),
                                 Value::Int(f.Sep),
                                 Value::Text(f.TextAfter),
                                 Value::Int(PaddingOfWidth(f.Width)),
                                 Value::Int(f.LeadingText ? 1 : 0),
                                 Value::Int(range.next_counter)};
    std::string placeholders = "?, ?, ?, ?, ?, ?, ?, ?";
    if (c_.HasRangeRules()) {
        auto rules = RuleValues(range);
        values.insert(values.end(), rules.begin(), rules.end());
        placeholders += ", ?, ?, ?, ?";
    }
    try {
        c_.db().Execute(
            "INSERT INTO vexo_ranges (" + RangeColumns(c_) + ") VALUES (" + placeholders + ")",
            values);
    } catch (const odbc::Failure& failure) {
        if (Classify(failure) == Trouble::NoRights)
            throw Error(AddRangeNoRightsText(range.name, failure));
        c_.Fail(failure, range_name, kNothingChanged);
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingChanged);
    }
}

void TeamRanges::SaveRange(const std::string& range_name, const Range& wanted, bool with_rules) {
    const Value name = Value::Text(range_name);
    const bool rules = c_.HasRangeRules();
    if (!rules && with_rules &&
        (wanted.restart != Restart::Never || wanted.start != 1 || !wanted.active))
        throw Error(RulesNeedUpgradeText(range_name));
    try {
        Transaction tx(c_);
        ChainHead head = journal_.LockChain(range_name);
        const Range before = ReadRange(range_name);
        Range range = wanted;
        if (!with_rules) {
            range.restart = before.restart;
            range.start = before.start;
            range.active = before.active;
        }
        // A counter set by hand or a rule newly chosen counts from the period of today.
        const bool same_run =
            before.restart == range.restart && before.next_counter == range.next_counter;
        range.period = same_run ? before.period : PeriodOf(range.restart, CurrentPlatform().Now());
        std::vector<Value> params = {name};
        std::string in_period;
        if (rules && range.restart != Restart::Never) {
            in_period = " AND counter_period = ?";
            params.push_back(Value::Text(range.period));
        }
        auto top = c_.db().Query(
            "SELECT MAX(counter) FROM vexo_issue_log WHERE range_name = ?" + in_period, params,
            {Column::Integer}, 1);
        int64_t highest = top.empty() ? 0 : top[0][0].integer;
        if (range.next_counter <= highest)
            throw CounterRefused(CounterRefusedText(range_name, range.next_counter, highest));
        std::vector<Value> values = {Value::Text(range.format.TextBefore),
                                     Value::Int(range.format.Prefix),
                                     Value::Int(range.format.Sep),
                                     Value::Text(range.format.TextAfter),
                                     Value::Int(PaddingOfWidth(range.format.Width)),
                                     Value::Int(range.format.LeadingText ? 1 : 0),
                                     Value::Int(range.next_counter)};
        if (rules) {
            auto more = RuleValues(range);
            values.insert(values.end(), more.begin(), more.end());
        }
        values.push_back(name);
        c_.db().Execute(
            std::string("UPDATE vexo_ranges SET text_before = ?, prefix = ?, sep = ?, "
                        "text_after = ?, padding = ?, leading_text = ?, next_counter = ?") +
                (rules ? ", restart_rule = ?, first_counter = ?, counter_period = ?, "
                         "active = ?"
                       : "") +
                " WHERE name = ?",
            values);
        if (range.next_counter != before.next_counter) {
            journal::Entry entry = journal_.NewEntry(range_name, journal::Kind::CounterSet, "");
            entry.counter = range.next_counter;
            entry.period = range.period;
            TeamJournal::Seal(entry, head);
            journal_.Append(entry);
        }
        tx.Commit();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingChanged);
    }
}

// The indexes that a database set up before they existed lacks. Only the owner may create
// them; a PC's user who runs init on a database without them leaves them missing.
void TeamRanges::CreateMissingIndexes(bool tables_new) {
    std::string catalog;
    if (c_.dialect() == Dialect::PostgreSQL)
        catalog =
            "SELECT indexname FROM pg_indexes WHERE tablename IN ('vexo_issue_log', "
            "'vexo_journal')";
    else if (c_.dialect() == Dialect::SqlServer)
        catalog =
            "SELECT name FROM sys.indexes WHERE object_id IN (OBJECT_ID('vexo_issue_log'), "
            "OBJECT_ID('vexo_journal'))";
    if (catalog.empty() && !tables_new) return;
    std::vector<std::string> present;
    if (!catalog.empty())
        for (auto& r : c_.db().Query(catalog, {}, {Column::Text})) present.push_back(r[0].text);
    std::vector<LogIndex> indexes = LogIndexes();
    indexes.push_back(JournalNumberIndex());
    if (auto unique = IssuedNumberIndex(c_.dialect())) indexes.push_back(*unique);
    for (const auto& index : indexes) {
        if (std::find(present.begin(), present.end(), index.name) != present.end()) continue;
        try {
            c_.db().Execute(index.create);
        } catch (const odbc::Failure& f) {
            if (tables_new || Classify(f) != Trouble::NoRights) throw;
        }
    }
}

// The PCs' role and its rights, as "vexo team sql" prints them. Only the owner may grant;
// init run by a PC's user leaves the rights as they are.
void TeamRanges::GrantIssuerRights() {
    std::string exists;
    if (c_.dialect() == Dialect::PostgreSQL)
        exists = "SELECT COUNT(*) FROM pg_roles WHERE rolname = 'vexo_issuer'";
    else if (c_.dialect() == Dialect::SqlServer)
        exists = "SELECT COUNT(*) FROM sys.database_principals WHERE name = 'vexo_issuer'";
    else
        return;
    try {
        if (c_.db().Query(exists, {}, {Column::Integer}, 1).at(0)[0].integer == 0)
            c_.db().Execute(CreateRoleStatement(c_.dialect()));
        for (const auto& grant : GrantStatements(c_.dialect())) c_.db().Execute(grant);
    } catch (const odbc::Failure& f) {
        // A PC's login could not make the e-invoice tables, so their grants find nothing.
        Trouble trouble = Classify(f);
        if (trouble != Trouble::NoRights && trouble != Trouble::NotSetUp) throw;
    }
}

std::vector<std::string> TeamRanges::MissingTables() {
    const std::string range_name;  // no range of its own: failures name none
    std::vector<std::string> missing;
    try {
        auto rows = c_.db().Query(
            "SELECT table_name FROM information_schema.tables WHERE table_name IN "
            "('vexo_ranges', 'vexo_issue_log', 'vexo_journal')",
            {}, {Column::Text});
        for (const auto& table : CreateTableStatements(c_.dialect())) {
            bool found = std::any_of(rows.begin(), rows.end(),
                                     [&](const odbc::Row& r) { return r[0].text == table.name; });
            if (!found) missing.push_back(table.name);
        }
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, "");
    }
    return missing;
}

bool TeamRanges::TablesExist() {
    return MissingTables().empty();
}

// A database set up before ranges had rules gets their columns, in one transaction, so that
// it never stands half upgraded. Only the owner may alter the tables; for anyone else the
// database stays as it is and keeps issuing as before.
void TeamRanges::UpgradeRanges() {
    if (c_.HasRangeRules()) return;
    try {
        Transaction tx(c_);
        for (const std::string& sql : RangeUpgradeStatements(c_.dialect())) c_.db().Execute(sql);
        tx.Commit();
    } catch (const odbc::Failure& f) {
        if (Classify(f) != Trouble::NoRights) throw;
        return;
    }
    c_.ForgetRangeRules();  // asked again: there now
}

// Before the unique index over the issued numbers is made: a number that two issuing
// entries hold stops init by name, with nothing changed (no entry is ever rewritten).
void TeamRanges::RefuseNumbersIssuedTwice() {
    const std::string issuing = " WHERE kind IN (" + IssuingKindsSql() + ")";
    auto rows =
        c_.db().Query("SELECT number, range_name FROM vexo_journal" + issuing +
                          " AND number IN (SELECT number FROM vexo_journal" + issuing +
                          " GROUP BY number HAVING COUNT(*) > 1) ORDER BY number, range_name",
                      {}, {Column::Text, Column::Text});
    if (rows.empty()) return;
    std::vector<std::pair<std::string, std::vector<std::string>>> twice;
    for (const auto& row : rows) {
        if (twice.empty() || twice.back().first != row[0].text) twice.push_back({row[0].text, {}});
        twice.back().second.push_back(row[1].text);
    }
    throw Error(NumbersIssuedTwiceText(twice));
}

Range TeamRanges::Init(const std::string& range_name, const Range& initial) {
    try {
        std::vector<std::string> missing = MissingTables();
        if (std::find(missing.begin(), missing.end(), "vexo_journal") == missing.end())
            RefuseNumbersIssuedTwice();
        for (const auto& table : CreateTableStatements(c_.dialect()))
            if (std::find(missing.begin(), missing.end(), table.name) != missing.end())
                c_.db().Execute(table.create);
        if (missing.empty())
            UpgradeRanges();
        else
            c_.ForgetRangeRules();  // asked before the tables were there
        CreateMissingIndexes(!missing.empty());
        journal_.CreateEInvoiceTables();
        GrantIssuerRights();
        Transaction tx(c_);
        const Value name = Value::Text(range_name);
        auto found = FindRange(range_name);
        if (!found) {
            const NumberFormat& f = initial.format;
            c_.db().Execute(
                "INSERT INTO vexo_ranges (" + std::string(kRangeColumns) +
                    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",  // the rules' defaults
                {name, Value::Text(f.TextBefore), Value::Int(f.Prefix), Value::Int(f.Sep),
                 Value::Text(f.TextAfter), Value::Int(PaddingOfWidth(f.Width)),
                 Value::Int(f.LeadingText ? 1 : 0), Value::Int(initial.next_counter)});
        }
        ChainHead head = journal_.LockChain(range_name);
        if (head.sequence == 0) head = journal_.TakeOverLog(range_name, head);
        // A range begun above 1, or raised to this PC's counter, says so in its journal.
        const int32_t before = found ? ReadRange(range_name).next_counter : 1;
        if (initial.next_counter > before) {
            c_.db().Execute("UPDATE vexo_ranges SET next_counter = ? WHERE name = ?",
                            {Value::Int(initial.next_counter), name});
            journal_.RecordCounterSet(range_name, head, initial.next_counter, "vexo team init");
        }
        tx.Commit();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingChanged);
    }
    return ReadRange(range_name);
}

}  // namespace vexo::team
