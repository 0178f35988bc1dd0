#pragma once

#include <string>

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

}  // namespace vexo::team
