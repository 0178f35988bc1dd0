#include "schema.h"

namespace vexo::team {
namespace {

// Types that differ between the dialects; everything else is the same text.
struct Types {
    const char* text;
    const char* empty;
    const char* time;
};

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
            "    next_counter INTEGER       NOT NULL DEFAULT 1 CHECK (next_counter >= 1)\n"
            ")",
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
            "    PRIMARY KEY (range_name, counter)\n"
            ")",
    };
}

constexpr Types kPostgreSQL{"VARCHAR", "''", "TIMESTAMP(0)"};
constexpr Types kSqlServer{"NVARCHAR", "N''", "DATETIME2(0)"};

}  // namespace

std::vector<std::string> CreateTableStatements(Dialect dialect) {
    return Tables(dialect == Dialect::SqlServer ? kSqlServer : kPostgreSQL);
}

std::vector<LogIndex> LogIndexes() {
    std::vector<LogIndex> indexes;
    for (const char* column : {"issued_at", "application", "user_login", "machine", "status"}) {
        std::string name = std::string("vexo_issue_log_") + column;
        indexes.push_back({name, "CREATE INDEX " + name + " ON vexo_issue_log (range_name, " +
                                     column + ", counter)"});
    }
    return indexes;
}

std::string SchemaSql(Dialect dialect) {
    std::string sql = dialect == Dialect::SqlServer
                          ? "-- Vexo team database, Microsoft SQL Server 2012 or later\n\n"
                          : "-- Vexo team database, PostgreSQL 9.5 or later\n\n";
    for (const auto& s : CreateTableStatements(dialect)) sql += s + ";\n\n";
    sql += "-- The log viewer's orders, read from an index at any size of the log.\n";
    for (const auto& index : LogIndexes()) sql += index.create + ";\n";
    sql += "\n";
    sql +=
        "-- Least rights for the PCs: read and advance the range, add to and read the log, and\n"
        "-- mark a number that could not be placed into its document.\n";
    if (dialect == Dialect::SqlServer) {
        sql +=
            "CREATE ROLE vexo_issuer;\n"
            "GRANT SELECT, UPDATE ON vexo_ranges TO vexo_issuer;\n"
            "GRANT SELECT, INSERT ON vexo_issue_log TO vexo_issuer;\n"
            "GRANT UPDATE (status) ON vexo_issue_log TO vexo_issuer;\n"
            "-- Windows authentication, one login per domain group of the PCs' users:\n"
            "-- CREATE LOGIN [FIRMA\\Buchhaltung] FROM WINDOWS;\n"
            "-- CREATE USER [FIRMA\\Buchhaltung] FOR LOGIN [FIRMA\\Buchhaltung];\n"
            "-- ALTER ROLE vexo_issuer ADD MEMBER [FIRMA\\Buchhaltung];\n";
    } else {
        sql +=
            "CREATE ROLE vexo_issuer NOLOGIN;\n"
            "GRANT SELECT, UPDATE ON vexo_ranges TO vexo_issuer;\n"
            "GRANT SELECT, INSERT ON vexo_issue_log TO vexo_issuer;\n"
            "GRANT UPDATE (status) ON vexo_issue_log TO vexo_issuer;\n"
            "-- One login for the PCs (password in each user's pgpass.conf, not in vexo.ini):\n"
            "-- CREATE ROLE vexo LOGIN PASSWORD '...' IN ROLE vexo_issuer;\n";
    }
    return sql;
}

}  // namespace vexo::team
