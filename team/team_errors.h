#pragma once

#include <string>
#include <utility>
#include <vector>

#include "odbc.h"

namespace vexo::team {

// What went wrong, as far as the user can act on it.
enum class Trouble {
    NoDriver,        // the connection string names a driver or data source not installed
    Unreachable,     // no server at the address
    LoginRefused,    // user or password not accepted
    PasswordNeeded,  // the server wants a password and the connection gives none
    NoDatabase,      // the server is there, the database named in the connection is not
    ConnectionLost,  // the server went away during the work
    Timeout,         // no answer within the statement timeout
    LockWait,        // the range's row stayed locked by another PC
    NoRights,        // the database user may not do this
    NotSetUp,        // the tables are missing
    Duplicate,       // the number is already in the log
    Other,
};

Trouble Classify(const odbc::Failure& failure);

// The German sentence for `trouble`, naming the range where that helps.
std::string TroubleText(Trouble trouble, const std::string& range);

// Every German message of the team side lives here, so each is written once.
// What a failed step left behind, appended to the trouble's sentence.
inline constexpr char kNothingIssued[] = "Es wurde keine Nummer vergeben und nichts eingefügt.";
inline constexpr char kNothingChanged[] = "Es wurde nichts geändert.";

// Throws vexo::Error: the trouble's sentence, `doing` after it, the server's text below.
[[noreturn]] void ThrowInGerman(const odbc::Failure& failure, const std::string& range,
                                const std::string& doing);

std::string RangeMissingText(const std::string& range);
// A rule, first counter or deactivation asked of a database that has no columns for them yet.
std::string RulesNeedUpgradeText(const std::string& range);
// "vexo range add" by a login that may not add rows to the range table (the PCs' role).
std::string AddRangeNoRightsText(const std::string& range, const odbc::Failure& failure);
std::string CounterAtMaximumText(const std::string& range);
std::string CounterRefusedText(const std::string& range, int64_t wanted, int64_t highest);
// A number of the PC's journal that the range already holds from elsewhere.
std::string TakeOverConflictText(const std::string& range, const std::string& number,
                                 const std::string& when, const std::string& machine);
// Numbers that issuing entries of the database hold twice, each with its ranges: init cannot
// make the unique index.
std::string NumbersIssuedTwiceText(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& twice);
// A row of the team's log that the journal does not bear out.
std::string LogRowUnknownText(const std::string& number);
std::string LogRowDiffersText(const std::string& logged, const std::string& journaled);
// The commit's answer was lost and a new connection could not tell whether it went through.
std::string UncertainCommitText(const std::string& range, const std::string& number,
                                const odbc::Failure& lost);
// The number was issued but neither placed nor marked as such.
std::string NotMarkedText(const std::string& number, const std::string& reason,
                          const std::exception& failure);

// Why this PC cannot change the seller settings: the team's, kept centrally (`by_policy`: the
// administrator's policy set the connection).
std::string SellerTermsKeptText(bool by_policy);
// "vexo check --rebuild" in team mode.
inline constexpr char kRebuildFilesOnly[] =
    "--rebuild gilt nur für das Journal der Dateien, nicht im Teambetrieb.";

}  // namespace vexo::team
