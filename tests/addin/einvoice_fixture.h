#pragma once

// A filled invoice in the fake host's workbook and document, as the templates lay it out,
// and a ledger that records what "E-Rechnung" hands it.
#include <optional>
#include <string>
#include <vector>

#include "einvoice_ledger.h"
#include "error.h"
#include "fake_office.h"
#include "support/seller_settings.h"

namespace vexo::testing {

inline SheetCell TextCell(const std::string& text, const std::string& address) {
    return {SheetCell::Kind::Text, 0, text, text, address};
}
inline SheetCell NumberCell(double value, const std::string& shown, const std::string& address) {
    return {SheetCell::Kind::Number, value, "", shown, address};
}
inline SheetCell EmptyCell(const std::string& address) {
    return {SheetCell::Kind::Empty, 0, "", "", address};
}

// Buyer, dates, three lines (one empty row after them) and the printed totals; BT_1 empty.
inline void FillWorkbook(FakeOfficeHost& host) {
    auto one = [&](const std::string& name, SheetCell cell) { host.names[name] = {{cell}}; };
    one("BT_1", EmptyCell("Rechnung!F4"));
    one("Rechnungsdatum", NumberCell(46096, "15.03.2026", "Rechnung!F5"));
    one("Kunde_Name", TextCell("Muster GmbH", "Rechnung!B8"));
    one("Rechnung!Kunde_Strasse", TextCell("Hauptstr. 1", "Rechnung!B9"));
    one("Kunde_PLZ", NumberCell(1234, "01234", "Rechnung!B10"));
    one("Kunde_Ort", TextCell("Dresden", "Rechnung!C10"));
    one("Kunde_Land", TextCell("DE", "Rechnung!B11"));
    one("Leitweg_ID", TextCell("04011000-12345-34", "Rechnung!F6"));
    one("Kunde_EAdresse", TextCell("einkauf@muster.example", "Rechnung!F7"));
    one("Summe_Netto", NumberCell(350.3, "350,30 €", "Rechnung!G30"));
    one("Summe_USt", NumberCell(48.63, "48,63 €", "Rechnung!G31"));
    one("Summe_Brutto", NumberCell(350.3 + 48.63, "398,93 €", "Rechnung!G32"));
    one("Summe_Positionen", EmptyCell("Rechnung!G29"));
    one("Druckbereich", {});  // a name that refers to no single range is passed over
    auto row = [](int r, std::vector<SheetCell> cells) {
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c].address = "Rechnung!" + std::string(1, char('A' + c)) + std::to_string(r);
        return cells;
    };
    host.names["Positionen"] = {
        row(14,
            {TextCell("Pos", ""), TextCell("Bezeichnung", ""), TextCell("Menge", ""),
             TextCell("Einheit", ""), TextCell("Einzelpreis", ""), TextCell("USt-Kategorie", ""),
             TextCell("USt-Satz", ""), TextCell("Betrag", ""), TextCell("Notiz", "")}),
        row(15,
            {NumberCell(1, "1", ""), TextCell("Beratung", ""), NumberCell(2, "2", ""),
             TextCell("HUR", ""), NumberCell(100, "100,00 €", ""), TextCell("S", ""),
             NumberCell(0.19, "19%", ""), NumberCell(200, "200,00 €", ""), TextCell("intern", "")}),
        row(16, {NumberCell(2, "2", ""), TextCell("Kabel", ""), NumberCell(3, "3", ""),
                 TextCell("H87", ""), NumberCell(0.1 + 0.2, "0,30 €", ""), TextCell("S", ""),
                 NumberCell(0.19, "19%", ""), NumberCell(0.9, "0,90 €", ""), EmptyCell("")}),
        row(17, {NumberCell(3, "3", ""), TextCell("Buch", ""), NumberCell(1, "1", ""),
                 TextCell("H87", ""), NumberCell(149.4, "149,40 €", ""), TextCell("S", ""),
                 NumberCell(0.07, "7%", ""), NumberCell(149.4, "149,40 €", ""), EmptyCell("")}),
        row(18, {EmptyCell(""), TextCell("", ""), EmptyCell(""), EmptyCell(""), EmptyCell(""),
                 EmptyCell(""), EmptyCell(""), TextCell("", ""), EmptyCell("")}),
        row(19, {NumberCell(9, "9", ""), TextCell("nach der Leerzeile", "")}),
    };
}

