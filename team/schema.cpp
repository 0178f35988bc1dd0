#include "schema.h"

#include <algorithm>
#include <utility>

namespace vexo::team {
namespace {

// Types that differ between the dialects; everything else is the same text.
struct Types {
    const char* text;
    const char* empty;
    const char* time;
};

// The restart rule of a range (0 never, 1 yearly, 2 monthly), its first counter, the period
// its next counter belongs to, and whether it is in use. Their defaults are the behaviour of a
// range before there were rules, so a database upgraded by adding them issues as before.
std::vector<std::pair<std::string, std::string>> RuleColumns(const Types& t) {
    std::string text = t.text;
    return {{"restart_rule", "INTEGER NOT NULL DEFAULT 0 CHECK (restart_rule IN (0, 1, 2))"},
            {"first_counter", "INTEGER NOT NULL DEFAULT 1 CHECK (first_counter >= 1)"},
            {"counter_period", text + "(7) NOT NULL DEFAULT " + t.empty},
            {"active", "INTEGER NOT NULL DEFAULT 1"}};
}

std::string RangeRuleColumns(const Types& t) {
    std::string sql;
    auto columns = RuleColumns(t);
    for (size_t i = 0; i < columns.size(); ++i) {
        std::string name = columns[i].first;
        name.resize(std::max<size_t>(name.size() + 1, 15), ' ');
        sql += "    " + name + columns[i].second + (i + 1 < columns.size() ? ",\n" : "\n");
    }
    return sql;
}

std::vector<std::string> Tables(const Types& t) {
    std::string text = t.text;
    return {
        "CREATE TABLE vexo_ranges (\n"
        "    name         " +
            text +
            "(50)  NOT NULL PRIMARY KEY,\n"
            "    text_before  " +
            text + "(255) NOT NULL DEFAULT " + t.empty +
            ",\n"
            "    prefix       INTEGER       NOT NULL DEFAULT 0,\n"
            "    sep          INTEGER       NOT NULL DEFAULT 0,\n"
            "    text_after   " +
            text + "(255) NOT NULL DEFAULT " + t.empty +
            ",\n"
            "    padding      INTEGER       NOT NULL DEFAULT 3,\n"
            "    leading_text INTEGER       NOT NULL DEFAULT 0,\n"
            "    next_counter INTEGER       NOT NULL DEFAULT 1 CHECK (next_counter >= 1),\n" +
            RangeRuleColumns(t) + ")",
        // The key (range, counter) makes a second log row for one number impossible, even
        // when someone sets the counter back by hand.
        "CREATE TABLE vexo_issue_log (\n"
        "    range_name   " +
            text +
            "(50)   NOT NULL REFERENCES vexo_ranges (name),\n"
            "    counter      INTEGER        NOT NULL,\n"
            "    number       " +
            text +
            "(1000) NOT NULL,\n"
            "    issued_at    " +
            t.time +
            "  NOT NULL,\n"
            "    application  " +
            text +
            "(255)  NOT NULL,\n"
            "    user_login   " +
            text +
            "(255)  NOT NULL,\n"
            "    machine      " +
            text +
            "(255)  NOT NULL,\n"
            "    status       " +
            text +
            "(40)   NOT NULL,\n"
            "    counter_period " +
            text + "(7) NOT NULL DEFAULT " + t.empty +
            ",\n"
            "    CONSTRAINT vexo_issue_log_pkey PRIMARY KEY (range_name, counter_period, counter)\n"
            ")",
        // The journal: one row per event of a range, each chained to the one before by its
        // hash. Rows are only ever added; the PCs' role may not change or delete them.
        "CREATE TABLE vexo_journal (\n"
        "    range_name   " +
            text +
            "(50)   NOT NULL REFERENCES vexo_ranges (name),\n"
            "    sequence_no  BIGINT         NOT NULL,\n"
            "    kind         " +
            text +
            "(40)   NOT NULL,\n"
            "    number       " +
            text +
            "(1000) NOT NULL,\n"
            "    counter      BIGINT         NOT NULL,\n"
            "    local_time   " +
            t.time +
            "  NOT NULL,\n"
            "    utc_time     " +
            t.time +
            "  NOT NULL,\n"
            "    application  " +
            text +
            "(255)  NOT NULL,\n"
            "    user_login   " +
            text +
            "(255)  NOT NULL,\n"
            "    machine      " +
            text +
            "(255)  NOT NULL,\n"
            "    reason       " +
            text +
            "(1000) NOT NULL,\n"
            "    refers_to    BIGINT         NOT NULL,\n"
            "    hash         CHAR(64)       NOT NULL,\n"
            "    counter_period " +
            text + "(7) NOT NULL DEFAULT " + t.empty +
            ",\n"
            "    PRIMARY KEY (range_name, sequence_no)\n"
            ")",
    };
}

constexpr Types kPostgreSQL{"VARCHAR", "''", "TIMESTAMP(0)"};
constexpr Types kSqlServer{"NVARCHAR", "N''", "DATETIME2(0)"};

// The log viewer's orders besides the counter: an index each, under the range, with the key
// after the column.
const char* const kLogSortColumns[] = {"issued_at", "application", "user_login", "machine",
                                       "status"};

}  // namespace

static const Types& TypesOf(Dialect dialect) {
    return dialect == Dialect::SqlServer ? kSqlServer : kPostgreSQL;
}

std::vector<Table> CreateTableStatements(Dialect dialect) {
    auto statements = Tables(TypesOf(dialect));
    return {{"vexo_ranges", statements[0]},
            {"vexo_issue_log", statements[1]},
            {"vexo_journal", statements[2]}};
}

std::vector<std::string> RangeUpgradeStatements(Dialect dialect) {
    const Types& t = TypesOf(dialect);
    std::vector<std::string> sql;
    for (const auto& [name, type] : RuleColumns(t))
        sql.push_back("ALTER TABLE vexo_ranges ADD " + name + " " + type);
    const std::string period = std::string(t.text) + "(7) NOT NULL DEFAULT " + t.empty;
    sql.push_back("ALTER TABLE vexo_journal ADD counter_period " + period);
    sql.push_back("ALTER TABLE vexo_issue_log ADD counter_period " + period);
    // A range that restarts issues its counters again in each period: the log's key takes the
    // period in. SQL Server named the old key itself.
    if (dialect == Dialect::SqlServer)
        sql.push_back(
            "DECLARE @key sysname = (SELECT name FROM sys.key_constraints WHERE type = 'PK' AND "
            "parent_object_id = OBJECT_ID('vexo_issue_log')); EXEC('ALTER TABLE vexo_issue_log "
            "DROP CONSTRAINT ' + @key)");
    else
        sql.push_back("ALTER TABLE vexo_issue_log DROP CONSTRAINT vexo_issue_log_pkey");
    sql.push_back(
        "ALTER TABLE vexo_issue_log ADD CONSTRAINT vexo_issue_log_pkey PRIMARY KEY (range_name, "
        "counter_period, counter)");
    // The log viewer's indexes lacked the period; init creates them anew with it.
    for (const char* column : kLogSortColumns) {
        std::string name = std::string("vexo_issue_log_") + column;
        sql.push_back(dialect == Dialect::SqlServer
                          ? "IF EXISTS (SELECT 1 FROM sys.indexes WHERE name = '" + name +
                                "' AND object_id = OBJECT_ID('vexo_issue_log')) DROP INDEX " +
                                name + " ON vexo_issue_log"
                          : "DROP INDEX IF EXISTS " + name);
    }
    return sql;
}

// "Issued before?" is asked of this index at every issue, at any size of the journal.
const LogIndex& JournalNumberIndex() {
    static const LogIndex index{
        "vexo_journal_number",
        "CREATE INDEX vexo_journal_number ON vexo_journal (range_name, number)"};
    return index;
}

// The hybrid PDF of an e-invoice, Base64 in text (as the ODBC layer binds text): empty for an
// e-invoice without one, so rows and PCs from before the columns stay right.
std::vector<std::pair<std::string, std::string>> EInvoicePdfColumns(Dialect dialect) {
    const Types& t = TypesOf(dialect);
    const std::string large = dialect == Dialect::SqlServer ? "NVARCHAR(MAX)" : "TEXT";
    return {{"pdf_file_name", std::string(t.text) + "(1000) NOT NULL DEFAULT " + t.empty},
            {"pdf_sha256", std::string(t.text) + "(64) NOT NULL DEFAULT " + t.empty},
            {"pdf_base64", large + " NOT NULL DEFAULT " + t.empty}};
}

static std::string EInvoicePdfColumnsSql(Dialect dialect) {
    std::string sql;
    for (const auto& [name, type] : EInvoicePdfColumns(dialect)) {
        std::string padded = name;
        padded.resize(std::max<size_t>(name.size() + 1, 13), ' ');
        sql += "    " + padded + type + ",\n";
    }
    return sql;
}

std::vector<std::string> EInvoicePdfUpgradeStatements(Dialect dialect) {
    std::vector<std::string> sql;
    for (const auto& [name, type] : EInvoicePdfColumns(dialect))
        sql.push_back("ALTER TABLE vexo_einvoices ADD " + name + " " + type);
    return sql;
}

std::vector<Table> EInvoiceTableStatements(Dialect dialect) {
    const Types& t = TypesOf(dialect);
    const std::string text = t.text;
    const std::string large = dialect == Dialect::SqlServer ? "NVARCHAR(MAX)" : "TEXT";
    return {{"vexo_einvoices",
             // Each XML under its "E-Rechnung" entry; file_name and sha256 are what the
             // entry's hash covers, so a row changed by the owner breaks the range's chain.
             "CREATE TABLE vexo_einvoices (\n"
             "    range_name   " +
                 text +
                 "(50)   NOT NULL REFERENCES vexo_ranges (name),\n"
                 "    sequence_no  BIGINT         NOT NULL,\n"
                 "    number       " +
                 text +
                 "(1000) NOT NULL,\n"
                 "    file_name    " +
                 text +
                 "(1000) NOT NULL,\n"
                 "    sha256       CHAR(64)       NOT NULL,\n"
                 "    xml          " +
                 large +
                 " NOT NULL,\n"
                 "    input_json   " +
                 large + " NOT NULL,\n" + EInvoicePdfColumnsSql(dialect) +
                 "    PRIMARY KEY (range_name, sequence_no)\n"
                 ")"},
            {"vexo_incoming",
             // Each received e-invoice as it came, under its "Eingang" entry; file_name and
             // sha256 are what the entry's hash covers.
             "CREATE TABLE vexo_incoming (\n"
             "    range_name     " +
                 text +
                 "(50)   NOT NULL REFERENCES vexo_ranges (name),\n"
                 "    sequence_no    BIGINT         NOT NULL,\n"
                 "    number         " +
                 text +
                 "(1000) NOT NULL,\n"
                 "    file_name      " +
                 text +
                 "(1000) NOT NULL,\n"
                 "    sha256         CHAR(64)       NOT NULL,\n"
                 "    content_base64 " +
                 large +
                 " NOT NULL,\n"
                 "    PRIMARY KEY (range_name, sequence_no)\n"
                 ")"},
            {"vexo_seller",
             "CREATE TABLE vexo_seller (\n"
             "    term         " +
                 text +
                 "(20)   NOT NULL PRIMARY KEY,\n"
                 "    value        " +
                 text +
                 "(1000) NOT NULL\n"
                 ")"}};
}

// The kinds that issue a number as the database stores them, for the unique index's filter: a
// team journal's "nicht eingefügt" always refers to its issuing entry, so it is no issue.
std::string IssuingKindsSql() {
    return "'" + std::string(journal::KindText(journal::Kind::Issued)) + "', '" +
           std::string(journal::KindText(journal::Kind::TakenOver)) + "'";
}

// A number is issued once across all ranges: the database refuses a second issuing entry.
std::optional<LogIndex> IssuedNumberIndex(Dialect dialect) {
    if (dialect == Dialect::Other) return std::nullopt;
    std::string kinds = IssuingKindsSql();
    if (dialect == Dialect::SqlServer) {
        kinds.clear();
        for (auto kind : {journal::Kind::Issued, journal::Kind::TakenOver})
            kinds += (kinds.empty() ? "N'" : ", N'") + std::string(journal::KindText(kind)) + "'";
    }
    return LogIndex{kIssuedNumberIndex, std::string("CREATE UNIQUE INDEX ") + kIssuedNumberIndex +
                                            " ON vexo_journal (number) WHERE kind IN (" + kinds +
                                            ")"};
}

std::vector<std::string> GrantStatements(Dialect dialect) {
    std::vector<std::string> grants = {
        "GRANT SELECT, UPDATE ON vexo_ranges TO vexo_issuer",
        "GRANT SELECT, INSERT ON vexo_issue_log TO vexo_issuer",
        "GRANT UPDATE (status) ON vexo_issue_log TO vexo_issuer",
        "GRANT SELECT, INSERT ON vexo_journal TO vexo_issuer",
    };
    // A journal row once written stays as it is, whatever was granted before.
    grants.push_back(dialect == Dialect::SqlServer
                         ? "REVOKE UPDATE, DELETE ON vexo_journal FROM vexo_issuer"
                         : "REVOKE UPDATE, DELETE, TRUNCATE ON vexo_journal FROM vexo_issuer");
    // The e-invoices' archive as the journal: added and read, never changed. The seller
    // settings are every PC's to keep.
    grants.push_back("GRANT SELECT, INSERT ON vexo_einvoices TO vexo_issuer");
    grants.push_back(dialect == Dialect::SqlServer
                         ? "REVOKE UPDATE, DELETE ON vexo_einvoices FROM vexo_issuer"
                         : "REVOKE UPDATE, DELETE, TRUNCATE ON vexo_einvoices FROM vexo_issuer");
    grants.push_back("GRANT SELECT, INSERT ON vexo_incoming TO vexo_issuer");
    grants.push_back(dialect == Dialect::SqlServer
                         ? "REVOKE UPDATE, DELETE ON vexo_incoming FROM vexo_issuer"
                         : "REVOKE UPDATE, DELETE, TRUNCATE ON vexo_incoming FROM vexo_issuer");
    grants.push_back("GRANT SELECT, INSERT, UPDATE, DELETE ON vexo_seller TO vexo_issuer");
    return grants;
}

std::string CreateRoleStatement(Dialect dialect) {
    return dialect == Dialect::SqlServer ? "CREATE ROLE vexo_issuer"
                                         : "CREATE ROLE vexo_issuer NOLOGIN";
}

std::vector<LogIndex> LogIndexes() {
    // The counter order is the log's key itself.
    std::vector<LogIndex> indexes;
    for (const char* column : kLogSortColumns) {
        std::string name = std::string("vexo_issue_log_") + column;
        indexes.push_back({name, "CREATE INDEX " + name + " ON vexo_issue_log (range_name, " +
                                     column + ", counter_period, counter)"});
    }
    return indexes;
}

std::string SchemaSql(Dialect dialect) {
    std::string sql = dialect == Dialect::SqlServer
                          ? "-- Vexo team database, Microsoft SQL Server 2012 or later\n\n"
                          : "-- Vexo team database, PostgreSQL 9.5 or later\n\n";
    for (const auto& table : CreateTableStatements(dialect)) sql += table.create + ";\n\n";
    for (const auto& table : EInvoiceTableStatements(dialect)) sql += table.create + ";\n\n";
    sql += "-- The log viewer's orders, read from an index at any size of the log.\n";
    for (const auto& index : LogIndexes()) sql += index.create + ";\n";
    sql += JournalNumberIndex().create + ";\n";
    sql += "-- A number is issued once across all ranges.\n";
    sql += IssuedNumberIndex(dialect)->create + ";\n";
    sql += "\n";
    sql +=
        "-- Least rights for the PCs: read and advance the range, add to and read the log, mark\n"
        "-- a number that could not be placed into its document, and add to and read the\n"
        "-- journal, which they may neither change nor delete from.\n";
    sql += CreateRoleStatement(dialect) + ";\n";
    for (const auto& grant : GrantStatements(dialect)) sql += grant + ";\n";
    if (dialect == Dialect::SqlServer) {
        sql +=
            "-- Windows authentication, one login per domain group of the PCs' users:\n"
            "-- CREATE LOGIN [FIRMA\\Buchhaltung] FROM WINDOWS;\n"
            "-- CREATE USER [FIRMA\\Buchhaltung] FOR LOGIN [FIRMA\\Buchhaltung];\n"
            "-- ALTER ROLE vexo_issuer ADD MEMBER [FIRMA\\Buchhaltung];\n";
    } else {
        sql +=
            "-- One login for the PCs (password in each user's pgpass.conf, not in vexo.ini):\n"
            "-- CREATE ROLE vexo LOGIN PASSWORD '...' IN ROLE vexo_issuer;\n";
    }
    return sql;
}

}  // namespace vexo::team
