#include "decimal.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vexo::einvoice {
namespace {

// Magnitudes as decimal digit strings without leading zeros ("0" for zero).

// In place: the figures are built and trimmed on every step of a sum.
std::string Trim(std::string s) {
    size_t first = s.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    s.erase(0, first);
    return s;
}

// Digit strings, possibly with leading zeros (zero scaled up is "000").
int CompareMagnitude(const std::string& a, const std::string& b) {
    size_t za = std::min(a.find_first_not_of('0'), a.size());
    size_t zb = std::min(b.find_first_not_of('0'), b.size());
    size_t la = a.size() - za, lb = b.size() - zb;
    if (la != lb) return la < lb ? -1 : 1;
    int c = a.compare(za, la, b, zb, lb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string AddMagnitude(const std::string& a, const std::string& b) {
    std::string out;
    out.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        int d = carry;
        if (i < a.size()) d += a[a.size() - 1 - i] - '0';
        if (i < b.size()) d += b[b.size() - 1 - i] - '0';
        out.push_back(static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    std::reverse(out.begin(), out.end());
    return Trim(std::move(out));
}

// a - b with a ≥ b.
std::string SubtractMagnitude(const std::string& a, const std::string& b) {
    std::string out;
    out.reserve(a.size());
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = a[a.size() - 1 - i] - '0' - borrow;
        if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
        borrow = d < 0;
        if (d < 0) d += 10;
        out.push_back(static_cast<char>('0' + d));
    }
    std::reverse(out.begin(), out.end());
    return Trim(std::move(out));
}

std::string MultiplyMagnitude(const std::string& a, const std::string& b) {
    const size_t columns = a.size() + b.size();
    // Invoice figures have few digits: their columns on the stack, not the heap.
    constexpr size_t kOnStack = 64;
    int on_stack[kOnStack];
    std::vector<int> on_heap;
    int* acc = on_stack;
    if (columns > kOnStack) {
        on_heap.resize(columns);
        acc = on_heap.data();
    }
    std::fill(acc, acc + columns, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = columns; k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    std::string out(columns, '0');
    for (size_t k = 0; k < columns; ++k) out[k] = static_cast<char>('0' + acc[k]);
    return Trim(std::move(out));
}

// Long division: quotient and remainder of a ÷ b, b not zero.
std::pair<std::string, std::string> DivideMagnitude(const std::string& a, const std::string& b) {
    std::string quotient, rest = "0";
    for (char c : a) {
        rest = Trim(rest + c);
        int q = 0;
        while (CompareMagnitude(rest, b) >= 0) {
            rest = SubtractMagnitude(rest, b);
            ++q;
        }
        quotient.push_back(static_cast<char>('0' + q));
    }
    return {Trim(std::move(quotient)), rest};
}

// The magnitude scaled up by 10^pad as an integer, where that has at most 18 digits: sums,
// differences and comparisons of everyday amounts need no digit strings.
bool Small(const std::string& digits, int pad, long long& out) {
    if (digits.size() + static_cast<size_t>(pad) > 18) return false;
    long long v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    for (int i = 0; i < pad; ++i) v *= 10;
    out = v;
    return true;
}

}  // namespace

Decimal::Decimal(bool negative, std::string digits, int scale)
    : negative_(negative), digits_(std::move(digits)), scale_(scale) {
    Normalize();
}

// In place: every figure read passes here, and most need nothing cut.
void Decimal::Normalize() {
    const size_t first = digits_.find_first_not_of('0');
    if (first == std::string::npos) {
        digits_.assign(1, '0');
        negative_ = false;
        scale_ = 0;
        return;
    }
    // Trailing zeros after the point carry no value.
    size_t end = digits_.size();
    while (scale_ > 0 && end - first > 1 && digits_[end - 1] == '0') {
        --end;
        --scale_;
    }
    if (end < digits_.size()) digits_.resize(end);
    if (first > 0) digits_.erase(0, first);
}

Decimal Decimal::FromInt(long long value) {
    bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    return Decimal(negative, std::to_string(magnitude), 0);
}

std::optional<Decimal> Decimal::Parse(std::string_view text, bool exponent) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const auto digits_from = [&text](size_t at) {
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at;
    };
    // Built in the result's own digits: a figure is read for every amount of every line, and
    // moving a string through the constructor and the optional costs more than reading it.
    std::optional<Decimal> result(std::in_place);
    std::string& digits = result->digits_;
    const size_t integer_end = digits_from(i);
    if (integer_end == i) return std::nullopt;
    digits.assign(text, i, integer_end - i);
    i = integer_end;
    long long scale = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t fraction_end = digits_from(i);
        if (fraction_end == i) return std::nullopt;
        digits.append(text, i, fraction_end - i);
        scale = static_cast<long long>(fraction_end - i);
        i = fraction_end;
    }
    if (exponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
        long long e = 0;
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            e = e * 10 + (text[i++] - '0');
            if (e > 1000) return std::nullopt;  // no invoice figure is that large or small
        }
        if (i == start) return std::nullopt;
        scale -= minus ? -e : e;
    }
    if (i != text.size()) return std::nullopt;
    if (scale < 0) {
        digits.append(static_cast<size_t>(-scale), '0');
        scale = 0;
    }
    if (scale > 1000) return std::nullopt;
    result->negative_ = negative;
    result->scale_ = static_cast<int>(scale);
    result->Normalize();
    return result;
}

