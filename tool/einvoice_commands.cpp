// "vexo erechnung" and "vexo rechnungssteller": e-invoices made together with their number.
#include "einvoice_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "einvoice.h"
#include "einvoice_issue.h"
#include "einvoice_ledger.h"
#include "error.h"
#include "file_names.h"
#include "files.h"
#include "number_source.h"
#include "pdf/pdf.h"
#include "ranges.h"
#include "settings.h"

namespace vexo::tool {
namespace {

namespace ei = vexo::einvoice;

std::string Day(const LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

struct Options {
    std::string file;
    std::string range = kStandardRange;
    bool range_given = false;
    std::string number;
    std::string storno;
    std::string folder = ".";
    std::string reason;
    std::string pdf;      // --pdf: the PDF/A that carries the XML
    std::string extract;  // --auslesen: the hybrid whose XML is printed
    bool check_only = false;
    bool replace = false;
    ei::Profile profile = ei::Profile::XRechnung;
    ei::Syntax syntax = ei::Syntax::Cii;
};

// What is wrong with the command line beyond what the table checks; empty when all is well.
std::string Parse(const Invocation& call, Options& o) {
    bool profile_given = false, syntax_given = false, folder_given = false;
    if (!call.operands.empty()) o.file = call.operands[0];
    for (const auto& [option, value] : call.options) {
        if (option == "--range") {
            o.range = value;
            o.range_given = true;
        } else if (option == "--nummer") {
            o.number = value;
        } else if (option == "--storno") {
            o.storno = value;
        } else if (option == "--ordner") {
            o.folder = value;
            folder_given = true;
        } else if (option == "--grund") {
            o.reason = value;
        } else if (option == "--pdf") {
            o.pdf = value;
        } else if (option == "--auslesen") {
            o.extract = value;
        } else if (option == "--pruefen") {
            o.check_only = true;
        } else if (option == "--ersetzen") {
            o.replace = true;
        } else if (option == "--profil") {
            profile_given = true;
            o.profile = ei::ProfileOfWord(value)->profile;  // CheckProfile let only a word in
        } else if (option == "--syntax") {
            syntax_given = true;
            o.syntax = value == "ubl" ? ei::Syntax::Ubl : ei::Syntax::Cii;
        }
    }
    if (!o.extract.empty()) {
        if (!o.file.empty() || call.options.size() != 1)
            return "--auslesen nimmt nur die PDF-Datei, deren eingebettete Rechnung es ausgibt.";
        return "";
    }
    if (!o.storno.empty()) {
        if (!o.pdf.empty())
            return "--storno schreibt keine PDF-Datei; --pdf gilt nur mit DATEI.json.";
        if (!o.file.empty() || !o.number.empty() || o.check_only || o.replace || profile_given ||
            syntax_given)
            return "--storno nimmt nur --range, --grund und --ordner; Profil und Syntax sind die "
                   "der Rechnung.";
        return "";
    }
    if (o.file.empty()) return "Nach \"erechnung\" fehlt die Datei (DATEI.json).";
    if (o.range_given && !o.number.empty())
        return "--range und --nummer schließen einander aus: --nummer nimmt eine vergebene "
               "Nummer, --range zieht eine neue.";
    if (o.check_only &&
        (!o.number.empty() || o.range_given || folder_given || o.replace || !o.pdf.empty()))
        return "--pruefen vergibt und schreibt nichts; es nimmt nur --profil und --syntax.";
    if (o.replace && o.number.empty())
        return "--ersetzen braucht --nummer: die Nummer, deren E-Rechnung ersetzt wird.";
    if (!o.reason.empty() && !o.replace) return "--grund gilt nur mit --ersetzen oder --storno.";
    return "";
}

// An argument as it is typed: quoted where it holds a blank.
std::string ArgumentText(const std::string& text) {
    return text.find_first_of(" \t") == std::string::npos ? text : "\"" + text + "\"";
}

int WriteEInvoice(const Options& o) {
    std::string json;
    if (files::ReadAll(o.file, json) != files::ReadResult::Read)
        throw Error("Die Datei " + o.file + " kann nicht gelesen werden.");
    auto source = OpenNumberSource();
    ei::Prepared prepared = PrepareEInvoice(*source, json, o.profile, o.syntax);
    if (!prepared.Ok()) {
        std::cerr << "vexo: " << prepared.ProblemsText() << '\n';
        std::cerr << (o.check_only ? "Diese Eingabe ergibt keine gültige E-Rechnung.\n"
                                   : "Es wurde keine Nummer vergeben und nichts geschrieben.\n");
        return 1;
    }
    if (o.check_only) {
        std::cout << prepared.Summary();
        return 0;
    }
    EInvoiceRequest r;
    r.range = o.range;
    r.number = o.number;
    r.folder = o.folder;
    r.replace = o.replace;
    r.reason = o.reason;
    if (!o.pdf.empty()) {
        std::string pdf;
        if (files::ReadAll(o.pdf, pdf) != files::ReadResult::Read)
            throw Error("Die Datei " + o.pdf + " kann nicht gelesen werden.");
        r.pdf = std::move(pdf);
    }
    r.again = [&](const std::string& number) {
        return "Schreiben Sie sie erneut mit: vexo erechnung " + ArgumentText(o.file) +
               " --nummer " + ArgumentText(number) + " --ordner " + ArgumentText(o.folder);
    };
    EInvoiceIssued issued = IssueEInvoice(*source, prepared, r);
    std::cout << issued.path << '\n';
    if (!issued.pdf_path.empty()) std::cout << issued.pdf_path << '\n';
    return 0;
}

// The profile of an e-invoice Vexo wrote, by its BT-24: CII's guideline parameter or UBL's
// customization id. Throws when it names none of the table.
ei::Profile ProfileOfXml(const std::string& xml) {
    std::string bt24;
    for (auto [open, close] : {std::pair{"<ram:GuidelineSpecifiedDocumentContextParameter>",
                                         "</ram:GuidelineSpecifiedDocumentContextParameter>"},
                               std::pair{"<cbc:CustomizationID>", "</cbc:CustomizationID>"}}) {
        size_t at = xml.find(open), end = xml.find(close);
        if (at == std::string::npos || end == std::string::npos || end < at) continue;
        std::string inner = xml.substr(at + std::strlen(open), end - at - std::strlen(open));
        size_t id = inner.find("<ram:ID>"), id_end = inner.find("</ram:ID>");
        if (id != std::string::npos && id_end != std::string::npos && id < id_end)
            inner = inner.substr(id + 8, id_end - id - 8);
        bt24 = inner;
        break;
    }
    if (const ei::ProfileInfo* info = ei::ProfileOfSpecification(bt24)) return info->profile;
    throw Error("Die archivierte E-Rechnung nennt kein Profil, das Vexo kennt (BT-24 „" + bt24 +
                "“); es wurde nichts geschrieben.");
}

// The credit note that cancels NUMBER's e-invoice: its archived input with type 381 and the
// invoice as preceding invoice (BT-25, BT-26), under a new number of the range.
int Cancel(const Options& o) {
    auto source = OpenNumberSource();
    NumberRecord record = source->LookUpNumber(kStandardRange, o.storno);
    if (record.einvoices.empty() && o.range_given) record = source->LookUpNumber(o.range, o.storno);
    const std::string nothing = " Es wurde nichts vergeben und nichts geschrieben.";
    if (record.einvoices.empty())
        throw Error("Die Nummer " + o.storno +
                    " trägt keine E-Rechnung, die eine Gutschrift aufheben könnte. Eine nie "
                    "versandte Nummer storniert \"vexo void " +
                    o.storno + " --reason TEXT\"." + nothing);
    if (record.voided) throw Error("Die Nummer " + o.storno + " ist bereits storniert." + nothing);
    const journal::Entry& original = record.einvoices.back();
    Archived archived = source->ReadArchived(original);
    if (!archived.xml || Sha256Hex(*archived.xml) != original.file_sha256 || !archived.json)
        throw Error("Die archivierte E-Rechnung " + original.file + " der Nummer " + o.storno +
                    " fehlt oder weicht von ihrer Prüfsumme im Journal ab; sehen Sie mit \"vexo "
                    "check\" nach." +
                    nothing);
    const std::string& xml = *archived.xml;
    ei::Syntax syntax =
        xml.find("CrossIndustryInvoice") != std::string::npos ? ei::Syntax::Cii : ei::Syntax::Ubl;
    ei::Profile profile = ProfileOfXml(xml);
    // The invoice's own date, as its XML carries it.
    ei::Prepared before = ei::Prepare(*archived.json, {}, profile, syntax);
    std::string date = before.IssueDate();
    if (date.empty() && record.issued) date = Day(record.issued->local_time);

    nlohmann::ordered_json input = nlohmann::ordered_json::parse(*archived.json);
    input.erase("BT-2");
    input.erase("BG-3");
    input["BT-3"] = "381";
    input["BT-25"] = o.storno;
    input["BT-26"] = date;
    std::string note =
        "Gutschrift zur Rechnung " + o.storno + (o.reason.empty() ? "" : ": " + o.reason);
    if (!input.contains("BG-1") || !input["BG-1"].is_array())
        input["BG-1"] = nlohmann::ordered_json::array();
    input["BG-1"].push_back({{"BT-22", note}});
    ei::Prepared prepared = ei::Prepare(input.dump(), {}, profile, syntax);
    if (!prepared.Ok()) {
        std::cerr << "vexo: " << prepared.ProblemsText() << '\n'
                  << "Die Gutschrift zu " << o.storno << " ergibt keine gültige E-Rechnung."
                  << nothing << '\n';
        return 1;
    }
    EInvoiceRequest r;
    r.range = o.range;
    r.folder = o.folder;
    r.reason = note + " (Journal, Eintrag " + std::to_string(original.sequence) + ")";
    r.cancels = true;
    r.again = [](const std::string& number) {
        return "Schreiben Sie sie erneut mit: vexo erechnung DATEI.json --nummer " +
               ArgumentText(number) + " (mit der archivierten Eingabe " +
               JsonNameOf(FormFileName(number)) + ")";
    };
    std::cout << IssueEInvoice(*source, prepared, r).path << '\n';
    return 0;
}

// The invoice XML that a received hybrid carries, byte for byte.
int Extract(const Options& o) {
    std::string pdf;
    if (files::ReadAll(o.extract, pdf) != files::ReadResult::Read)
        throw Error("Die Datei " + o.extract + " kann nicht gelesen werden.");
    std::string xml = pdf::ExtractInvoice(pdf);
    std::cout.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    std::cout.flush();
    return 0;
}

}  // namespace

std::string CheckProfile(const std::string& option, const std::string& value) {
    const ei::ProfileInfo* info = ei::ProfileOfWord(value);
    if (info && info->written) return "";
    return "Ungültiger Wert \"" + value + "\" für " + option + ". Erlaubt: " + ei::WrittenWords() +
           ".";
}

std::string CheckSyntax(const std::string& option, const std::string& value) {
    if (value == "cii" || value == "ubl") return "";
    return "Ungültiger Wert \"" + value + "\" für " + option + ". Erlaubt: cii, ubl.";
}

int EInvoice(const Invocation& call) {
    Options o;
    std::string wrong = Parse(call, o);
    if (!wrong.empty()) return UsageError(wrong);
    if (!o.extract.empty()) return Extract(o);
    return o.storno.empty() ? WriteEInvoice(o) : Cancel(o);
}

int Seller(const Invocation& call) {
    SellerTerms changes;
    for (const auto& [option, pair] : call.options) {
        size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0)
            return UsageError("\"" + pair + "\" ist keine Angabe der Form BT-ID=WERT.");
        changes[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    auto source = OpenNumberSource();
    SellerTerms terms = source->ReadSellerTerms();
    if (changes.empty()) {
        if (terms.empty())
            std::cout << "Es sind noch keine Angaben zum Rechnungssteller gesetzt "
                         "(vexo rechnungssteller --set BT-27=…).\n";
        for (const auto& [term, value] : terms) std::cout << term << '=' << value << '\n';
        return 0;
    }
    // The settings as they would be, checked as a whole; refused, nothing is written.
    SellerChange change = CheckSellerChange(terms, changes);
    if (!change.problems.empty()) {
        std::cerr << "vexo: " << SellerRefusalText(change.problems) << '\n';
        return 1;
    }
    source->SaveSellerTerms(changes);
    for (const auto& [term, value] : changes)
        std::cout << term << (value.empty() ? " gelöscht" : "=" + value) << '\n';
    return 0;
}

}  // namespace vexo::tool
