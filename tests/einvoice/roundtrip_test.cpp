// The official XRechnung suite read and written back: every instance read into the tree of
// business terms, turned into FILE.json, prepared and written in its own profile and syntax, and
// read again must give every term the same value; the outputs, and the same inputs as credit
// notes, pass the official rules in one call of validate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "decimal.h"
#include "incoming.h"
#include "model.h"
#include "terms.h"

namespace vexo::einvoice {
namespace {

namespace fs = std::filesystem;

// The XML files under `folder`, in the order of their paths.
std::vector<fs::path> XmlFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().extension() == ".xml") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "BG-25[2]/BG-29/BT-146" → value, for every term of the tree.
void Flatten(const Group& g, const std::string& at, std::map<std::string, std::string>& out) {
    for (const auto& [id, value] : g.terms) out[at + id] = value;
    for (const auto& [id, list] : g.groups)
        for (size_t i = 0; i < list.size(); ++i)
            Flatten(list[i], at + id + "[" + std::to_string(i) + "]/", out);
}

// The terms whose values differ, "path: before → after". A document total left out and one of
// 0 are the same figure (Vexo writes BT-107 and BT-108 only where there are allowances or
// charges, and BT-110 always, as EN 16931 lets it).
std::vector<std::string> Differences(const Group& before, const Group& after) {
    std::map<std::string, std::string> a, b;
    Flatten(before, "", a);
    Flatten(after, "", b);
    for (auto* side : {&a, &b})
        for (const char* total : {"BG-22[0]/BT-107", "BG-22[0]/BT-108", "BG-22[0]/BT-110"})
            if (side->count(total) && (*side)[total] == "0") side->erase(total);
    std::set<std::string> keys;
    for (const auto& [k, v] : a) keys.insert(k);
    for (const auto& [k, v] : b) keys.insert(k);
    std::vector<std::string> out;
    for (const std::string& k : keys) {
        std::string x = a.count(k) ? a[k] : "(fehlt)", y = b.count(k) ? b[k] : "(fehlt)";
        if (x != y) out.push_back(k + ": " + x + " → " + y);
    }
    return out;
}

// The official files whose figure is off EN 16931's own formula by a cent, passing the rules by
// their tolerance: what Vexo writes instead, with the arithmetic.
struct OffByACent {
    const char* file;  // the start of the file's name: the case in CII and in UBL
    std::vector<std::string> differences;
    const char* arithmetic;
};

const OffByACent kOffByACent[] = {
    {"03.01a-INVOICE",
     {"BG-22[0]/BT-106: 687.28 → 687.29", "BG-22[0]/BT-109: 687.28 → 687.29",
      "BG-22[0]/BT-112: 804.86 → 804.87", "BG-22[0]/BT-115: -225.14 → -225.13",
      "BG-23[1]/BT-116: 108.39 → 108.4", "BG-25[12]/BT-131: 48.33 → 48.34"},
     "line 13: 245 × 0.1973 = 48.3385 → 48.34, stated 48.33; the totals follow"},
    {"03.04a-INVOICE",
     {"BG-22[0]/BT-106: 35156.82 → 35156.8", "BG-22[0]/BT-109: 35156.82 → 35156.8",
      "BG-22[0]/BT-110: 6679.8 → 6679.79", "BG-22[0]/BT-112: 41836.62 → 41836.59",
      "BG-22[0]/BT-115: 1997.62 → 1997.59", "BG-23[0]/BT-116: 35156.82 → 35156.8",
      "BG-23[0]/BT-117: 6679.8 → 6679.79", "BG-25[1]/BT-131: 9223.92 → 9223.91",
      "BG-25[2]/BT-131: 241.47 → 241.46"},
     "lines 2 and 3 rounded up by a cent each (9223.91, 241.46 exactly); 35156.80 × 19 % = "
     "6679.792 → 6679.79"},
    {"03.05a-INVOICE",
     {"BG-22[0]/BT-106: 44682.01 → 44682", "BG-22[0]/BT-109: 44682.01 → 44682",
      "BG-22[0]/BT-112: 53171.59 → 53171.58", "BG-22[0]/BT-115: 53171.59 → 53171.58",
      "BG-23[0]/BT-116: 44682.01 → 44682", "BG-25[1]/BT-131: 6912.37 → 6912.36"},
     "line 2: 2100 × 3.2916 = 6912.36, stated 6912.37; the totals follow"},
    {"01.06_minimal_test",
     {"BG-22[0]/BT-110: 757.41 → 757.4", "BG-22[0]/BT-112: 4743.75 → 4743.74",
      "BG-22[0]/BT-115: 4743.75 → 4743.74", "BG-23[0]/BT-117: 757.41 → 757.4"},
     "3986.34 × 19 % = 757.4046 → 757.40, stated 757.41"},
};

TEST(EinvoiceRoundTrip, TheOfficialSuiteIsWrittenBackTermByTermAndPassesTheRules) {
    const fs::path suite = fs::path(VEXO_EINVOICE_SHARED) / "testsuite";
    if (!fs::exists(suite)) GTEST_SKIP() << "no " << suite;
    const std::vector<fs::path> files = XmlFilesIn(suite);
    ASSERT_FALSE(files.empty());

    const fs::path out =
        fs::temp_directory_path() / ("vexo-roundtrip-" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::vector<std::string> written;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        IncomingInvoice a = ReadInvoiceXml(Bytes(file));
        ASSERT_TRUE(a.Ok()) << a.problems.front().what;
        ASSERT_NE(a.profile, nullptr) << a.specification;
        ASSERT_TRUE(a.profile->written) << a.profile->word;
        std::string json = IncomingJson(a);
        // § 14 Abs. 4 Nr. 6 UStG: where an instance names no time of supply, the seller's setting
        // makes it the invoice date, and BT-72 = BT-2 is the one term Vexo adds.
        const TermValues seller = {{"Leistungszeitpunkt", "Rechnungsdatum"}};
        Prepared p = Prepare(json, seller, a.profile->profile, a.syntax);
        if (!p.Ok()) {
            ADD_FAILURE() << p.ProblemsText() << "\n" << json.substr(0, 3000);
            continue;
        }
        std::string xml = p.Xml(a.root.Value("BT-1"), a.root.Value("BT-2"));
        ASSERT_FALSE(xml.empty());
        IncomingInvoice b = ReadInvoiceXml(xml);
        ASSERT_TRUE(b.Ok());
        std::vector<std::string> expected;
        for (const auto& c : kOffByACent)
            if (name.rfind(c.file, 0) == 0) expected = c.differences;
        std::vector<std::string> diff = Differences(a.root, b.root);
        const std::string supplied = "BG-13[0]/BT-72: (fehlt) → " + a.root.Value("BT-2");
        diff.erase(std::remove(diff.begin(), diff.end(), supplied), diff.end());
        std::string shown;
        for (const auto& d : diff) shown += "\n  " + d;
        EXPECT_EQ(diff, expected) << shown;
        std::ofstream(out / name, std::ios::binary) << xml;
        written.push_back((out / name).string());

        // The same as a credit note (a UBL CreditNote where the instance is UBL).
        // UBL's CreditNote has no place for the extension's third-party payments.
        IncomingInvoice credit = a;
        credit.root.terms["BT-3"] = "381";
        credit.root.groups.erase("BG-DEX-09");
        Prepared c = Prepare(IncomingJson(credit), seller, a.profile->profile, a.syntax);
        ASSERT_TRUE(c.Ok()) << c.ProblemsText();
        std::string credit_xml = c.Xml(a.root.Value("BT-1"), a.root.Value("BT-2"));
        EXPECT_EQ(a.syntax == Syntax::Ubl, credit_xml.find("<CreditNote") != std::string::npos);
        const std::string credit_name = "381-" + name;
        std::ofstream(out / credit_name, std::ios::binary) << credit_xml;
        written.push_back((out / credit_name).string());
    }
    std::string list;
    for (const auto& w : written) list += " '" + w + "'";
    std::string log = (out / "validate.txt").string();
    EXPECT_EQ(std::system(
                  (std::string(VEXO_EINVOICE_SHARED) + "/validate" + list + " > '" + log + "' 2>&1")
                      .c_str()),
              0)
        << Bytes(log);
}

// The checker of a received invoice reads its lines where they were read where it need fill
// nothing into them: its verdict must be the one of the whole tree copied and completed, problem
// by problem and in order, for every instance of the suite (some with a figure off by a cent)
// and for changes that take either way.
std::vector<std::string> Verdict(const std::vector<Problem>& problems) {
    std::vector<std::string> out;
    for (const Problem& p : problems) out.push_back(p.term + " | " + p.value + " | " + p.what);
    return out;
}

std::vector<std::string> CheckedOnACopy(const IncomingInvoice& in) {
    Invoice invoice;
    invoice.root = in.root;
    invoice.root.terms.erase("BT-1");
    std::vector<Problem> problems;
    Complete(invoice, in.profile ? in.profile->profile : Profile::XRechnung, in.syntax, problems);
    return Verdict(problems);
}

TEST(EinvoiceRoundTrip, AReceivedInvoiceIsCheckedAsAWholeCopyOfItWouldBe) {
    const fs::path suite = fs::path(VEXO_EINVOICE_SHARED) / "testsuite";
    if (!fs::exists(suite)) GTEST_SKIP() << "no " << suite;
    const std::vector<fs::path> files = XmlFilesIn(suite);
    ASSERT_FALSE(files.empty());

    // Each changes the first line, one the seller too; the first three leave the lines as read,
    // the others make the checker fill them in.
    const auto first_line = [](Group& root) -> Group& { return root.groups["BG-25"].front(); };
    const std::pair<const char*, std::function<void(Group&)>> changes[] = {
        {"as read", [](Group&) {}},
        {"net amount off", [&](Group& root) { first_line(root).terms["BT-131"] = "0.01"; }},
        {"no numbers in a line and the seller",
         [&](Group& root) {
             first_line(root).terms["BT-129"] = "viele";
             root.Ensure("BG-4").terms["BT-27"] = "\x01";
         }},
        {"no line id", [&](Group& root) { first_line(root).terms.erase("BT-126"); }},
        {"zero rate left out",
         [&](Group& root) {
             Group& vat = first_line(root).Ensure("BG-30");
             vat.terms["BT-151"] = "Z";
             vat.terms.erase("BT-152");
         }},
    };
    size_t with_problems = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const IncomingInvoice read = ReadInvoiceXml(Bytes(file));
        ASSERT_TRUE(read.Ok());
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(what);
            IncomingInvoice in = read;
            ASSERT_FALSE(in.root.All("BG-25").empty());
            change(in.root);
            const std::vector<std::string> verdict = Verdict(CheckIncoming(in, Profile::XRechnung));
            EXPECT_EQ(verdict, CheckedOnACopy(in));
            if (!verdict.empty()) ++with_problems;
        }
    }
    // Not a vacuous comparison: most changed invoices have problems.
    EXPECT_GT(with_problems, files.size() * 3);
}

}  // namespace
}  // namespace vexo::einvoice
