// The reader of received e-invoices: any bytes give the terms or a German message, never both
// and never an exception; what is read gives FILE.json that reads back without a problem of its
// own, and the checker takes it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "incoming.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vexo::einvoice;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IncomingInvoice in = ReadInvoiceXml(bytes);
    if (!in.Ok()) {
        FUZZ_CHECK(in.root.Empty());
        FUZZ_CHECK(!in.problems.front().what.empty());
        return 0;
    }
    std::string json = IncomingJson(in);
    Group again;
    std::vector<Problem> problems;
    ReadJson(json, again, problems);
    for (const Problem& p : problems) FUZZ_CHECK(p.term != "FILE.json");
    CheckIncoming(in, Profile::XRechnung);
    return 0;
}
