// A PC's own journal taken into a team range: every number it issued becomes taken over in the
// range's journal, so the range's check before each issue refuses it, and the range's counter
// goes above the highest one taken.
#include <map>

#include "error.h"
#include "journal_rows.h"
#include "odbc.h"
#include "team_errors.h"
#include "team_sql.h"
#include "team_store.h"

namespace vexo::team {

using journal::Kind;
using odbc::Column;
using odbc::Value;

TakeOverResult TakeOver(TeamStore& store, const std::string& range_name,
                        const std::vector<journal::Entry>& local) {
    TeamConnection& c_ = store.connection;
    TakeOverResult result;
    const Value range = Value::Text(range_name);
    try {
        Transaction tx(c_);
        ChainHead head = store.journal.LockChain(range_name);
        std::map<std::string, int64_t> taken;  // number -> its taken-over entry here
        int64_t highest = 0;
        for (const journal::Entry& e : local) {
            if (!journal::HoldsNumber(e.kind)) continue;
            auto here = c_.db().Query(
                "SELECT sequence_no, kind, counter, local_time, machine FROM vexo_journal WHERE "
                "range_name = ? AND number = ? ORDER BY sequence_no",
                {range, Value::Text(e.number)},
                {Column::Integer, Column::Text, Column::Integer, Column::Time, Column::Text});
            journal::Entry entry = e;
            entry.range = range_name;
            if (e.kind == Kind::Voided) {
                // Voided here already (an earlier run), or voids a number taken just now.
                auto at = taken.find(e.number);
                bool voided_here = false;
                for (const auto& r : here)
                    voided_here |= r[1].text == journal::KindText(Kind::Voided);
                if (voided_here || at == taken.end()) continue;
                entry.refers_to = at->second;
            } else {
                if (taken.count(e.number)) continue;  // a second local entry of the number
                if (!here.empty()) {
                    // Taken over by an earlier run from this journal: the same counter and time.
                    const auto& r = here[0];
                    bool same = r[1].text == journal::KindText(Kind::TakenOver) &&
                                r[2].integer == e.counter &&
                                FormatLogTime(r[3].time) == FormatLogTime(e.local_time);
                    if (!same)
                        throw Error(TakeOverConflictText(range_name, e.number,
                                                         FormatLogTime(r[3].time), r[4].text));
                    taken[e.number] = r[0].integer;
                    ++result.already;
                    continue;
                }
                entry.kind = Kind::TakenOver;
                if (e.kind == Kind::NotPlaced)
                    entry.reason =
                        std::string(journal::KindText(Kind::NotPlaced)) + ": " + e.reason;
                entry.refers_to = 0;
                highest = std::max(highest, e.counter);
            }
            TeamJournal::Seal(entry, head);
            store.journal.Append(entry);
            head = {entry.sequence, entry.hash};
            if (entry.kind == Kind::TakenOver) {
                taken[e.number] = entry.sequence;
                ++result.taken;
            } else {
                ++result.voided;
            }
        }
        const int32_t next = store.ranges.ReadRange(range_name).next_counter;
        if (highest + 1 > next) {
            if (highest + 1 > 2147483647) throw Error(CounterAtMaximumText(range_name));
            c_.db().Execute("UPDATE vexo_ranges SET next_counter = ? WHERE name = ?",
                            {Value::Int(highest + 1), range});
            store.journal.RecordCounterSet(range_name, head, highest + 1, "vexo team migrate");
        }
        tx.Commit();
        result.next_number = store.issue.ReadNextNumber(range_name);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        c_.Fail(e, range_name, kNothingChanged);
    }
    return result;
}

}  // namespace vexo::team
