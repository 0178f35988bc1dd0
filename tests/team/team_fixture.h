#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "odbc.h"
#include "support/test_platform.h"
#include "team_store.h"

namespace vexo::testing {

// The PostgreSQL server that the ctest fixture started (tests/team/pg-cluster): its folder is
// in VEXO_TEAM_PG; empty when the tests run without one.
inline std::string ClusterFile(const std::string& name) {
    const char* dir = std::getenv("VEXO_TEAM_PG");
    if (!dir || !*dir) return "";
    std::string path = std::string(dir) + "/" + name;
#ifdef _WIN32
    if (path[0] == '/') path = "Z:" + path;  // the Unix root as Wine maps it
#endif
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The admin's connection string with another login.
inline std::string AsUser(std::string connection, const std::string& user) {
    auto at = connection.find("UID=");
    return connection.substr(0, at) + "UID=" + user;
}

// A database of its own for the running test, made anew on the cluster: numbers are unique
// across all ranges of a database, so tests that number alike must not share one.
inline std::string OwnDatabase(const std::string& cluster_admin) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "t_" + std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : '_';
    name = name.substr(0, 63);
    {
        odbc::Connection db(cluster_admin, 10);
        db.Execute("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        db.Execute("CREATE DATABASE " + name);
    }
    const auto at = cluster_admin.find("Database=vexo;");
    return cluster_admin.substr(0, at) + "Database=" + name + ";" +
           cluster_admin.substr(at + std::string("Database=vexo;").size());
}

// One test's own number range (named after the test) in the test's own team database, on a
// private data folder whose vexo.ini names it.
class TeamTest : public ::testing::Test {
protected:
    TestPlatform platform;
    const std::string cluster = ClusterFile("connection");
    std::string admin = cluster;
    team::TeamConfig config;

    void SetUp() override {
        if (cluster.empty()) GTEST_SKIP() << "no PostgreSQL server (VEXO_TEAM_PG)";
        admin = OwnDatabase(cluster);
        // Each test's own range, named after it (the name column holds 50 characters).
        config = {admin,
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                      .substr(0, 40)};
        Sql("DELETE FROM vexo_einvoices WHERE range_name = '" + config.range + "'", true);
        Sql("DELETE FROM vexo_einvoice_draws WHERE range_name = '" + config.range + "'", true);
        Sql("DELETE FROM vexo_issue_log WHERE range_name = '" + config.range + "'", true);
        Sql("DELETE FROM vexo_journal WHERE range_name = '" + config.range + "'", true);
        Sql("DELETE FROM vexo_ranges WHERE name = '" + config.range + "'", true);
        team::Range start;
        start.name = config.range;
        start.format.TextBefore = "RE-";
        start.format.Width = 4;
        team::TeamStore(config).ranges.Init(config.range, start);
    }

    // A statement as the database's owner; `quiet` ignores failures (tables not there yet).
    int64_t Sql(const std::string& sql, bool quiet = false) {
        try {
            odbc::Connection db(admin, 5);
            return db.Execute(sql);
        } catch (...) {
            if (!quiet) throw;
            return -1;
        }
    }
    int64_t Number(const std::string& sql) {
        odbc::Connection db(admin, 5);
        return db.Query(sql, {}, {odbc::Column::Integer}, 1).at(0)[0].integer;
    }
    std::string Quoted() const { return "'" + config.range + "'"; }
};

}  // namespace vexo::testing
