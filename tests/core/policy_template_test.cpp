// The Group Policy template names the key and values that Vexo reads, and each language file
// gives every text the template asks for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "policy.h"

namespace vexo {
namespace {

std::string Read(const std::string& relative) {
    std::string path = std::string(VEXO_SOURCE_DIR) + "/installer/policy/" + relative;
#ifdef _WIN32
    path = "Z:" + path;  // the Unix root as Wine maps it
#endif
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> All(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        found.insert((*it)[1]);
    return found;
}

TEST(PolicyTemplate, NamesTheKeyAndValuesVexoReads) {
    std::string admx = Read("Vexo.admx");
    ASSERT_FALSE(admx.empty());
    EXPECT_EQ(All(admx, "key=\"([^\"]*)\""), std::set<std::string>{policy::kKeyPath});
    EXPECT_EQ(All(admx, "valueName=\"([^\"]*)\""),
              (std::set<std::string>{policy::kConnection, policy::kRange}));
}

TEST(PolicyTemplate, EachLanguageHasEveryTextAndPresentation) {
    std::string admx = Read("Vexo.admx");
    auto strings = All(admx, "\\$\\(string\\.([^)]*)\\)");
    auto presentations = All(admx, "\\$\\(presentation\\.([^)]*)\\)");
    auto elements = All(admx, "<text id=\"([^\"]*)\"");
    for (const char* language : {"de-DE", "en-US"}) {
        SCOPED_TRACE(language);
        std::string adml = Read(std::string(language) + "/Vexo.adml");
        ASSERT_FALSE(adml.empty());
        EXPECT_EQ(All(adml, "<string id=\"([^\"]*)\""), strings);
        EXPECT_EQ(All(adml, "<presentation id=\"([^\"]*)\""), presentations);
        EXPECT_EQ(All(adml, "refId=\"([^\"]*)\""), elements);
    }
}

}  // namespace
}  // namespace vexo
