#include "journal_rows.h"

#include "error.h"

namespace vexo::team {

using odbc::Column;
using odbc::Value;

const std::vector<Column>& JournalKinds() {
    static const std::vector<Column> kinds = {
        Column::Text, Column::Integer, Column::Text, Column::Text, Column::Integer,
        Column::Time, Column::Time,    Column::Text, Column::Text, Column::Text,
        Column::Text, Column::Integer, Column::Text};
    return kinds;
}

std::string JournalColumns(bool period) {
    return std::string(kJournalColumns) + (period ? ", counter_period" : "");
}

std::vector<Column> JournalKinds(bool period) {
    std::vector<Column> kinds = JournalKinds();
    if (period) kinds.push_back(Column::Text);
    return kinds;
}

std::string JournalPlaceholders(bool period) {
    return period ? "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"
                  : "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";
}

journal::Entry ToEntry(const odbc::Row& r) {
    journal::Entry e;
    e.range = r[0].text;
    e.sequence = r[1].integer;
    auto kind = journal::KindOfText(r[2].text);
    // An unknown kind is kept as "issued" with its text lost, so the chain check names it.
    e.kind = kind ? *kind : journal::Kind::Issued;
    e.number = r[3].text;
    e.counter = r[4].integer;
    e.local_time = r[5].time;
    e.utc_time = r[6].time;
    e.application = r[7].text;
    e.user = r[8].text;
    e.machine = r[9].text;
    e.reason = r[10].text;
    e.refers_to = r[11].integer;
    e.hash = r[12].text;
    if (r.size() > 13) e.period = r[13].text;
    if (!kind) e.hash = "unbekannte Art: " + r[2].text;
    return e;
}

std::vector<Value> ToValues(const journal::Entry& e, bool period) {
    std::vector<Value> values = {Value::Text(e.range),
                                 Value::Int(e.sequence),
                                 Value::Text(std::string(journal::KindText(e.kind))),
                                 Value::Text(e.number),
                                 Value::Int(e.counter),
                                 Value::At(e.local_time),
                                 Value::At(e.utc_time),
                                 Value::Text(e.application),
                                 Value::Text(e.user),
                                 Value::Text(e.machine),
                                 Value::Text(e.reason),
                                 Value::Int(e.refers_to),
                                 Value::Text(e.hash)};
    if (period) values.push_back(Value::Text(e.period));
    return values;
}

}  // namespace vexo::team