int Decimal::Decimals() const {
    return scale_;
}

int Decimal::IntegerDigits() const {
    int n = static_cast<int>(digits_.size()) - scale_;
    return n > 0 ? n : 1;
}

Decimal Decimal::Round(int places) const {
    if (scale_ <= places) return *this;
    size_t drop = static_cast<size_t>(scale_ - places);
    std::string kept = drop >= digits_.size() ? "0" : digits_.substr(0, digits_.size() - drop);
    char first_dropped = drop > digits_.size() ? '0' : digits_[digits_.size() - drop];
    if (first_dropped >= '5') kept = AddMagnitude(kept, "1");
    return Decimal(negative_, kept, places);
}

std::string Decimal::Fixed(int places) const {
    Decimal r = Round(places);
    std::string digits = r.digits_;
    digits.append(static_cast<size_t>(places - r.scale_), '0');
    if (digits.size() <= static_cast<size_t>(places))
        digits.insert(0, static_cast<size_t>(places) + 1 - digits.size(), '0');
    std::string out = r.negative_ ? "-" : "";
    out += digits.substr(0, digits.size() - static_cast<size_t>(places));
    if (places > 0) out += "." + digits.substr(digits.size() - static_cast<size_t>(places));
    return out;
}

std::string Decimal::Text() const {
    return Fixed(scale_);
}

Decimal Decimal::operator-() const {
    return Decimal(!negative_, digits_, scale_);
}

Decimal Decimal::operator+(const Decimal& other) const {
    int scale = std::max(scale_, other.scale_);
    long long x, y;
    if (Small(digits_, scale - scale_, x) && Small(other.digits_, scale - other.scale_, y)) {
        const long long sum = (negative_ ? -x : x) + (other.negative_ ? -y : y);
        return Decimal(sum < 0, std::to_string(sum < 0 ? -sum : sum), scale);
    }
    std::string a = digits_ + std::string(static_cast<size_t>(scale - scale_), '0');
    std::string b = other.digits_ + std::string(static_cast<size_t>(scale - other.scale_), '0');
    if (negative_ == other.negative_) return Decimal(negative_, AddMagnitude(a, b), scale);
    int c = CompareMagnitude(a, b);
    if (c == 0) return Decimal();
    return c > 0 ? Decimal(negative_, SubtractMagnitude(a, b), scale)
                 : Decimal(other.negative_, SubtractMagnitude(b, a), scale);
}

Decimal Decimal::operator-(const Decimal& other) const {
    return *this + (-other);
}

Decimal Decimal::operator*(const Decimal& other) const {
    long long x, y;
    if (digits_.size() + other.digits_.size() <= 18 && Small(digits_, 0, x) &&
        Small(other.digits_, 0, y))
        return Decimal(negative_ != other.negative_, std::to_string(x * y), scale_ + other.scale_);
    return Decimal(negative_ != other.negative_, MultiplyMagnitude(digits_, other.digits_),
                   scale_ + other.scale_);
}

Decimal Decimal::Divide(const Decimal& divisor, int places) const {
    // |a| / |b| = (A·10^-sa) / (B·10^-sb); scaled to `places` decimals:
    // q = A·10^(places + sb - sa) / B.
    if (divisor.IsZero()) return Decimal();  // callers never divide by zero; no endless loop
    int shift = places + divisor.scale_ - scale_;
    std::string a = digits_, b = divisor.digits_;
    if (shift >= 0)
        a.append(static_cast<size_t>(shift), '0');
    else
        b.append(static_cast<size_t>(-shift), '0');
    auto [q, r] = DivideMagnitude(a, b);
    // Half away from zero: up when twice the remainder reaches the divisor.
    if (CompareMagnitude(AddMagnitude(r, r), b) >= 0) q = AddMagnitude(q, "1");
    return Decimal(negative_ != divisor.negative_, q, places);
}

int Decimal::Compare(const Decimal& other) const {
    if (negative_ != other.negative_) return negative_ ? -1 : 1;
    int scale = std::max(scale_, other.scale_);
    long long x, y;
    if (Small(digits_, scale - scale_, x) && Small(other.digits_, scale - other.scale_, y)) {
        const int c = x < y ? -1 : x > y ? 1 : 0;
        return negative_ ? -c : c;
    }
    // Zero's "0" padded would lead with a zero and look longer than 0.75's "75".
    int c = CompareMagnitude(
        Trim(digits_ + std::string(static_cast<size_t>(scale - scale_), '0')),
        Trim(other.digits_ + std::string(static_cast<size_t>(scale - other.scale_), '0')));
    return negative_ ? -c : c;
}

}  // namespace vexo::einvoice
