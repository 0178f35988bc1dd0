#include "credit_note.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "einvoice/xml_document.h"
#include "error.h"
#include "file_names.h"
#include "ledger_rules.h"
#include "sha256.h"

namespace vexo {
namespace {

namespace ei = einvoice;

const char kNothingDone[] = " Es wurde nichts vergeben und nichts geschrieben.";

std::string DayOfEntry(const LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

// What the ledger holds of `number`. The team keeps each range's numbers apart, and the credit
// note's range is seldom the invoice's: "Standard" and the note's range first, then every range.
NumberRecord RecordOfNumber(NumberSource& source, const std::string& number,
                            const std::string& hint) {
    NumberRecord record = source.LookUpNumber(kStandardRange, number);
    if (record.issued) return record;
    if (!SameRangeName(hint, kStandardRange)) {
        record = source.LookUpNumber(hint, number);
        if (record.issued) return record;
    }
    for (const Range& range : source.ReadRanges()) {
        if (SameRangeName(range.name, kStandardRange) || SameRangeName(range.name, hint)) continue;
        try {
            NumberRecord other = source.LookUpNumber(range.name, number);
            if (other.issued) return other;
        } catch (const Error&) {
            // an inactive range is looked up no further
        }
    }
    return record;
}

constexpr std::string_view kCiiNs = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr std::string_view kCiiRamNs =
    "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
constexpr std::string_view kUblInvoiceNs = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view kUblCreditNoteNs =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
constexpr std::string_view kUblCbcNs =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

}  // namespace

EInvoiceFormat FormatOfEInvoice(std::string_view bytes) {
    ei::xml::ParseResult parsed = ei::xml::Parse(bytes);
    if (!parsed.document)
        throw Error("Die archivierte E-Rechnung ist kein lesbares XML: " + parsed.error);
    const ei::xml::Element& root = *parsed.document->Root();
    EInvoiceFormat format;
    const ei::xml::Element* bt24 = nullptr;
    if (root.ns == kCiiNs && root.local == "CrossIndustryInvoice") {
        format.syntax = ei::Syntax::Cii;
        const ei::xml::Element* context = root.Child(kCiiNs, "ExchangedDocumentContext");
        const ei::xml::Element* guideline =
            context ? context->Child(kCiiRamNs, "GuidelineSpecifiedDocumentContextParameter")
                    : nullptr;
        bt24 = guideline ? guideline->Child(kCiiRamNs, "ID") : nullptr;
    } else if ((root.ns == kUblInvoiceNs && root.local == "Invoice") ||
               (root.ns == kUblCreditNoteNs && root.local == "CreditNote")) {
        format.syntax = ei::Syntax::Ubl;
        bt24 = root.Child(kUblCbcNs, "CustomizationID");
    } else {
        throw Error("Die archivierte Datei ist keine E-Rechnung in CII oder UBL (Wurzelelement \"" +
                    root.local + "\" im Namensraum \"" + root.ns + "\").");
    }
    std::string specification = bt24 ? bt24->text : std::string();
    const ei::ProfileInfo* profile = ei::ProfileOfSpecification(specification);
    if (!profile || !profile->written)
        throw Error("Die archivierte E-Rechnung folgt der Spezifikation \"" + specification +
                    "\" (BT-24), in der Vexo keine Gutschrift schreibt.");
    format.profile = profile->profile;
    return format;
}

bool CarriesEInvoice(NumberSource& source, const std::string& number) {
    return !RecordOfNumber(source, number, kStandardRange).einvoices.empty();
}

EInvoiceIssued CancelEInvoice(NumberSource& source, const CreditNoteRequest& r) {
    const std::string& number = r.number;
    if (r.folder.empty())
        throw Error("Geben Sie den Ordner an, in den die Gutschrift geschrieben wird." +
                    std::string(kNothingDone));
    NumberRecord record = RecordOfNumber(source, number, r.range);
    if (!record.issued)
        throw Error("Die Nummer " + number +
                    " wurde nie vergeben; eine Gutschrift hebt nur eine vergebene Rechnung auf." +
                    kNothingDone);
    if (record.voided)
        throw Error("Die Nummer " + number + " ist bereits storniert (" +
                    journal::EntryPlace(*record.voided) + ") und trägt keine E-Rechnung." +
                    kNothingDone);
    if (record.einvoices.empty())
        throw Error("Die Nummer " + number +
                    " trägt keine E-Rechnung, die eine Gutschrift aufheben könnte. Eine nie "
                    "versandte Nummer storniert \"vexo void " +
                    number + " --reason TEXT\"." + kNothingDone);
    // Checked again where the credit note is bound, under the lock.
    if (std::optional<journal::Entry> earlier = source.FindCreditNoteOf(number))
        throw Error(SecondCreditNoteText(number, *earlier));
    const journal::Entry& original = record.einvoices.back();
    Archived archived = source.ReadArchived(original);
    if (!archived.xml || Sha256Hex(*archived.xml) != original.file_sha256 || !archived.json)
        throw Error("Die archivierte E-Rechnung " + original.file + " der Nummer " + number +
                    " fehlt oder weicht von ihrer Prüfsumme im Journal ab; sehen Sie mit \"vexo "
                    "check\" nach." +
                    kNothingDone);
    EInvoiceFormat format;
    try {
        format = FormatOfEInvoice(*archived.xml);
    } catch (const Error& e) {
        throw Error(std::string(e.what()) + kNothingDone);
    }

    // The invoice's own date, as its XML carries it.
    ei::Prepared invoice = ei::Prepare(*archived.json, {}, format.profile, format.syntax);
    if (invoice.TypeCode() == "381")
        throw Error("Die E-Rechnung " + number +
                    " ist selbst eine Gutschrift; sie wird nicht durch eine weitere Gutschrift "
                    "aufgehoben." +
                    kNothingDone);
    std::string date = invoice.IssueDate();
    if (date.empty() && record.issued) date = DayOfEntry(record.issued->local_time);

    nlohmann::ordered_json input;
    try {
        input = nlohmann::ordered_json::parse(*archived.json);
    } catch (const nlohmann::json::exception&) {
        input = nullptr;
    }
    if (!input.is_object())
        throw Error("Die archivierte Eingabe " + JsonNameOf(original.file) + " der Nummer " +
                    number + " ist kein JSON-Objekt; sehen Sie mit \"vexo check\" nach." +
                    kNothingDone);
    input.erase("BT-2");
    input.erase("BG-3");
    input["BT-3"] = "381";
    input["BT-25"] = number;
    input["BT-26"] = date;
    const std::string note = CreditNoteNote(number, r.reason);
    if (!input.contains("BG-1") || !input["BG-1"].is_array())
        input["BG-1"] = nlohmann::ordered_json::array();
    input["BG-1"].push_back({{"BT-22", note}});
    ei::Prepared credit = ei::Prepare(input.dump(), {}, format.profile, format.syntax);
    if (!credit.Ok())
        throw Error(credit.ProblemsText() + "\nDie Gutschrift zu " + number +
                    " ergibt keine gültige E-Rechnung." + kNothingDone);

    EInvoiceRequest issue;
    issue.range = r.range;
    issue.folder = r.folder;
    issue.application = r.application;
    issue.reason = note + " (Journal, Eintrag " + std::to_string(original.sequence) + ")";
    issue.cancels = true;
    issue.cancelled = number;
    issue.again = r.again ? r.again : [](const std::string& drawn) {
        return "Schreiben Sie sie erneut mit: vexo erechnung DATEI.json --nummer " + drawn +
               " (mit der archivierten Eingabe " + JsonNameOf(FormFileName(drawn)) + ")";
    };
    return IssueEInvoice(source, credit, issue);
}

}  // namespace vexo
