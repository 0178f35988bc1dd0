#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connection.h"

namespace vexo::team {

// The tables of a team database, one statement each, for `vexo team init`.
struct Table {
    std::string name;
    std::string create;
};
std::vector<Table> CreateTableStatements(Dialect dialect);

// What a database set up before ranges had rules lacks, one statement each: the rule columns
// of vexo_ranges with defaults meaning "as before", the period of journal and log rows, and
// the log's key with the period in it. Run together in one transaction by `vexo team init`.
std::vector<std::string> RangeUpgradeStatements(Dialect dialect);

// The log's indexes for the log viewer's orders: each sortable column with the log's key (period,
// counter) after it, under the range, so that a page in any order is read from an index, not
// sorted.
struct LogIndex {
    std::string name;
    std::string create;  // the CREATE INDEX statement
};
std::vector<LogIndex> LogIndexes();
const LogIndex& JournalNumberIndex();
inline constexpr char kIssuedNumberIndex[] = "vexo_journal_issued";
// The unique index over the issuing entries' numbers (none for a server without filtered
// indexes), and its filter's kinds as SQL literals.
std::optional<LogIndex> IssuedNumberIndex(Dialect dialect);
std::string IssuingKindsSql();

// The e-invoices' archive (vexo_einvoices) and the seller settings (vexo_seller), created by
// `vexo team init` beside the other tables, also in a database set up by an older Vexo.
std::vector<Table> EInvoiceTableStatements(Dialect dialect);
// The hybrid PDF's columns of vexo_einvoices, and their upgrade of an older archive table.
std::vector<std::pair<std::string, std::string>> EInvoicePdfColumns(Dialect dialect);
std::vector<std::string> EInvoicePdfUpgradeStatements(Dialect dialect);

// The PCs' role, "vexo_issuer", and its least rights: on the journal SELECT and INSERT only.
std::string CreateRoleStatement(Dialect dialect);
std::vector<std::string> GrantStatements(Dialect dialect);

}  // namespace vexo::team
