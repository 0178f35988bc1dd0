// One value by its term's kind: dates, decimals and codes.

#include <algorithm>
#include <cctype>

#include "model.h"
#include "terms.h"
#include "vat_categories.h"

namespace vexo::einvoice {

bool XmlText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        unsigned long cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF ||
            cp > 0x10FFFF)
            return false;
        i += n;
    }
    return true;
}

bool IsDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return false;
    int y = std::stoi(std::string(t.substr(0, 4)));
    int m = std::stoi(std::string(t.substr(5, 2)));
    int d = std::stoi(std::string(t.substr(8, 2)));
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool IbanValid(const std::string& raw) {
    std::string iban;
    for (char c : raw)
        if (c != ' ')
            iban.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (iban.size() < 15 || iban.size() > 34) return false;
    if (!std::isupper(static_cast<unsigned char>(iban[0])) ||
        !std::isupper(static_cast<unsigned char>(iban[1])) ||
        !std::isdigit(static_cast<unsigned char>(iban[2])) ||
        !std::isdigit(static_cast<unsigned char>(iban[3])))
        return false;
    std::string moved = iban.substr(4) + iban.substr(0, 4);
    int rest = 0;
    for (char c : moved) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            rest = (rest * 10 + (c - '0')) % 97;
        else if (std::isupper(static_cast<unsigned char>(c)))
            rest = (rest * 100 + (c - 'A' + 10)) % 97;
        else
            return false;
    }
    return rest == 1;
}

namespace {

// What a code outside its term's list is, by the list.
std::string NotInList(CodeList list) {
    switch (list) {
        case CodeList::Currency: return "ist kein Währungscode nach ISO 4217";
        case CodeList::Country: return "ist kein Ländercode nach ISO 3166-1";
        case CodeList::NoteSubject: return "ist kein Betreff-Code nach UNTDID 4451";
        case CodeList::PaymentMeans: return "ist kein Code für die Zahlungsart nach UNTDID 4461";
        case CodeList::AllowanceReason: return "ist kein Nachlassgrund nach UNTDID 5189";
        case CodeList::ChargeReason: return "ist kein Zuschlagsgrund nach UNTDID 7161";
        case CodeList::ExemptionReason: return "ist kein Befreiungscode der VATEX-Liste";
        case CodeList::Unit: return "ist keine Einheit nach UN/ECE Empfehlung 20";
        case CodeList::ElectronicAddressScheme: return "ist kein Schema der EAS-Liste";
        case CodeList::DocumentType: return "ist kein Rechnungstyp nach UNTDID 1001 (EN 16931)";
        case CodeList::VatCategory:
            return "ist keine Umsatzsteuerkategorie (" + VatCategoryCodes() + ")";
        case CodeList::Mime:
            return "ist kein erlaubter MIME-Code (application/pdf, image/png, image/jpeg, "
                   "text/csv, application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, "
                   "application/vnd.oasis.opendocument.spreadsheet)";
        case CodeList::SupplyTime:
            return "kennt nur den Wert Rechnungsdatum (ein Lieferdatum selbst steht in BT-72)";
        case CodeList::None: break;
    }
    return "";
}

std::string Capitals(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string CheckCode(const Term& t, const std::string& v) {
    if (t.id == "Leistungszeitpunkt")  // the seller's "Leistungszeitpunkt=Rechnungsdatum"
        return v == "Rechnungsdatum" ? ""
                                     : "kennt nur den Wert Rechnungsdatum (ein Lieferdatum selbst "
                                       "steht in BT-72)";
    // The official rules compare exemption codes in capitals (BR-CL-22).
    std::string code = t.codes == CodeList::ExemptionReason ? Capitals(v) : v;
    return InCodeList(t.codes, code) ? "" : NotInList(t.codes);
}

// An embedded document: Base64 (blanks and line ends between the groups allowed), at most
// kMaxAttachmentBytes once decoded.
std::string CheckBase64(const std::string& v) {
    size_t chars = 0, pad = 0;
    for (char c : v) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        bool digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '+' || c == '/';
        if (c == '=' && pad < 2) {
            ++pad;
        } else if (!digit || pad) {
            return "ist kein Base64-Text";
        }
        ++chars;
    }
    if (chars % 4 != 0) return "ist kein Base64-Text (die Länge geht nicht auf)";
    if (chars / 4 * 3 - pad > kMaxAttachmentBytes) return AttachmentTooLarge();
    return "";
}

// Far more than any price needs, short enough to compute with (a figure stays below 40 characters).
constexpr int kMaxQuantityDecimals = 20;

std::string CheckNumber(const std::string& v, int max_decimals, int max_integer_digits,
                        const char* what) {
    auto d = Decimal::Parse(v);
    if (!d) return std::string("ist ") + what;
    if (d->Decimals() > max_decimals)
        return "hat mehr als " + std::to_string(max_decimals) + " Nachkommastellen";
    if (d->IntegerDigits() > max_integer_digits) return "ist zu groß";
    return "";
}

}  // namespace

std::string CheckValue(const std::string& id, const std::string& value) {
    const Term* t = FindTerm(id);
    if (!t) return "ist kein bekannter Schlüssel";
    bool blank = std::all_of(value.begin(), value.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    if (blank) return "ist leer";
    for (unsigned char c : value)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return "enthält Steuerzeichen";
    if (!XmlText(value)) return "ist kein UTF-8-Text, den XML fassen kann";
    switch (t->kind) {
        case Kind::Date: return IsDate(value) ? "" : "ist kein Datum (JJJJ-MM-TT)";
        case Kind::Amount: return CheckNumber(value, 2, 15, "kein Betrag (z. B. 1234.50)");
        // Quantities and prices as given (EN 16931 limits amounts alone to 2 decimals).
        case Kind::Quantity:
        case Kind::Price:
            return CheckNumber(value, kMaxQuantityDecimals, 15, "keine Dezimalzahl (z. B. 2.5)");
        case Kind::Percent: return CheckNumber(value, 4, 3, "kein Prozentsatz (z. B. 19)");
        case Kind::Code: return CheckCode(*t, value);
        case Kind::Binary: return CheckBase64(value);
        case Kind::Flag:
            return value == "true" || value == "false" ? "" : "muss true oder false sein";
        default: return "";
    }
}

namespace {

// "#SKONTO#TAGE=14#PROZENT=2.00#" with an optional "BASISBETRAG=-12.34#" after it, as the
// XRechnung rule BR-DE-18 reads it.
bool IsCashDiscount(std::string_view line) {
    auto take = [&line](std::string_view word) {
        if (line.substr(0, word.size()) != word) return false;
        line.remove_prefix(word.size());
        return true;
    };
    auto digits = [&line] {
        size_t n = 0;
        while (n < line.size() && line[n] >= '0' && line[n] <= '9') ++n;
        line.remove_prefix(n);
        return n;
    };
    auto amount = [&] {  // digits, point, two digits
        return digits() > 0 && take(".") && digits() == 2;
    };
    if (!take("#SKONTO#TAGE=") || digits() == 0 || !take("#PROZENT=") || !amount() || !take("#"))
        return false;
    if (line.empty()) return true;
    if (!take("BASISBETRAG=")) return false;
    take("-");
    return amount() && take("#") && line.empty();
}

}  // namespace

std::vector<std::string> MalformedCashDiscounts(const std::string& terms) {
    std::vector<std::string> bad;
    size_t start = 0;
    while (start <= terms.size()) {
        size_t end = terms.find('\n', start);
        std::string line =
            terms.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#' && !IsCashDiscount(line)) bad.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return bad;
}

}  // namespace vexo::einvoice
