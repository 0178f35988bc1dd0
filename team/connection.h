#pragma once

// The connection to the team database and its transaction: connecting, the server's dialect
// and timeouts, who and where, and the German message of every ODBC failure.
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace vexo::odbc {
class Connection;
}  // namespace vexo::odbc

namespace vexo::team {

enum class Dialect { PostgreSQL, SqlServer, Other };

// Seconds that a login, a statement or a lock wait may take before the work is refused.
inline constexpr int kTimeoutSeconds = 5;
inline constexpr int kLockWaitSeconds = 3;

// One connection to the team database. Every failure is a vexo::Error with a German message
// (the server's own text on a second line); a failed transaction has changed nothing.
class TeamConnection {
public:
    explicit TeamConnection(const std::string& connection);
    ~TeamConnection();
    TeamConnection(const TeamConnection&) = delete;
    TeamConnection& operator=(const TeamConnection&) = delete;

    odbc::Connection& db() { return *db_; }
    Dialect dialect() const { return dialect_; }
    // Who and where, as every log row and journal entry names them.
    const std::string& user() const { return user_; }
    const std::string& machine() const { return machine_; }
    // Whether the range table has the rule columns (a database set up before ranges had rules
    // lacks them until `vexo team init` adds them); asked of the server once per connection.
    bool HasRangeRules();
    // After the tables were made: asked again.
    void ForgetRangeRules() { range_rules_.reset(); }
    // Drops the connection and connects anew, as after a commit whose answer was lost.
    void Reconnect();
    // Connects anew when a reconnection failed and left none.
    void Revive();
    // Throws the German message of an ODBC failure, naming `range`, with `doing` after it;
    // anything else passes on as it is.
    [[noreturn]] void Fail(const std::exception& e, const std::string& range, const char* doing);

private:
    void Connect();

    std::string connection_;
    std::string user_;
    std::string machine_;
    std::unique_ptr<odbc::Connection> db_;
    Dialect dialect_ = Dialect::Other;
    std::optional<bool> range_rules_;
};

// Autocommit off for its lifetime; rolls back unless Commit() was reached.
class Transaction {
public:
    explicit Transaction(TeamConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    odbc::Connection& db_;
    bool done_ = false;
};

// The message of a caught exception, for the log's note.
std::string DescribeException(std::exception_ptr error);

// The host name of this PC, as the log shows it.
std::string MachineName();

}  // namespace vexo::team
