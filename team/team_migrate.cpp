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

TakeOverResult TeamStore::TakeOver(const std::vector<journal::Entry>& local) {
    TakeOverResult result;
    const Value range = Value::Text(config_.range);
    try {
        Transaction tx(*db_);
        ChainHead head = LockChain();
        std::map<std::string, int64_t> taken;  // number -> its taken-over entry here
        int64_t highest = 0;
        for (const journal::Entry& e : local) {
            if (!journal::HoldsNumber(e.kind)) continue;
            auto here = db_->Query(
                "SELECT sequence_no, kind, counter, local_time, machine FROM vexo_journal WHERE "
                "range_name = ? AND number = ? ORDER BY sequence_no",
                {range, Value::Text(e.number)},
                {Column::Integer, Column::Text, Column::Integer, Column::Time, Column::Text});
            journal::Entry entry = e;
            entry.range = config_.range;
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
                                journal::FormatTime(r[3].time) == journal::FormatTime(e.local_time);
                    if (!same)
                        throw Error(TakeOverConflictText(
                            config_.range, e.number, journal::FormatTime(r[3].time), r[4].text));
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
            Seal(entry, head);
            Append(entry);
            head = {entry.sequence, entry.hash};
            if (entry.kind == Kind::TakenOver) {
                taken[e.number] = entry.sequence;
                ++result.taken;
            } else {
                ++result.voided;
            }
        }
        const int32_t next = ReadRange().next_counter;
        if (highest + 1 > next) {
            if (highest + 1 > 2147483647) throw Error(CounterAtMaximumText(config_.range));
            db_->Execute("UPDATE vexo_ranges SET next_counter = ? WHERE name = ?",
                         {Value::Int(highest + 1), range});
            RecordCounterSet(head, highest + 1, "vexo team migrate");
        }
        tx.Commit();
        result.next_number = ReadNextNumber();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e, kNothingChanged);
    }
    return result;
}

}  // namespace vexo::team
