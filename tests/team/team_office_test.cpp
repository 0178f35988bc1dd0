// Vexo.dll in the fake Word host and the `vexo` command draw from one team range.
#include <gtest/gtest.h>

#include "dll_fixture.h"
#include "fake_office.h"
#include "files.h"
#include "issue_log.h"
#include "message_boxes.h"
#include "settings.h"
#include "support/process.h"
#include "team_fixture.h"

namespace vexo {
namespace {

using fake::FakeOffice;

TEST(TeamOffice, WordAndTheVexoCommandIssueFromTheSameRange) {
    std::string admin = testing::ClusterFile("connection");
    if (admin.empty()) GTEST_SKIP() << "no PostgreSQL server (VEXO_TEAM_PG)";
    fake::ComApartment apartment;
    fake::ResetDataFolder();
    // The prefix's data folder is shared with the tests after this one: left without team.
    struct Reset {
        ~Reset() { fake::ResetDataFolder(); }
    } reset;
    team::TeamConfig config{admin, "Buero"};
    {
        odbc::Connection db(admin, 5);
        team::TeamStore store(config);
        team::Range start;
        start.format.TextBefore = "RE-";
        start.format.Width = 4;
        store.ranges.Init(config.range, start);
        db.Execute("DELETE FROM vexo_issue_log WHERE range_name = 'Buero'");
        db.Execute("UPDATE vexo_ranges SET next_counter = 1 WHERE name = 'Buero'");
    }
    files::ReplaceAtomically(SettingsPath(),
                             "[Team]\r\nConnection=" + admin + "\r\nRange=Buero\r\n");

    fake::MessageBoxes boxes;
    FakeOffice word(FakeOffice::Kind::Word, "11.0");
    word.Open("Rechnung");
    ASSERT_HRESULT_SUCCEEDED(word.LoadAddin(L"Vexo.VexoClass"));
    // Further active ranges of the team's database (other tests') make "Einfügen..." a pop-up
    // whose first entry is the PC's own range.
    auto insert = [&word] {
        if (word.Entries(L"Ostrak Vexo", 1).empty())
            word.Click(L"Ostrak Vexo", 1);
        else
            word.ClickEntry(L"Ostrak Vexo", 1, 0);
    };
    insert();
    auto tool = testing::Run({testing::SiblingProgram("vexo"), "draw"});
    fake::PumpMessages(600);
    word.active().text += " ";
    insert();
    word.DisconnectAddin();

    EXPECT_EQ(tool.out, "RE-0002\n") << tool.err;
    EXPECT_EQ(word.active().text, "RE-0001 RE-0003");
    EXPECT_EQ(word.active().properties["VexoCounter"].value, "RE-0003");
    EXPECT_TRUE(boxes.shown().empty());
    auto log = team::TeamStore(config).log.ReadLog(config.range, 0, 10);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].application, "Word 11.0");
    EXPECT_EQ(log[1].application, "Makro ");
    EXPECT_EQ(log[2].number, "RE-0003");
    // Nothing went to the local files.
    EXPECT_FALSE(files::Exists(LogPath()));
}

}  // namespace
}  // namespace vexo
