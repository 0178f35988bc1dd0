// FILE.json as any bytes: Prepare never throws and either lists problems or writes an XML, and
// that XML is well-formed (tags balanced, every & an entity, no < inside text) and the same
// bytes twice. The first byte picks profile and syntax.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "einvoice.h"
#include "fuzz_check.h"

namespace {

using namespace vexo::einvoice;

bool WellFormed(std::string_view xml) {
    std::vector<std::string_view> open;
    size_t i = xml.find("?>");
    if (xml.rfind("<?xml ", 0) != 0 || i == std::string_view::npos) return false;
    for (i += 2; i < xml.size(); ++i) {
        char c = xml[i];
        if (c == '&') {
            size_t end = xml.find(';', i);
            if (end == std::string_view::npos) return false;
            std::string_view entity = xml.substr(i, end - i + 1);
            if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" &&
                entity != "&#13;" && entity != "&#10;" && entity != "&#9;")
                return false;
        } else if (c == '>') {
            return false;  // a > outside a tag is escaped by the writer
        } else if (c == '<') {
            size_t end = xml.find('>', i);
            if (end == std::string_view::npos) return false;
            std::string_view tag = xml.substr(i + 1, end - i - 1);
            if (!tag.empty() && tag[0] == '/') {
                if (open.empty() || open.back() != tag.substr(1)) return false;
                open.pop_back();
            } else {
                size_t space = tag.find(' ');
                std::string_view name = tag.substr(0, space);
                if (name.empty() || tag.find('<') != std::string_view::npos) return false;
                open.push_back(name);
            }
            i = end;
        }
    }
    return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Bits 0 and 3 pick one of the first four rows: written or refused as only read.
    Profile profile = static_cast<Profile>((data[0] & 1) | (data[0] >> 2 & 2));
    Syntax syntax = data[0] & 2 ? Syntax::Ubl : Syntax::Cii;
    std::string_view json(reinterpret_cast<const char*>(data) + 1, size - 1);
    TermValues seller;
    if (data[0] & 4)
        seller = {
            {"BT-27", "Verkäufer & Co"}, {"BT-81", "58"}, {"BT-84", "DE02120300000000202051"}};
    Prepared p = Prepare(json, seller, profile, syntax);
    std::string xml = p.Xml("RE-1", "2025-03-01");
    if (!p.Ok()) {
        FUZZ_CHECK(xml.empty());
        FUZZ_CHECK(!p.ProblemsText().empty());
        return 0;
    }
    FUZZ_CHECK(!xml.empty());
    FUZZ_CHECK(WellFormed(xml));
    FUZZ_CHECK(xml == p.Xml("RE-1", "2025-03-01"));
    FUZZ_CHECK(!p.Summary().empty());
    // What Vexo archives reads back as the same invoice.
    Prepared again = Prepare(p.CanonicalJson(), {}, profile, syntax);
    FUZZ_CHECK(again.Ok());
    FUZZ_CHECK(again.Xml("RE-1", "2025-03-01") == xml);
    return 0;
}
