#include "document_values.h"

#include <cmath>
#include <cstdio>

#include "text.h"

namespace vexo::einvoice_document {
namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::optional<std::string> Iso(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m)) return std::nullopt;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return std::string(text);
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void CivilOfDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Blanks and line breaks, and the marks Word ends a table cell (\a) and a line (\v) with.
long long DaysOfCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::string Trim(std::string_view text) {
    return std::string(vexo::Trim(text, " \t\r\n\v\a"));
}

bool Digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "1234.50" -> "1234.5", "2.000" -> "2", "-0" -> "0".
std::string Normalized(std::string number) {
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0') number.pop_back();
        if (number.back() == '.') number.pop_back();
    }
    if (number == "-0") number = "0";
    return number;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return Normalized(text);
}

// Every digit Range.Text shows, and how many follow its last decimal separator candidate.
struct Shown {
    std::string digits;
    int decimals = 0;
};

Shown ShownDigits(const std::string& shown) {
    Shown s;
    bool separator = false;
    for (char c : shown) {
        if (c >= '0' && c <= '9') {
            s.digits += c;
            if (separator) ++s.decimals;
        } else if (c == ',' || c == '.') {
            separator = true;
            s.decimals = 0;
        } else if ((c == 'E' || c == 'e') && !s.digits.empty()) {
            break;  // "1,23E+05": the exponent is no decimal place
        }
    }
    return s;
}

}  // namespace

std::optional<std::string> DateOfSerial(double serial) {
    if (!(serial >= 1 && serial < 2958466)) return std::nullopt;
    long long day = static_cast<long long>(std::floor(serial));
    if (day == 60) return std::nullopt;  // 1900-02-29
    // Day 0 is 1899-12-31 before the false leap day, 1899-12-30 after it.
    long long from_1970 = day - (day < 60 ? 25568 : 25569);
    int y, m, d;
    CivilOfDays(from_1970, y, m, d);
    return Iso(y, m, d);
}

std::optional<std::string> DateOfSerial1904(double serial) {
    if (!(serial >= 0 && serial < 2957004)) return std::nullopt;
    // 1904-01-01 is day -24107 from 1970-01-01.
    int y, m, d;
    CivilOfDays(static_cast<long long>(std::floor(serial)) - 24107, y, m, d);
    return Iso(y, m, d);
}

std::optional<double> SerialOfDate(const std::string& iso, bool date1904) {
    int y = 0, m = 0, d = 0;
    char rest = 0;
    if (iso.size() != 10 || std::sscanf(iso.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3 ||
        !Iso(y, m, d))
        return std::nullopt;
    long long from_1970 = DaysOfCivil(y, m, d);
    if (date1904) {
        long long serial = from_1970 + 24107;
        if (serial < 0 || serial >= 2957004) return std::nullopt;
        return static_cast<double>(serial);
    }
    // Before 1900-03-01 Excel's count lacks the false leap day.
    long long serial = from_1970 + 25569;
    if (serial <= 60) --serial;
    if (serial < 1 || serial >= 2958466) return std::nullopt;
    return static_cast<double>(serial);
}

std::optional<std::string> DateOfText(const std::string& raw) {
    std::string text = Trim(raw);
    int y = 0, m = 0, d = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) == 3 && text.size() == 10)
        return Iso(y, m, d);
    size_t first = text.find('.'), second = text.find('.', first + 1);
    if (first == std::string::npos || second == std::string::npos) return std::nullopt;
    std::string ds = text.substr(0, first), ms = text.substr(first + 1, second - first - 1),
                ys = text.substr(second + 1);
    if (!Digits(ds) || !Digits(ms) || !Digits(ys) || ds.size() > 2 || ms.size() > 2 ||
        ys.size() != 4)
        return std::nullopt;
    return Iso(std::stoi(ys), std::stoi(ms), std::stoi(ds));
}

