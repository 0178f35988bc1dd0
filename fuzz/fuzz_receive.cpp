// A received file judged: any bytes either refused with a German message (vexo::Error) or judged
// with a verdict that agrees with its findings: a format error exactly when the schema found an
// error, business-rule errors counted as the verdict says, every finding line starting with its
// severity; the summary and the page come out for every judged file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "error.h"
#include "fuzz_check.h"
#include "receive.h"

using namespace vexo::receive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Received r;
    try {
        r = Judge(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const vexo::Error& refused) {
        FUZZ_CHECK(*refused.what() != '\0');
        return 0;
    }
    bool schema_error = false;
    for (const Finding& f : r.findings) {
        if (f.rule == "XSD" && f.severity == Severity::Error) schema_error = true;
        FUZZ_CHECK(FindingLine(f).rfind(std::string(SeverityText(f.severity)) + " " + f.rule, 0) ==
                   0);
    }
    FUZZ_CHECK((r.verdict == Verdict::FormatError) == schema_error);
    if (r.verdict == Verdict::BusinessRuleErrors) FUZZ_CHECK(r.Count(Severity::Error) > 0);
    if (r.verdict == Verdict::Valid) FUZZ_CHECK(r.Count(Severity::Error) == 0);
    FUZZ_CHECK(VerdictLine(r).rfind("Ergebnis: ", 0) == 0);
    FUZZ_CHECK(!Summary(r).empty());
    FUZZ_CHECK(HtmlPage(r).find("</html>") != std::string::npos);
    return 0;
}
