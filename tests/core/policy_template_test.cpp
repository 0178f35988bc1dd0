// The Group Policy template names the key and values that Vexo reads and the Office values that
// the package's PDFA=1 writes, and each language file gives every text the template asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "policy.h"

namespace vexo {
namespace {

std::string Read(const std::string& relative) {
    std::string path = std::string(VEXO_SOURCE_DIR) + "/installer/" + relative;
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

// Office's PDF/A policy key of each Office version the package knows (it reads their Bitness).
std::set<std::string> OfficePdfAKeys() {
    std::set<std::string> keys;
    for (const std::string& version :
         All(Read("vexo.wxs"), "Key=\"Software\\\\Microsoft\\\\Office\\\\([0-9.]+)\\\\Outlook\""))
        keys.insert("Software\\Policies\\Microsoft\\Office\\" + version + "\\Common\\FixedFormat");
    return keys;
}

TEST(PolicyTemplate, NamesTheKeyAndValuesVexoReads) {
    std::string admx = Read("policy/Vexo.admx");
    ASSERT_FALSE(admx.empty());
    std::set<std::string> keys = OfficePdfAKeys();
    EXPECT_EQ(keys.size(), 3u);  // Office 2010, 2013, 2016 and later
    keys.insert(policy::kKeyPath);
    EXPECT_EQ(All(admx, "key=\"([^\"]*)\""), keys);
    EXPECT_EQ(All(admx, "valueName=\"([^\"]*)\""),
              (std::set<std::string>{policy::kConnection, policy::kRange, "UseISO19005-1"}));
}

// The policy "OfficePdfA" sets, and on disabling deletes, the same values as PDFA=1: Office's
// "Enforce" (3) under every version's key.
TEST(PolicyTemplate, PdfAPolicyWritesWhatThePackageWrites) {
    std::string admx = Read("policy/Vexo.admx");
    size_t begin = admx.find("<policy name=\"OfficePdfA\"");
    ASSERT_NE(begin, std::string::npos);
    std::string pdfa = admx.substr(begin, admx.find("</policy>", begin) - begin);
    auto part = [&](const std::string& from, const std::string& to) {
        size_t at = pdfa.find(from);
        return at == std::string::npos ? std::string() : pdfa.substr(at, pdfa.find(to, at) - at);
    };
    std::string head = pdfa.substr(0, pdfa.find('>'));
    std::set<std::string> enabled =
        All(part("<enabledList>", "</enabledList>"), "key=\"([^\"]*)\"");
    std::set<std::string> disabled =
        All(part("<disabledList>", "</disabledList>"), "key=\"([^\"]*)\"");
    enabled.merge(All(head, "key=\"([^\"]*)\""));
    disabled.merge(All(head, "key=\"([^\"]*)\""));
    EXPECT_EQ(enabled, OfficePdfAKeys());
    EXPECT_EQ(disabled, OfficePdfAKeys());
    EXPECT_NE(pdfa.find("<enabledValue><decimal value=\"3\"/></enabledValue>"), std::string::npos);
    EXPECT_NE(pdfa.find("<disabledValue><delete/></disabledValue>"), std::string::npos);
    EXPECT_EQ(All(part("<enabledList>", "</enabledList>"), "<value>(.*?)</value>"),
              std::set<std::string>{"<decimal value=\"3\"/>"});
    EXPECT_EQ(All(part("<disabledList>", "</disabledList>"), "<value>(.*?)</value>"),
              std::set<std::string>{"<delete/>"});

    // The package: one integer 3 per key, in the machine's hive.
    EXPECT_EQ(All(Read("vexo.wxs"),
                  "<RegistryValue Root=\"HKLM\" Key=\"([^\"]*FixedFormat)\"\\s+"
                  "Name=\"UseISO19005-1\" Type=\"integer\" Value=\"3\""),
              OfficePdfAKeys());
}

TEST(PolicyTemplate, EachLanguageHasEveryTextAndPresentation) {
    std::string admx = Read("policy/Vexo.admx");
    auto strings = All(admx, "\\$\\(string\\.([^)]*)\\)");
    auto presentations = All(admx, "\\$\\(presentation\\.([^)]*)\\)");
    auto elements = All(admx, "<text id=\"([^\"]*)\"");
    for (const char* language : {"de-DE", "en-US"}) {
        SCOPED_TRACE(language);
        std::string adml = Read("policy/" + std::string(language) + "/Vexo.adml");
        ASSERT_FALSE(adml.empty());
        EXPECT_EQ(All(adml, "<string id=\"([^\"]*)\""), strings);
        EXPECT_EQ(All(adml, "<presentation id=\"([^\"]*)\""), presentations);
        EXPECT_EQ(All(adml, "refId=\"([^\"]*)\""), elements);
    }
}

// Well-formed, as the Group Policy editor refuses a template that is not (where xmllint runs).
TEST(PolicyTemplate, FilesAreWellFormedXml) {
    if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    const std::string dir = std::string(VEXO_SOURCE_DIR) + "/installer/policy/";
    for (const char* file : {"Vexo.admx", "de-DE/Vexo.adml", "en-US/Vexo.adml"})
        EXPECT_EQ(std::system(("xmllint --noout '" + dir + file + "'").c_str()), 0) << file;
}

}  // namespace
}  // namespace vexo
