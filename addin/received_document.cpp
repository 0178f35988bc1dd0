#include "received_document.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include "document_terms.h"
#include "document_values.h"
#include "einvoice/terms.h"

namespace vexo::einvoice_document {
namespace {

einvoice::Kind KindOfTerm(const std::string& id) {
    const einvoice::Term* term = einvoice::FindTerm(id);
    return term ? term->kind : einvoice::Kind::Text;
}

void CollectTerms(const einvoice::Group& group, std::map<std::string, std::string>& out) {
    for (const auto& [id, value] : group.terms) out.emplace(id, value);
    for (const auto& [id, instances] : group.groups)
        if (id != "BG-25" && !instances.empty()) CollectTerms(instances.front(), out);
}

std::optional<double> NumberOf(const std::string& decimal) {
    double number = 0;
    const char* first = decimal.data();
    if (!decimal.empty() && decimal[0] == '+') ++first;
    auto [end, error] = std::from_chars(first, decimal.data() + decimal.size(), number);
    if (error != std::errc() || end != decimal.data() + decimal.size()) return std::nullopt;
    return number;
}

// One cell of a received workbook: what the invoice says, as Excel keeps such a value.
void PutCell(DocumentFields& fields, const std::string& name, int row, int column,
             const std::string& id, const std::string& value, bool date1904) {
    switch (KindOfTerm(id)) {
        case einvoice::Kind::Date:
            if (auto serial = SerialOfDate(value, date1904)) {
                fields.SetCellNumber(name, row, column, *serial);
                return;
            }
            break;
        case einvoice::Kind::Amount:
        case einvoice::Kind::Price:
        case einvoice::Kind::Quantity:
            if (auto number = NumberOf(value)) {
                fields.SetCellNumber(name, row, column, *number);
                return;
            }
            break;
        case einvoice::Kind::Percent:
            // Excel keeps 19 % as 0.19.
            if (auto number = NumberOf(value)) {
                fields.SetCellNumber(name, row, column, *number / 100);
                return;
            }
            break;
        default: break;
    }
    fields.SetCellText(name, row, column, value);
}

bool IsName(const std::string& name, std::string_view wanted) {
    return NameKey(name) == NameKey(wanted);
}

void FillWorkbook(DocumentFields& fields, const receive::Received& r) {
    const bool date1904 = fields.Date1904();
    const std::map<std::string, std::string> values = TermsOutsideLines(r.invoice);
    std::string lines, rates, findings, verdict;
    for (const std::string& full : fields.Names()) {
        size_t bang = full.find('!');
        const std::string bare = bang == std::string::npos ? full : full.substr(bang + 1);
        if (lines.empty() && (IsName(bare, kLinesName) || IsName(bare, kLinesAlias))) {
            lines = full;
            continue;
        }
        if (IsName(bare, kVatBreakdownName)) {
            rates = full;
            continue;
        }
        if (IsName(bare, kFindingsName)) {
            findings = full;
            continue;
        }
        if (IsName(bare, kVerdictName)) {
            verdict = full;
            continue;
        }
        std::string id = TermOfName(bare);
        if (id.empty() || einvoice::IsWithin(id, "BG-25")) continue;
        auto value = values.find(id);
        if (value == values.end() || value->second.empty() || !fields.NamedRangeSize(full))
            continue;
        PutCell(fields, full, 1, 1, id, value->second, date1904);
    }

    if (auto size = lines.empty() ? std::nullopt : fields.NamedRangeSize(lines)) {
        auto [rows, columns] = *size;
        std::vector<const Term*> terms(columns + 1, nullptr);
        for (int c = 1; c <= columns; ++c)
            terms[c] = LineTermOfHeader(TextOfCell(fields.NamedCell(lines, 1, c)));
        const std::vector<einvoice::Group>& items = r.invoice.All("BG-25");
        const int wanted = static_cast<int>(items.size());
        if (wanted > rows - 1) fields.InsertRangeRows(lines, rows, wanted - (rows - 1));
        for (int i = 0; i < wanted; ++i)
            for (int c = 1; c <= columns; ++c) {
                if (!terms[c]) continue;
                std::string value = receive::ValueIn(items[i], "BG-25", terms[c]->id);
                if (!value.empty()) PutCell(fields, lines, i + 2, c, terms[c]->id, value, date1904);
            }
    }

    // After the lines: rows added there move the breakdown down.
    if (auto size = rates.empty() ? std::nullopt : fields.NamedRangeSize(rates)) {
        auto [rows, columns] = *size;
        const std::vector<einvoice::Group>& breakdown = r.invoice.All("BG-23");
        const int wanted = static_cast<int>(breakdown.size());
        if (wanted > rows) fields.InsertRangeRows(rates, rows, wanted - rows);
        const int known = static_cast<int>(std::size(kVatBreakdownColumns));
        for (int i = 0; i < wanted; ++i)
            for (int c = 1; c <= columns && c <= known; ++c) {
                const std::string id = kVatBreakdownColumns[c - 1];
                std::string value = receive::ValueIn(breakdown[i], "BG-23", id);
                if (!value.empty()) PutCell(fields, rates, i + 1, c, id, value, date1904);
            }
    }

    if (auto size = findings.empty() ? std::nullopt : fields.NamedRangeSize(findings)) {
        auto [rows, columns] = *size;
        const int wanted = static_cast<int>(r.findings.size());
        if (wanted > rows - 1) fields.InsertRangeRows(findings, rows, wanted - (rows - 1));
        for (int i = 0; i < wanted; ++i) {
            std::vector<std::string> row = FindingRow(r.findings[i]);
            for (int c = 1; c <= columns && c <= static_cast<int>(row.size()); ++c)
                fields.SetCellText(findings, i + 2, c, row[c - 1]);
        }
    }
    if (!verdict.empty() && fields.NamedRangeSize(verdict))
        fields.SetCellText(verdict, 1, 1, receive::VerdictText(r));
}

void FillTable(DocumentFields& fields, const std::string& name,
               const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty() || !fields.Table(name)) return;
    fields.WriteTableRows(name, 2, rows);
}

void FillDocument(DocumentFields& fields, const receive::Received& r) {
    const std::string currency = einvoice::TopValue(r.invoice, "BT-5");
    for (const auto& [id, value] : TermsOutsideLines(r.invoice)) {
        if (value.empty()) continue;
        std::vector<std::string> tags{DocumentName(id)};
        for (const Term& t : kTerms)
            if (id == t.id) tags.insert(tags.begin(), t.alias);
        const std::string text = WordValueText(id, value, currency);
        for (const std::string& tag : tags)
            if (!fields.ControlTexts(tag).empty()) fields.SetControlText(tag, text);
    }

    std::string lines = kLinesName;
    std::optional<WordTable> table = fields.Table(lines);
    if (!table) table = fields.Table(lines = kLinesAlias);
    if (table && !table->rows.empty()) {
        std::vector<const Term*> terms;
        for (const std::string& header : table->rows[0])
            terms.push_back(LineTermOfHeader(WordText(header)));
        std::vector<std::vector<std::string>> rows;
        for (const einvoice::Group& item : r.invoice.All("BG-25")) {
            std::vector<std::string>& row = rows.emplace_back();
            for (const Term* term : terms) {
                std::string value = term ? receive::ValueIn(item, "BG-25", term->id) : "";
                row.push_back(value.empty() ? value : WordValueText(term->id, value, currency));
            }
        }
        if (!rows.empty()) fields.WriteTableRows(lines, 2, rows);
    }

    // The VAT breakdown: below its header row a rate a row, the columns kVatBreakdownColumns';
    // rows the invoice does not need go, so no empty rate stands among the totals.
    if (std::optional<WordTable> rates = fields.Table(kVatBreakdownName);
        rates && !rates->rows.empty()) {
        const size_t columns = std::min(rates->rows[0].size(), std::size(kVatBreakdownColumns));
        std::vector<std::vector<std::string>> rows;
        for (const einvoice::Group& rate : r.invoice.All("BG-23")) {
            std::vector<std::string>& row = rows.emplace_back();
            for (size_t c = 0; c < columns; ++c) {
                const std::string id = kVatBreakdownColumns[c];
                std::string value = receive::ValueIn(rate, "BG-23", id);
                row.push_back(value.empty() ? value : WordValueText(id, value, currency));
            }
        }
        if (!rows.empty()) fields.WriteTableRows(kVatBreakdownName, 2, rows);
        fields.DeleteTableRows(kVatBreakdownName, 2 + static_cast<int>(rows.size()));
    }

    std::vector<std::vector<std::string>> findings;
    for (const receive::Finding& f : r.findings) findings.push_back(FindingRow(f));
    FillTable(fields, kFindingsName, findings);
    if (!fields.ControlTexts(kVerdictName).empty())
        fields.SetControlText(kVerdictName, receive::VerdictText(r));
}

}  // namespace