std::optional<std::string> DecimalOfText(const std::string& raw) {
    std::string text;
    std::string t = Trim(raw);
    for (size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (t.compare(i, 3, "\xE2\x82\xAC") == 0) {  // €
            i += 2;
        } else if (t.compare(i, 2, "\xC2\xA0") == 0) {  // no-break space
            i += 1;
        } else if (t.compare(i, 3, "\xE2\x80\xAF") == 0) {  // narrow no-break space
            i += 2;
        } else if (t.compare(i, 3, "EUR") == 0) {
            i += 2;
        } else if (c != ' ' && c != '%' && c != '\'') {
            text += static_cast<char>(c);
        }
    }
    std::string sign;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        if (text[0] == '-') sign = "-";
        text.erase(0, 1);
    }
    if (text.empty()) return std::nullopt;
    size_t last_comma = text.rfind(','), last_dot = text.rfind('.');
    char decimal = 0;
    if (last_comma != std::string::npos && last_dot != std::string::npos)
        decimal = last_comma > last_dot ? ',' : '.';
    else if (last_comma != std::string::npos)
        decimal = text.find(',') == last_comma ? ',' : 0;  // "1,234,567": thousands
    else if (last_dot != std::string::npos)
        decimal = '.';
    // A dot (or comma) whose groups all have three digits is a thousands separator when it is
    // not the decimal one: "1.234" is a thousand two hundred thirty-four.
    char thousands = decimal == ',' ? '.' : ',';
    if (decimal == '.' && last_comma == std::string::npos) {
        bool groups_of_three = true;
        size_t count = 0;
        for (size_t p = text.find('.'); p != std::string::npos; p = text.find('.', p + 1)) {
            size_t next = text.find('.', p + 1);
            size_t len = (next == std::string::npos ? text.size() : next) - p - 1;
            groups_of_three = groups_of_three && len == 3;
            ++count;
        }
        if (groups_of_three && (count > 1 || text.substr(0, text.find('.')) != "0")) {
            decimal = 0;
            thousands = '.';
        }
    }
    if (decimal == 0 && last_comma != std::string::npos && last_dot == std::string::npos)
        thousands = ',';
    std::string whole, fraction;
    size_t decimal_at = decimal ? text.rfind(decimal) : std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == decimal_at) continue;
        if (c == thousands && (decimal_at == std::string::npos || i < decimal_at)) {
            // Groups after a thousands separator have three digits.
            size_t next = text.find_first_of(".,", i + 1);
            size_t end = next == std::string::npos ? text.size() : next;
            if (end - i - 1 != 3 || whole.empty()) return std::nullopt;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        (decimal_at != std::string::npos && i > decimal_at ? fraction : whole) += c;
    }
    if (whole.empty()) whole = "0";
    if (decimal_at != std::string::npos && fraction.empty()) return std::nullopt;
    size_t nonzero = whole.find_first_not_of('0');
    whole = nonzero == std::string::npos ? "0" : whole.substr(nonzero);
    return Normalized(sign + whole + (fraction.empty() ? "" : "." + fraction));
}

std::optional<std::string> DecimalOfCell(const SheetCell& cell) {
    switch (cell.kind) {
        case SheetCell::Kind::Text: return DecimalOfText(cell.value);
        case SheetCell::Kind::Number: break;
        default: return std::nullopt;
    }
    double value = cell.number;
    if (!std::isfinite(value)) return std::nullopt;
    if (cell.shown.find('%') != std::string::npos) value *= 100;
    // The decimals the cell shows, where Range.Text's digits are Value2 rounded to them.
    Shown shown = ShownDigits(cell.shown);
    if (!shown.digits.empty() && shown.digits.size() <= 17) {
        for (int decimals : {shown.decimals, 0}) {
            double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
            if (scaled < 1e17 &&
                std::stoull(shown.digits) == static_cast<unsigned long long>(scaled))
                return Fixed(value, decimals);
        }
    }
    // "###" in a narrow column, or an exponent: the value to fifteen digits, as Excel keeps it.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    if (std::string(text).find_first_of("eE") != std::string::npos) return Fixed(value, 6);
    return Normalized(text);
}

std::optional<std::string> DateOfCell(const SheetCell& cell, bool date1904) {
    if (cell.kind == SheetCell::Kind::Number)
        return date1904 ? DateOfSerial1904(cell.number) : DateOfSerial(cell.number);
    if (cell.kind == SheetCell::Kind::Text) return DateOfText(cell.value);
    return std::nullopt;
}

std::string TextOfCell(const SheetCell& cell) {
    return Trim(cell.kind == SheetCell::Kind::Text ? cell.value : cell.shown);
}

std::string WordText(const std::string& text) {
    std::string out = text;
    while (!out.empty() && (out.back() == '\a' || out.back() == '\r')) out.pop_back();
    for (char& c : out)
        if (c == '\r' || c == '\v') c = '\n';
    return Trim(out);
}

std::string GermanDecimal(const std::string& decimal, int min_decimals) {
    std::string sign, digits = decimal;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        if (digits[0] == '-') sign = "-";
        digits.erase(0, 1);
    }
    size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    while (static_cast<int>(fraction.size()) < min_decimals) fraction += '0';
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
        grouped += whole[i];
    }
    return sign + (grouped.empty() ? "0" : grouped) + (fraction.empty() ? "" : "," + fraction);
}

std::string GermanDate(const std::string& iso) {
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return iso;
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

}  // namespace vexo::einvoice_document
