#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "einvoice_ledger.h"
#include "error.h"
#include "journal.h"
#include "number_format.h"
#include "number_source.h"
#include "platform.h"
#include "ranges.h"
#include "settings_keys.h"

namespace vexo::odbc {
class Connection;
class Failure;
}  // namespace vexo::odbc

// Team numbering: one number range shared by several PCs, kept in a database server reached
// through ODBC. Switched on by section "Team" of vexo.ini; without it nothing here is used.
namespace vexo::team {

struct ChainHead;

struct TeamConfig {
    std::string connection;  // ODBC connection string
    std::string range;       // name of the number range
    bool by_policy = false;  // the connection is the administrator's policy, not vexo.ini's
};

inline constexpr const auto& kDefaultRange = kDefaultTeamRange;
// Seconds that a login, a statement or a lock wait may take before the issue is refused.
inline constexpr int kTimeoutSeconds = 5;
inline constexpr int kLockWaitSeconds = 3;

// The team settings: each policy value over its key in vexo.ini; nullopt when neither sets
// "Connection".
std::optional<TeamConfig> ReadTeamConfig();
// Stores both keys at once.
void WriteTeamConfig(const TeamConfig& config);

// Status of a number in the team's log.
inline constexpr char kStatusIssued[] = "vergeben";
inline constexpr char kStatusNotPlaced[] = "nicht eingefügt";

// A row of vexo_ranges: format (stored with its Padding, as in vexo.ini), next counter,
// restart rule, first counter, the period of the next counter, active.
using Range = vexo::Range;

struct LogRow {
    std::string range;
    int32_t counter = 0;
    std::string number;
    LocalTime time;
    std::string application;
    std::string user;
    std::string machine;
    std::string status;
    std::string period;  // of a range that restarts; empty otherwise
};

struct Issued {
    std::string number;
    int32_t counter = 0;
    int64_t sequence = 0;     // its entry in the range's journal
    std::string next_number;  // the counter after it in the format it was composed in
    std::string period;       // of a range that restarts
};

struct TakeOverResult {
    int64_t taken = 0;    // numbers taken over now
    int64_t voided = 0;   // of them voided
    int64_t already = 0;  // numbers taken over by an earlier run
    std::string next_number;
};

enum class Dialect { PostgreSQL, SqlServer, Other };

// The columns the log can be ordered by; rows with equal values follow in the order of the
// log's key, period before counter.
enum class LogSort { Counter, Time, Application, User, Machine, Status };

struct LogOrder {
    LogSort column = LogSort::Counter;
    bool ascending = true;
};

using CounterRefused = vexo::CounterRefused;

// One connection to the team database. Every failure is a vexo::Error with a German message
// (the server's own text on a second line); a failed transaction has changed nothing.
class TeamStore {
public:
    explicit TeamStore(const TeamConfig& config);
    ~TeamStore();
    TeamStore(const TeamStore&) = delete;
    TeamStore& operator=(const TeamStore&) = delete;

    const TeamConfig& config() const { return config_; }
    // The range the members below work on; at first the one the configuration names.
    void UseRange(const std::string& name) { config_.range = name; }
    // Whether the range table has the rule columns (a database set up before ranges had rules
    // lacks them until `vexo team init` adds them); asked of the server once per connection.
    bool HasRangeRules();
    Dialect dialect() const { return dialect_; }

    // The number that the next issue will carry. Changes nothing.
    std::string ReadNextNumber();
    // One transaction: advance the range's counter (which locks its row), compose, log with
    // status "vergeben", commit. No two callers anywhere receive the same number.
    Issued Draw(const std::string& application);
    // After a commit whose number could not be placed into the document.
    void MarkNotPlaced(const Issued& issued, const std::string& reason);

    // Records the number as voided with `reason`, and marks its log row so; a number never
    // issued in the range, or voided already, is refused.
    void Void(const std::string& number, const std::string& reason, const std::string& application);
    // The numbers voided in every range, with their reasons.
    std::map<std::string, std::string> ReadVoided();
    // `count` entries of the range's journal after `after_sequence`, in sequence order.
    std::vector<journal::Entry> ReadJournal(int64_t after_sequence, int64_t count);
    // Reads the journal of every range (or of `only_range` alone), each chain whole, and the log
    // beside each.
    journal::CheckReport Check(const std::string& only_range = {});

    // Takes a PC's own journal into the range in one transaction: each number it holds as
    // "übernommen" (voided ones voided again), the range's counter raised above the highest.
    // A number the range issued itself is refused, and nothing changes; entries taken by an
    // earlier run are skipped.
    TakeOverResult TakeOver(const std::vector<journal::Entry>& local);

    Range ReadRange();  // refuses a missing range
    std::optional<Range> FindRange();
    // Every row of the range table, ordered by name.
    std::vector<Range> ReadRanges();
    // Format and counter (`with_rules`: also rule, first counter and active flag) in one
    // transaction; a counter at or below the highest number already issued in the range (in
    // the period of today, for a range that restarts) is refused.
    void SaveRange(const Range& range, bool with_rules = false);
    // Adds `range` as a new row, named range.name. Only the database's owner may; the PCs'
    // role is told so in German.
    void AddRange(const Range& range);

