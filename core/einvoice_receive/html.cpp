// The received invoice as one printable page: every label from the term table, inline style
// only, no script and nothing fetched from elsewhere.
#include "receive.h"
#include "terms.h"
#include "text.h"

namespace vexo::receive {
namespace {

using einvoice::Group;

std::string Label(std::string_view id) {
    return XmlEscaped(einvoice::GermanName(id));
}

// A table of the terms that `group` holds (directly or in its groups that do not repeat).
std::string TermRows(const Group& group, std::initializer_list<const char*> ids) {
    std::string out;
    for (const char* id : ids) {
        std::string value = einvoice::TopValue(group, id);
        if (value.empty()) value = group.Value(id);
        if (value.empty()) continue;
        out += "<tr><th>" + Label(id) + " <small>" + id + "</small></th><td>" + XmlEscaped(value) +
               "</td></tr>\n";
    }
    return out.empty() ? out : "<table class=\"terms\">\n" + out + "</table>\n";
}

// A table with a column per term over the instances of the repeating group `group_id`.
std::string InstanceTable(const std::vector<Group>& instances, std::string_view group_id,
                          std::initializer_list<const char*> ids) {
    if (instances.empty()) return {};
    std::string out = "<table class=\"list\">\n<tr>";
    for (const char* id : ids) out += "<th>" + Label(id) + "</th>";
    out += "</tr>\n";
    for (const Group& g : instances) {
        out += "<tr>";
        for (const char* id : ids) out += "<td>" + XmlEscaped(ValueIn(g, group_id, id)) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

std::string Section(std::string_view title, const std::string& body) {
    return body.empty() ? body : "<h2>" + XmlEscaped(title) + "</h2>\n" + body;
}

constexpr char kStyle[] =
    "body{font-family:sans-serif;font-size:10pt;margin:1.5cm;color:#000}"
    "h1{font-size:16pt}h2{font-size:12pt;border-bottom:1px solid #888;margin-top:1.2em}"
    "table{border-collapse:collapse;margin:.3em 0}td,th{padding:2px 6px;text-align:left;"
    "vertical-align:top}table.list td,table.list th{border:1px solid #aaa}"
    "th small{color:#555;font-weight:normal}.parties{display:flex;gap:2em}"
    ".parties>div{flex:1}.Fehler{color:#a00}.Warnung{color:#850}"
    ".verdict{font-weight:bold;font-size:12pt;margin-top:1em}"
    "@media print{body{margin:0}}";

}  // namespace

std::string HtmlPage(const Received& r) {
    const Group& g = r.invoice;
    const std::string number = einvoice::TopValue(g, "BT-1");
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>Rechnung " +
        XmlEscaped(number) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    out += "<h1>" + std::string(r.format == Format::UblCreditNote ? "Gutschrift " : "Rechnung ") +
           XmlEscaped(number) + "</h1>\n";
    out += TermRows(
        g, {"BT-2", "BT-3", "BT-5", "BT-10", "BT-13", "BT-23", "BT-24", "BT-72", "BT-73", "BT-74"});
    out += "<div class=\"parties\">\n<div>" +
           Section(einvoice::GermanName("BG-4"),
                   TermRows(g, {"BT-27", "BT-28", "BT-35", "BT-38", "BT-37", "BT-40", "BT-31",
                                "BT-32", "BT-34"})) +
           "</div>\n<div>" +
           Section(einvoice::GermanName("BG-7"),
                   TermRows(g, {"BT-44", "BT-50", "BT-53", "BT-52", "BT-55", "BT-48", "BT-49"})) +
           "</div>\n</div>\n";
    out += Section(einvoice::GermanName("BG-25"),
                   InstanceTable(g.All("BG-25"), "BG-25",
                                 {"BT-126", "BT-153", "BT-129", "BT-130", "BT-146", "BT-151",
                                  "BT-152", "BT-131"}));
    out += Section(einvoice::GermanName("BG-23"),
                   InstanceTable(g.All("BG-23"), "BG-23",
                                 {"BT-118", "BT-119", "BT-116", "BT-117", "BT-120", "BT-121"}));
    out += Section(einvoice::GermanName("BG-22"),
                   TermRows(g, {"BT-106", "BT-107", "BT-108", "BT-109", "BT-110", "BT-112",
                                "BT-113", "BT-115"}));
    std::string payment = TermRows(g, {"BT-9", "BT-20", "BT-81"});
    if (const Group* instructions = g.Sub("BG-16"))
        payment += InstanceTable(instructions->All("BG-17"), "BG-17", {"BT-84", "BT-85"});
    out += Section(einvoice::GermanName("BG-16"), payment);
    out += Section(einvoice::GermanName("BG-1"), InstanceTable(g.All("BG-1"), "BG-1", {"BT-22"}));
    out += Section(einvoice::GermanName("BG-24"),
                   InstanceTable(g.All("BG-24"), "BG-24",
                                 {"BT-122", "BT-123", "BT-124", "BT-125-2", "BT-125-1"}));
    std::string checks;
    for (const Finding& f : r.findings)
        checks += "<li class=\"" + std::string(SeverityText(f.severity)) + "\">" +
                  XmlEscaped(FindingLine(f)) + "</li>\n";
    out += "<h2>Prüfung</h2>\n";
    if (!checks.empty()) out += "<ul>\n" + checks + "</ul>\n";
    out += "<p class=\"verdict\">" + XmlEscaped(VerdictLine(r)) + "</p>\n</body>\n</html>\n";
    return out;
}

}  // namespace vexo::receive
