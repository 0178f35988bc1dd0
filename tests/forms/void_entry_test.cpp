// "Stornieren" in the reason dialog: the refusal's German message is shown and the dialog
// stays; only a void that went through closes it. Other failures are not turned into a message.
#include "void_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "error.h"
#include "support/test_platform.h"

namespace vexo::forms {
namespace {

using testing::TestPlatform;

TEST(VoidWithReason, ShowsARefusalAndReportsWhetherTheNumberWasVoided) {
    TestPlatform platform;
    std::vector<std::string> reasons;
    auto void_number = [&](const std::string& reason) {
        if (reason.empty()) throw Error("Bitte einen Grund angeben.");
        reasons.push_back(reason);
    };
    EXPECT_FALSE(VoidWithReason(void_number, ""));
    EXPECT_EQ(platform.messages, std::vector<std::string>{"Bitte einen Grund angeben."});
    EXPECT_TRUE(VoidWithReason(void_number, "Fehldruck"));
    EXPECT_EQ(reasons, std::vector<std::string>{"Fehldruck"});
    EXPECT_EQ(platform.messages.size(), 1u);

    // Not a refusal: it passes to the dialog, which ends and reports it.
    auto broken = [](const std::string&) { throw std::runtime_error("kaputt"); };
    EXPECT_THROW(VoidWithReason(broken, "Fehldruck"), std::runtime_error);
    EXPECT_EQ(platform.messages.size(), 1u);
}

}  // namespace
}  // namespace vexo::forms