std::map<std::string, std::string> TermsOutsideLines(const einvoice::Group& invoice) {
    std::map<std::string, std::string> values;
    CollectTerms(invoice, values);
    return values;
}

std::string WordValueText(const std::string& id, const std::string& value,
                          const std::string& currency) {
    const std::string unit =
        currency.empty() || currency == "EUR" ? std::string("\xE2\x82\xAC") : currency;
    switch (KindOfTerm(id)) {
        case einvoice::Kind::Date: return GermanDate(value);
        // A price keeps the decimals it has beyond the cents.
        case einvoice::Kind::Amount:
        case einvoice::Kind::Price: return GermanDecimal(value, 2) + " " + unit;
        case einvoice::Kind::Quantity: return GermanDecimal(value);
        case einvoice::Kind::Percent: return GermanDecimal(value) + " %";
        default: return value;
    }
}

std::vector<std::string> FindingRow(const receive::Finding& f) {
    std::string text = f.expected;
    if (f.value && !f.value->empty())
        text +=
            (text.empty() ? "" : " ") + std::string("Gefunden: \xC2\xBB") + *f.value + "\xC2\xAB.";
    if (f.line > 0) text += " (Zeile " + std::to_string(f.line) + ")";
    return {
        std::string(receive::SeverityText(f.severity)), f.rule,
        f.term.empty() ? std::string() : f.term + " " + std::string(einvoice::GermanName(f.term)),
        text};
}

void FillReceivedDocument(TadxOfficeHostApp kind, DocumentFields& fields,
                          const receive::Received& received) {
    if (kind == ohaExcel) FillWorkbook(fields, received);
    if (kind == ohaWord) FillDocument(fields, received);
}

}  // namespace vexo::einvoice_document
