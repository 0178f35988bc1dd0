// The test platform's faults act above the operating system's file calls, once for both
// systems: a refused write and a write cut short leave the file as it was and say so, a fault
// point is reached only by a write that stands.
#include <gtest/gtest.h>

#include <vector>

#include "files.h"
#include "support/test_platform.h"

namespace vexo::files {
namespace {

using testing::TestPlatform;

const FileFault kFaults[] = {FileFault::DiskFull, FileFault::AccessDenied, FileFault::InUse};

TEST(FileFaults, AnAppendThatFailsLeavesTheFileAsItWas) {
    for (FileWrite kind : {FileWrite::LogLine, FileWrite::JournalLine}) {
        for (FileFault fault : kFaults) {
            SCOPED_TRACE(static_cast<int>(kind) * 10 + static_cast<int>(fault));
            TestPlatform platform;
            const std::string path = platform.DataFolder() + "a.csv";
            AppendFile file;
            ASSERT_EQ(file.Open(path, "Kopf\r\n", kind), AppendFile::Result::Opened);
            ASSERT_TRUE(file.Write("eins\r\n"));
            platform.faults[kind] = fault;
            EXPECT_FALSE(file.Write("zwei, eine längere Zeile\r\n"));
            EXPECT_EQ(platform.ReadDataFile("a.csv"), "Kopf\r\neins\r\n");
            // The other kind of write is not touched.
            platform.faults.clear();
            platform
                .faults[kind == FileWrite::LogLine ? FileWrite::JournalLine : FileWrite::LogLine] =
                fault;
            EXPECT_TRUE(file.Write("drei\r\n"));
            EXPECT_EQ(platform.ReadDataFile("a.csv"), "Kopf\r\neins\r\ndrei\r\n");
        }
    }
}

TEST(FileFaults, AnOpenRefusedAsInUseOrFailed) {
    const std::pair<FileFault, AppendFile::Result> cases[] = {
        {FileFault::InUse, AppendFile::Result::InUse},
        {FileFault::AccessDenied, AppendFile::Result::Failed},
        {FileFault::DiskFull, AppendFile::Result::Failed},
    };
    for (const auto& [fault, result] : cases) {
        TestPlatform platform;
        platform.faults[FileWrite::LogOpen] = fault;
        AppendFile file;
        EXPECT_EQ(file.Open(platform.DataFolder() + "a.csv", "Kopf\r\n"), result);
        EXPECT_FALSE(platform.DataFileExists("a.csv")) << "nothing created";
    }
}

TEST(FileFaults, AReplacementThatFailsLeavesTheOldFileAndNoTemporaryOne) {
    for (FileFault fault : kFaults) {
        SCOPED_TRACE(static_cast<int>(fault));
        TestPlatform platform;
        std::vector<IssueStep> steps;
        platform.at_step = [&](IssueStep step) { steps.push_back(step); };
        const std::string path = platform.DataFolder() + "vexo.ini";
        platform.WriteDataFile("vexo.ini", "alt");
        platform.faults[FileWrite::SettingsTemp] = fault;
        EXPECT_FALSE(ReplaceAtomically(path, "neu und länger"));
        EXPECT_FALSE(PrepareReplace(path, "neu und länger"));
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "alt");
        EXPECT_FALSE(platform.DataFileExists("vexo.ini.tmp"));
        EXPECT_TRUE(steps.empty()) << "no fault point of a write that did not stand";

        platform.faults.clear();
        EXPECT_TRUE(ReplaceAtomically(path, "neu"));
        EXPECT_EQ(platform.ReadDataFile("vexo.ini"), "neu");
        EXPECT_EQ(steps, (std::vector<IssueStep>{IssueStep::SettingsTempWritten,
                                                 IssueStep::SettingsSwapped}));
    }
}

}  // namespace
}  // namespace vexo::files
