// The log viewer's rows of the local file: the file's columns as stored, and the journal's
// voided numbers in "Status", which neither sorts nor searches the file.
#include "log_rows.h"

#include <gtest/gtest.h>

namespace vexo::forms {
namespace {

const std::string kLog =
    "VEXO:$255;DATUM:@;ANWENDUNG:$255;BENUTZER:$255\r\n"
    "\"RE-2\"; 2008-03-05 14:07:09; \"Word 12.0\"; \"buchhaltung\"; \r\n"
    "\"RE-1\"; 2008-03-04 09:00:00; \"Excel 12.0\"; \"M\xFCller\"; \r\n"
    "\"RE-3\"; 2008-03-06 10:30:00; \"Makro \"; \"buchhaltung\"; \r\n";
constexpr int kStatus = kLogColumnCount;

std::vector<std::string> Column(FileLogRows& rows, int column) {
    std::vector<std::string> cells;
    for (size_t i = 0; i < rows.RowCount(); ++i) cells.push_back(rows.Cell(i, column));
    return cells;
}

TEST(FileLogRows, ShowsVoidedNumbersWithTheirReasonAndTheOthersPlain) {
    FileLogRows rows{LogTable(kLog)};
    ASSERT_EQ(rows.Captions().back(), "Status");
    ASSERT_EQ(rows.Captions().size(), static_cast<size_t>(kStatus) + 1);
    EXPECT_EQ(Column(rows, kStatus), std::vector<std::string>(3, ""));
    EXPECT_EQ(rows.WidestCell(kStatus), "");

    // A voided number the log does not hold (or holds in another spelling) marks no row.
    rows.SetVoided({{"RE-1", "Fehldruck"}, {"RE-30", "Test"}, {"re-3", "Test"}});
    EXPECT_EQ(Column(rows, kStatus), (std::vector<std::string>{"", "storniert: Fehldruck", ""}));
    EXPECT_EQ(Column(rows, kColumnNumber), (std::vector<std::string>{"RE-2", "RE-1", "RE-3"}));
    EXPECT_EQ(Column(rows, kColumnUser)[1], "M\xC3\xBCller");  // UTF-8, as the window wants
    std::vector<bool> voided;
    for (size_t i = 0; i < rows.RowCount(); ++i) voided.push_back(rows.IsVoided(i));
    EXPECT_EQ(voided, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(rows.WidestCell(kStatus), "storniert: Fehldruck");
}

TEST(FileLogRows, TheStatusFollowsItsRowWhenSortedAndIsNotASortKey) {
    FileLogRows rows{LogTable(kLog)};
    rows.SetVoided({{"RE-2", "Storno-Grund \"A\"; B"}});
    EXPECT_FALSE(rows.Sortable(kStatus));
    EXPECT_TRUE(rows.Sortable(kColumnNumber));
    // Sorting by the status leaves order and current row as they are.
    EXPECT_EQ(rows.SortBy(kStatus, true, 2), 2u);
    EXPECT_EQ(rows.sort_column(), -1);
    EXPECT_EQ(rows.SortBy(kColumnNumber, true, 0), 1u);  // RE-2 was current
    EXPECT_EQ(Column(rows, kStatus),
              (std::vector<std::string>{"", "storniert: Storno-Grund \"A\"; B", ""}));
    EXPECT_TRUE(rows.IsVoided(1));
    EXPECT_EQ(rows.FindPrefix(kStatus, "storniert", 0), std::nullopt);
    EXPECT_EQ(rows.FindPrefix(kColumnNumber, "re-3", 0), std::optional<size_t>(2));
}

}  // namespace
}  // namespace vexo::forms