// The same invoice in a Word document: content controls (2007 and later) or, with
// `word2003`, text form fields and bookmarks; the lines in the table bookmarked "BG_25".
inline void FillDocument(FakeOfficeHost& host, bool word2003) {
    auto put = [&](const std::string& name, const std::string& text) {
        if (word2003)
            host.bookmarks[name] = text;
        else
            host.controls[name] = {text};
    };
    if (word2003) {
        host.fields = {{"BT_1", true, ""}, {"Kunde_Name", true, "Muster GmbH"}};
    } else {
        put("BT_1", "");
        host.controls["Kunde_Name"] = {"", "Muster GmbH"};  // the first shows its placeholder
    }
    put("Rechnungsdatum", "15.03.2026");
    put("Kunde_Strasse", "Hauptstr. 1");
    put("Kunde_PLZ", "01234");
    put("Kunde_Ort", "Dresden");
    put("Kunde_Land", "DE");
    put("Leitweg_ID", "04011000-12345-34");
    put("Kunde_EAdresse", "einkauf@muster.example");
    put("Summe_Netto", "350,30 \xE2\x82\xAC");
    put("Summe_USt", "48,63 \xE2\x82\xAC");
    put("Summe_Brutto", "398,93 \xE2\x82\xAC");
    host.tables["BG_25"] = {
        "Tabelle \xC2\xBB"
        "BG_25\xC2\xAB",
        {{"Pos\r\a", "Bezeichnung\r\a", "Menge\r\a", "Einheit\r\a", "Einzelpreis\r\a",
          "USt-Kategorie\r\a", "USt-Satz\r\a", "Betrag\r\a"},
         {"1\r\a", "Beratung\r\a", "2\r\a", "HUR\r\a", "100,00\r\a", "S\r\a", "19 %\r\a",
          "200,00\r\a"},
         {"2\r\a", "Kabel\r\a", "3\r\a", "H87\r\a", "0,30\r\a", "S\r\a", "19 %\r\a", "0,90\r\a"},
         {"3\r\a", "Buch\r\a", "1\r\a", "H87\r\a", "149,40\r\a", "S\r\a", "7 %\r\a", "149,40\r\a"},
         {"\r\a", "\r\a", "\r\a", "\r\a", "\r\a", "\r\a", "\r\a", "\r\a"}}};
}

// FILE.json of both: the terms in the table's order, then the lines.
inline constexpr char kFilledJson[] =
    R"({"BT-2": "2026-03-15", "BT-10": "04011000-12345-34", "BT-44": "Muster GmbH", )"
    R"("BT-49": "einkauf@muster.example", "BT-50": "Hauptstr. 1", "BT-53": "01234", )"
    R"("BT-52": "Dresden", "BT-55": "DE", "BT-109": "350.3", "BT-110": "48.63", )"
    R"("BT-112": "398.93", "BG-25": [)"
    R"({"BT-126": "1", "BT-153": "Beratung", "BT-129": "2", "BT-130": "HUR", )"
    R"("BT-146": "100", "BT-151": "S", "BT-152": "19", "BT-131": "200"}, )"
    R"({"BT-126": "2", "BT-153": "Kabel", "BT-129": "3", "BT-130": "H87", "BT-146": "0.3", )"
    R"("BT-151": "S", "BT-152": "19", "BT-131": "0.9"}, )"
    R"({"BT-126": "3", "BT-153": "Buch", "BT-129": "1", "BT-130": "H87", "BT-146": "149.4", )"
    R"("BT-151": "S", "BT-152": "7", "BT-131": "149.4"}]})";

// Records each call; answers as told.
class RecordingLedger : public EInvoiceLedger {
public:
    struct Write {
        std::string json, number, folder, reason;
    };
    std::vector<einvoice::Problem> problems;  // what Check answers
    std::vector<std::string> checked;
    std::vector<Write> writes;
    std::vector<std::optional<std::string>> pdfs;  // each write's PDF
    Outcome first_outcome = Outcome::Written;      // of the first write without a reason
    std::string refusal;                           // Write throws it when set

    std::vector<einvoice::Problem> Check(const std::string& json) override {
        checked.push_back(json);
        return problems;
    }
    Result Write(const std::string& json, const std::string& number, const std::string& folder,
                 const std::string& reason, const std::optional<std::string>& pdf) override {
        pdfs.push_back(pdf);
        if (!refusal.empty()) throw Error(refusal);
        writes.push_back({json, number, folder, reason});
        Result r;
        r.outcome = writes.size() == 1 ? first_outcome : Outcome::Written;
        if (r.outcome == Outcome::Replacement)
            r.message = "festgehalten am 15.03.2026 mit anderem Inhalt";
        else
            r.path = folder + "\\" + number + ".xml";
        return r;
    }
};

}  // namespace vexo::testing