    // Rows of the range's log in the order of its key, period before counter, `count` from
    // position `first` (0-based); each row with its period where the database has rule columns.
    std::vector<LogRow> ReadLog(int64_t first, int64_t count);
    int64_t LogSize();
    // A page of the log in `order`: `count` rows from position `first` (OFFSET ... FETCH).
    std::vector<LogRow> ReadLogPage(const LogOrder& order, int64_t first, int64_t count);
    // The `count` rows that follow `after` in `order`, found by its key (no OFFSET), as
    // scrolling on from a page already read does.
    std::vector<LogRow> ReadLogPageAfter(const LogOrder& order, const LogRow& after, int64_t count);
    // The position of `row` in `order`: how many rows come before it.
    int64_t LogPosition(const LogOrder& order, const LogRow& row);
    // The position of the first row whose text column is at or after `text` in `order`
    // (ascending); for the type-ahead of the log viewer.
    int64_t LogPositionOfText(LogSort column, const std::string& text);

    // Creates the tables when missing, and the range when missing, from `initial`. An
    // existing range's counter is raised to `initial`'s when that is higher, never lowered.
    // A range with a log but no journal yet (kept before there was one) has its log rows taken
    // into the journal. Returns the range as it stands afterwards.
    Range Init(const Range& initial);
    bool TablesExist();

    // E-invoices of the range (team_einvoice.cpp): the archive table vexo_einvoices holds each
    // XML with its input, keyed by its "E-Rechnung" entry; the PCs may add and read, never
    // change. The seller settings are vexo_seller, the same for every PC.
    NumberRecord LookUpNumber(const std::string& number);
    // One transaction under the range's row lock: checked, recorded and archived, or nothing.
    Bound BindEInvoice(const EInvoiceToBind& einvoice);
    Archived ReadArchived(const journal::Entry& entry);
    SellerTerms ReadSellerTerms();
    void SaveSellerTerms(const SellerTerms& terms);

private:
    [[noreturn]] void Fail(const std::exception& e, const char* doing);
    Issued ConfirmAfterLostCommit(const Issued& issued, const odbc::Failure& lost);
    void CreateMissingIndexes(bool tables_new);
    void RefuseNumbersIssuedTwice();
    void GrantIssuerRights();
    std::string IssuedBefore(const std::string& number);
    bool AppendIssued(const journal::Entry& entry, const std::string& application);
    // A journal entry of this PC, now, in the store's range; Seal numbers and hashes it.
    journal::Entry NewEntry(journal::Kind kind, const std::string& application);
    static void Seal(journal::Entry& entry, const ChainHead& head);
    // Takes the range's row lock and reads the head of its journal (inside a transaction).
    ChainHead LockChain();
    std::vector<journal::Entry> EntriesOf(const std::string& number);
    void Append(const journal::Entry& entry);
    ChainHead TakeOverLog(ChainHead head);
    void RecordCounterSet(const ChainHead& head, int64_t next_counter,
                          const std::string& application);
    std::vector<std::string> MissingTables();
    void UpgradeRanges();
    // The range table's columns as this database has them.
    std::string RangeColumns();
    std::string RangeColumnsOfJoin();
    // Fills the "E-Rechnung" entries' archive name and checksum from the archive table (which
    // the chain's hash covers) and checks each XML against them into archive_problems_.
    void CompleteEInvoices(std::vector<journal::Entry>& entries);
    void CreateEInvoiceTables();
    std::vector<journal::ArchiveProblem> archive_problems_;

    TeamConfig config_;
    std::string user_;  // who and where, as every log row names them
    std::string machine_;
    std::unique_ptr<odbc::Connection> db_;
    Dialect dialect_ = Dialect::Other;
    std::optional<bool> range_rules_;
};

// The number source over the team's database, as OpenNumberSource chooses it for `config`.
std::unique_ptr<NumberSource> OpenTeamNumberSource(const TeamConfig& config);

// The DDL and grants for a new team database, per dialect ("postgresql", "sqlserver").
std::string SchemaSql(Dialect dialect);

// Refuses (vexo::Error) a connection string that carries a password ("PWD=", "Password="):
// vexo.ini stores none.
void RefusePassword(const std::string& connection);

// Refuses (vexo::Error) to change this PC's team connection where a policy sets it.
void RefuseWherePolicySets(const std::optional<TeamConfig>& current);

// What leaving team mode risks; the dialog and "vexo team off" ask before they go on.
extern const char kLeaveWarning[];

// Switches team mode off in vexo.ini. First, when the server answers, the local counter is
// raised above the highest number of the team's range. Returns what was done, in German.
std::string LeaveTeamMode(const TeamConfig& config);

// "Verbindung testen": connects and says in German what the connection reaches (tables and
// range there or not, the next number). Throws vexo::Error with the reason when it cannot.
std::string TestConnection(const TeamConfig& config);

// The message of a caught exception, for the log's note.
std::string DescribeException(std::exception_ptr error);

// The host name of this PC, as the log shows it.
std::string MachineName();

// An issue that places the number into a document: draw (committed), place; when placing
// fails the log row is marked "nicht eingefügt" and the placing error passes on.
template <typename Place>
std::string IssueAndPlace(const TeamConfig& config, const std::string& application, Place&& place) {
    TeamStore store(config);
    Issued issued = store.Draw(application);
    try {
        place(issued.number);
    } catch (...) {
        store.MarkNotPlaced(issued, DescribeException(std::current_exception()));
        throw;
    }
    return issued.number;
}

}  // namespace vexo::team
