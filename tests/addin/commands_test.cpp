#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands.h"

namespace vexo::testing {
namespace {

// Office finds a ribbon button by id, a command-bar button by tag and a picture by image name:
// a duplicate would make two commands answer to one click.
TEST(CommandTable, IdsTagsAndImagesAreUnique) {
    std::set<std::string> ids, images;
    std::set<std::wstring> tags;
    for (const Command& c : kCommands) {
        if (c.HasBarButton()) {
            EXPECT_TRUE(tags.insert(c.bar.tag).second) << c.bar.tag;
        }
        if (!c.HasRibbonButton()) continue;
        EXPECT_TRUE(ids.insert(c.ribbon.id).second) << c.ribbon.id;
        EXPECT_TRUE(images.insert(c.ribbon.image).second) << c.ribbon.image;
    }
}

// Every position from 0 to the group's count holds exactly one button, and each lookup leads
// back to the command it came from.
TEST(CommandTable, PositionsAndLookupsAgree) {
    for (int g = 0; g < kRibbonGroupCount; ++g)
        for (int b = 0; b < kRibbonButtonCounts[g]; ++b) {
            int command = CommandOfRibbonButton(g, b);
            ASSERT_GE(command, 0) << g << "/" << b;
            CommandPair pair = PairOf(command);
            EXPECT_EQ(pair.group, g);
            EXPECT_EQ(pair.button, b);
        }
    for (int i = 0; i < kBarButtonCount; ++i) {
        int command = CommandOfBarButton(i);
        ASSERT_GE(command, 0) << i;
        EXPECT_EQ(BarButtonOf(command), i);
        EXPECT_EQ(CommandOf(kCommands[command].execute), command);  // one command per handler
    }
    for (int outside : {-1, kBarButtonCount}) EXPECT_EQ(CommandOfBarButton(outside), -1);
    EXPECT_EQ(CommandOfRibbonButton(kRibbonGroupCount, 0), -1);
}

struct PairCase {
    Handler execute;
    CommandPair pair;
};

// The pairs that the insert gate and the host events switch together.
TEST(CommandTable, DocumentCommandsPairTheirBarAndRibbonButtons) {
    const PairCase kCases[] = {
        {&TAddInModule::acSaveExecute, {0, 0, 0}},
        {&TAddInModule::acCallInsertExecute, {1, 1, 0}},
        {&TAddInModule::acInfoPathSettingsExecute, {4, -1, -1}},
    };
    for (const PairCase& c : kCases) {
        CommandPair pair = PairOf(CommandOf(c.execute));
        EXPECT_EQ(pair.bar, c.pair.bar);
        EXPECT_EQ(pair.group, c.pair.group);
        EXPECT_EQ(pair.button, c.pair.button);
    }
}

}  // namespace
}  // namespace vexo::testing
