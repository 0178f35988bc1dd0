#include "xml_document.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <new>

namespace vexo::einvoice::xml {

// Elements in chunks that never move: a deque's small blocks would cost an allocation for every
// second element. Children and attributes stand in one array each, every element's in a run.
struct Document::Storage {
    static constexpr size_t kChunk = 1024;
    static constexpr size_t kTextBlock = 64 * 1024;
    std::string bytes;  // the input, which names, texts and values view
    std::vector<std::unique_ptr<Element[]>> chunks;
    size_t count = 0;
    std::vector<const Element*> children;
    std::vector<Attribute> attributes;
    // Decoded texts and values, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> text_blocks;
    char* text_free = nullptr;
    size_t text_left = 0;

    Element& Add() {
        if (count % kChunk == 0) chunks.push_back(std::make_unique<Element[]>(kChunk));
        return chunks.back()[count++ % kChunk];
    }
    Element& At(size_t index) { return chunks[index / kChunk][index % kChunk]; }

    std::string_view Keep(std::string_view text) {
        if (text.empty()) return {};
        if (text.size() > text_left) {
            const size_t size = std::max(kTextBlock, text.size());
            text_blocks.push_back(std::make_unique<char[]>(size));
            text_free = text_blocks.back().get();
            text_left = size;
        }
        char* kept = text_free;
        std::memcpy(kept, text.data(), text.size());
        text_free += text.size();
        text_left -= text.size();
        return {kept, text.size()};
    }
};

Document::Document() : storage_(std::make_unique<Storage>()) {}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

const Element* Document::Root() const {
    return storage_ && storage_->count > 0 ? &storage_->chunks.front()[0] : nullptr;
}

size_t Document::ElementCount() const {
    return storage_ ? storage_->count : 0;
}

const Element* Element::Child(std::string_view child_ns, std::string_view child_local) const {
    for (const Element* child : children) {
        if (child->local == child_local && child->ns == child_ns) return child;
    }
    return nullptr;
}

const Attribute* Element::Attr(std::string_view attribute_local,
                               std::string_view attribute_ns) const {
    for (const Attribute& attribute : attributes) {
        if (attribute.local == attribute_local && attribute.ns == attribute_ns) return &attribute;
    }
    return nullptr;
}

namespace {

void AppendStringValue(const Element& element, std::string& out) {
    size_t at = 0;
    for (const Element* child : element.children) {
        out.append(element.text, at, child->text_offset - at);
        at = child->text_offset;
        AppendStringValue(*child, out);
    }
    out.append(element.text, at, std::string::npos);
}

}  // namespace

std::string Element::StringValue() const {
    if (children.empty()) return text;
    std::string out;
    AppendStringValue(*this, out);
    return out;
}

std::string_view Element::NamespaceOf(std::string_view wanted) const {
    if (wanted == "xml") return kXmlNamespace;
    for (const Element* e = this; e != nullptr; e = e->parent) {
        for (const auto& [declared, uri] : e->namespace_declarations) {
            if (declared == wanted) return uri;
        }
    }
    return {};
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decodes the code point at text[at] (already known to be valid UTF-8) and its length.
char32_t DecodeAt(std::string_view text, size_t at, size_t& length) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead < 0xE0) {
        length = 2;
        return (char32_t(lead & 0x1F) << 6) | (b(1) & 0x3F);
    }
    if (lead < 0xF0) {
        length = 3;
        return (char32_t(lead & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    }
    length = 4;
    return (char32_t(lead & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) |
           (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

bool IsNameStartChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The index of a key equal to an earlier one, or npos. Sorted beyond a few keys, so that an
// element with many attributes costs n log n.
template <typename Key>
size_t FirstDuplicate(const std::vector<Key>& keys) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    if (keys.size() <= 8) {
        for (size_t i = 1; i < keys.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (keys[i] == keys[j]) return i;
            }
        }
        return kNone;
    }
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    for (size_t k = 1; k < order.size(); ++k) {
        if (keys[order[k]] == keys[order[k - 1]]) return std::max(order[k], order[k - 1]);
    }
    return kNone;
}

// ASCII name characters; of these '-', '.' and the digits ('-' to '9' but '/') start no name.
// The bytes from 0x80 are looked at by their code point.
constexpr auto kAsciiName = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
    for (int c = '0'; c <= '9'; ++c) table[c] = true;
    table['_'] = table[':'] = table['-'] = table['.'] = true;
    return table;
}();

// The bytes that end a run of character data or need a look: markup, references, CR, and '>'
// (which must not follow "]]").
constexpr auto kTextStop = [] {
    std::array<bool, 256> table{};
    table['<'] = table['&'] = table['\r'] = table['>'] = true;
    return table;
}();

// The '\n' in [from, to): between two start tags mostly one or two, so memchr's jumps beat
// looking at every byte.
size_t CountLineFeeds(const char* from, const char* to) {
    size_t count = 0;
    while (from < to) {
        const void* feed = std::memchr(from, '\n', static_cast<size_t>(to - from));
        if (feed == nullptr) break;
        ++count;
        from = static_cast<const char*>(feed) + 1;
    }
    return count;
}

std::string CodePointName(char32_t c) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
        hex += digits[(c >> shift) & 0xF];
    return "U+" + hex;
}

std::string Megabytes(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " Bytes";
}

std::string Quoted(std::string_view text) {
    constexpr size_t kShown = 60;
    std::string out = "„";
    if (text.size() <= kShown) {
        out += text;
    } else {
        size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        out += text.substr(0, cut);
        out += "…";
    }
    return out + "“";
}

}  // namespace

class Parser {
public:
    // The input is copied only once it may be parsed, so that the names can view it; unless the
    // caller keeps it for as long as the document.
    Parser(std::string_view bytes, const Limits& limits, bool copy) : in_(bytes), limits_(limits) {
        if (copy && bytes.size() <= limits.max_bytes) {
            document_.storage_->bytes.assign(bytes);
            in_ = document_.storage_->bytes;
        }
    }

    ParseResult Run() {
        ParseResult result;
        if (Whole() && Epilog()) {
            Finish();
            result.document = std::move(document_);
        } else {
            result.error =
                error_line_ > 0 ? "Zeile " + std::to_string(error_line_) + ": " + error_ : error_;
            result.line = error_line_;
        }
        return result;
    }

private:
    struct Open {
        Element* element;
        std::string_view qname;  // as written, for the end tag
        size_t first_child;      // its children so far stand in children_ from here
        // Its text: a view of the input while that is one stretch of it unchanged, else built
        // in decoded_[depth].
        size_t text_at = 0, text_size = 0;
        bool decoded = false;
    };
    struct RawAttribute {
        std::string_view qname;
        std::string_view value;
        size_t at;
    };

    size_t Depth() const { return open_.size() - 1; }
    size_t TextSize(const Open& open) const {
        return open.decoded ? decoded_[Depth()].size() : open.text_size;
    }
    // The open element's text, from here on decoded.
    std::string& Decoded(Open& open) {
        std::string& text = decoded_[Depth()];
        if (!open.decoded) {
            text.assign(in_.substr(open.text_at, open.text_size));
            open.decoded = true;
        }
        return text;
    }
    // A stretch of the input as the open element's text.
    void AppendText(Open& open, size_t at, size_t size) {
        if (size == 0) return;
        if (open.decoded) {
            decoded_[Depth()].append(in_, at, size);
        } else if (open.text_size == 0) {
            open.text_at = at;
            open.text_size = size;
        } else if (open.text_at + open.text_size == at) {
            open.text_size += size;
        } else {
            Decoded(open).append(in_, at, size);
        }
    }

    bool Fail(size_t at, std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
            error_line_ = at == kNoLine ? 0 : LineAt(at);
        }
        return false;
    }

    // Lines counted lazily: positions asked for only grow, so the input is walked once.
    uint32_t LineAt(size_t at) {
        at = std::min(at, in_.size());
        if (at < line_pos_) line_pos_ = 0, line_ = 1;
        const char* p = in_.data();
        if (!has_cr_) {
            line_ += static_cast<uint32_t>(CountLineFeeds(p + line_pos_, p + at));
            line_pos_ = at;
        }
        for (; line_pos_ < at; ++line_pos_) {
            const char c = p[line_pos_];
            if (c > '\r') continue;
            if (c == '\n' ||
                (c == '\r' && (line_pos_ + 1 >= in_.size() || p[line_pos_ + 1] != '\n')))
                ++line_;
        }
        return line_;
    }

    bool AtEnd() const { return pos_ >= in_.size(); }
    bool StartsWith(std::string_view s) const { return in_.substr(pos_, s.size()) == s; }
    bool SkipSpace() {
        const size_t start = pos_;
        while (!AtEnd() && IsSpace(in_[pos_])) ++pos_;
        return pos_ > start;
    }

    bool Whole() {
        if (in_.size() > limits_.max_bytes)
            return Fail(kNoLine, "Die Datei ist größer als " + Megabytes(limits_.max_bytes) +
                                     " und wird nicht gelesen.");
        if (in_.empty()) return Fail(kNoLine, "Die Datei ist leer.");
        if (!Encoding() || !Characters()) return false;
        if (StartsWith("<?xml") && pos_ + 5 < in_.size() && IsSpace(in_[pos_ + 5])) {
            if (!XmlDeclaration()) return false;
        }
        if (!Misc(/*prolog=*/true)) return false;
        if (AtEnd()) return Fail(pos_, "Die Datei enthält kein XML-Element.");
        return Content();
    }

    bool Encoding() {
        const auto byte = [&](size_t i) {
            return i < in_.size() ? static_cast<unsigned char>(in_[i]) : 0x100u;
        };
        if ((byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) ||
            (byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0))
            return Fail(kNoLine, "Die Datei ist UTF-32-kodiert; gelesen wird nur UTF-8.");
        if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) ||
            (byte(0) == 0 && byte(1) == '<') || (byte(0) == '<' && byte(1) == 0))
            return Fail(kNoLine, "Die Datei ist UTF-16-kodiert; gelesen wird nur UTF-8.");
        if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) pos_ = 3;
        return true;
    }

    // Valid UTF-8 made of characters XML allows, checked once over the whole input so the rest
    // may decode without checking.
    bool Characters() {
        const auto* p = reinterpret_cast<const unsigned char*>(in_.data());
        const size_t n = in_.size();
        for (size_t i = pos_; i < n;) {
            // Eight printable ASCII bytes at a time: no high bit, none below 0x20.
            if (i + 8 <= n) {
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                constexpr uint64_t kHigh = 0x8080808080808080u, kSpace = 0x2020202020202020u;
                const uint64_t flagged = (word | ((word - kSpace) & ~word)) & kHigh;
                if (flagged == 0) {
                    i += 8;
                    continue;
                }
                // The lowest flag is the first byte to look at (a borrow flags only bytes
                // above it), so the printable ones before it (an indented line's text before
                // its line feed) are passed at once; in memory order where the lowest byte
                // comes first.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                i += static_cast<size_t>(__builtin_ctzll(flagged)) / 8;
#endif
            }
            const unsigned char c = p[i];
            if (c == '\r') has_cr_ = true;
            if (c >= 0x20 && c < 0x80) {
                ++i;
                continue;
            }
            if (c < 0x80) {
                if (c == '\t' || c == '\n' || c == '\r') {
                    ++i;
                    continue;
                }
                return Fail(i,
                            "Das Steuerzeichen " + CodePointName(c) + " ist in XML nicht erlaubt.");
            }
            size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            bool valid = c >= 0xC2 && c <= 0xF4 && i + length <= n;
            for (size_t k = 1; valid && k < length; ++k) valid = (p[i + k] & 0xC0) == 0x80;
            if (valid && c == 0xE0) valid = p[i + 1] >= 0xA0;  // overlong
            if (valid && c == 0xED) valid = p[i + 1] < 0xA0;   // surrogate
            if (valid && c == 0xF0) valid = p[i + 1] >= 0x90;  // overlong
            if (valid && c == 0xF4) valid = p[i + 1] < 0x90;   // beyond U+10FFFF
            if (!valid) {
                static const char digits[] = "0123456789ABCDEF";
                return Fail(i, std::string("Die Datei ist kein gültiges UTF-8 (Byte 0x") +
                                   digits[c >> 4] + digits[c & 0xF] + "); gelesen wird nur UTF-8.");
            }
            size_t decoded = 0;
            const char32_t code = DecodeAt(in_, i, decoded);
            if (!IsXmlChar(code))
                return Fail(i, "Das Zeichen " + CodePointName(code) + " ist in XML nicht erlaubt.");
            i += length;
        }
        return true;
    }

    // <?xml version="1.x" encoding="UTF-8" standalone="yes"?>, in this order.
    bool XmlDeclaration() {
        const size_t start = pos_;
        pos_ += 5;
        std::string_view value;
        if (!SkipSpace() || !Pseudo("version", value))
            return Fail(start, "Die XML-Deklaration nennt keine Version.");
        if (value.size() < 3 || value.substr(0, 2) != "1." ||
            value.find_first_not_of("0123456789", 2) != std::string_view::npos)
            return Fail(start, "Die XML-Version " + Quoted(value) + " wird nicht gelesen.");
        bool space = SkipSpace();
        if (space && StartsWith("encoding")) {
            if (!Pseudo("encoding", value)) return false;
            std::string name(value);
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (name != "UTF-8")
                return Fail(start, "Die XML-Deklaration nennt die Kodierung " + Quoted(value) +
                                       "; gelesen wird nur UTF-8.");
            space = SkipSpace();
        }
        if (space && StartsWith("standalone")) {
            if (!Pseudo("standalone", value)) return false;
            if (value != "yes" && value != "no")
                return Fail(start, "„standalone“ in der XML-Deklaration ist " + Quoted(value) +
                                       ", erlaubt sind „yes“ und „no“.");
            SkipSpace();
        }
        if (!StartsWith("?>")) return Fail(start, "Die XML-Deklaration ist fehlerhaft.");
        pos_ += 2;
        return true;
    }

    bool Pseudo(std::string_view name, std::string_view& value) {
        const size_t start = pos_;
        if (!StartsWith(name)) return false;
        pos_ += name.size();
        SkipSpace();
        if (AtEnd() || in_[pos_] != '=') return Fail(start, "Die XML-Deklaration ist fehlerhaft.");
        ++pos_;
        SkipSpace();
        if (AtEnd() || (in_[pos_] != '"' && in_[pos_] != '\''))
            return Fail(start, "Die XML-Deklaration ist fehlerhaft.");
        const char quote = in_[pos_++];
        const size_t end = in_.find(quote, pos_);
        if (end == std::string_view::npos)
            return Fail(start, "Die XML-Deklaration ist fehlerhaft.");
        value = in_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

    // Whitespace, comments and processing instructions before or after the root element.
    bool Misc(bool prolog) {
        for (;;) {
            SkipSpace();
            if (AtEnd()) return true;
            if (StartsWith("<!--")) {
                if (!Comment()) return false;
            } else if (StartsWith("<?")) {
                if (!ProcessingInstruction()) return false;
            } else if (StartsWith("<!DOCTYPE") || StartsWith("<!doctype")) {
                return Fail(pos_,
                            "Eine DOCTYPE-Deklaration ist nicht erlaubt: DTDs und Entitäten "
                            "werden aus Sicherheitsgründen nicht gelesen.");
            } else if (in_[pos_] == '<' && prolog) {
                return true;
            } else if (in_[pos_] == '<' && pos_ + 1 < in_.size() && in_[pos_ + 1] != '!' &&
                       in_[pos_ + 1] != '/') {
                return Fail(pos_,
                            "Nach dem Wurzelelement steht ein weiteres Element; erlaubt "
                            "ist genau ein Wurzelelement.");
            } else if (in_[pos_] == '<') {
                return Fail(pos_, "Nach dem Wurzelelement steht unerwartetes Markup.");
            } else {
                return Fail(pos_, prolog ? "Vor dem Wurzelelement steht Text."
                                         : "Nach dem Wurzelelement steht noch Text.");
            }
        }
    }

    bool Epilog() { return Misc(/*prolog=*/false); }

    bool Comment() {
        const size_t start = pos_;
        pos_ += 4;
        const size_t dashes = in_.find("--", pos_);
        if (dashes == std::string_view::npos)
            return Fail(start, "Ein Kommentar wird nicht geschlossen.");
        if (dashes + 2 >= in_.size() || in_[dashes + 2] != '>')
            return Fail(dashes, "Ein Kommentar enthält „--“.");
        pos_ = dashes + 3;
        return true;
    }

    bool ProcessingInstruction() {
        const size_t start = pos_;
        pos_ += 2;
        std::string_view target;
        if (!Name(target)) return Fail(start, "Eine Verarbeitungsanweisung hat keinen Namen.");
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l')
            return Fail(start, "Eine XML-Deklaration steht nur am Anfang der Datei.");
        if (target.find(':') != std::string_view::npos)
            return Fail(start, "Der Name der Verarbeitungsanweisung " + Quoted(target) +
                                   " enthält einen Doppelpunkt.");
        if (!StartsWith("?>") && !SkipSpace())
            return Fail(start, "Die Verarbeitungsanweisung " + Quoted(target) + " ist fehlerhaft.");
        const size_t end = in_.find("?>", pos_);
        if (end == std::string_view::npos)
            return Fail(
                start, "Die Verarbeitungsanweisung " + Quoted(target) + " wird nicht geschlossen.");
        pos_ = end + 2;
        return true;
    }

    // Whether a name would go on at `at`.
    bool NameContinues(size_t at) const {
        if (at >= in_.size()) return false;
        const auto c = static_cast<unsigned char>(in_[at]);
        if (c < 0x80) return kAsciiName[c];
        size_t length = 1;
        return IsNameChar(DecodeAt(in_, at, length));
    }

    // A Name by XML 1.0; the namespace rules on colons are checked where the name is resolved.
    bool Name(std::string_view& name) {
        const size_t start = pos_;
        const auto* p = reinterpret_cast<const unsigned char*>(in_.data());
        const size_t size = in_.size();
        while (pos_ < size) {
            // ASCII name characters, the common case, in a tight loop on a local index (the
            // byte pointer could alias the member).
            size_t at = pos_;
            if (at == start && at < size && p[at] >= '-' && p[at] <= '9') break;
            while (at < size && kAsciiName[p[at]]) ++at;
            pos_ = at;
            if (pos_ >= size || p[pos_] < 0x80) break;
            size_t length = 1;
            const char32_t code = DecodeAt(in_, pos_, length);
            if (!(pos_ == start ? IsNameStartChar(code) : IsNameChar(code))) break;
            pos_ += length;
        }
        name = in_.substr(start, pos_ - start);
        if (name.size() > limits_.max_name)
            return Fail(start,
                        "Ein Name ist länger als " + std::to_string(limits_.max_name) + " Bytes.");
        return !name.empty();
    }

    // A reference after '&': one of the five predefined entities or a character reference.
    bool Reference(std::string& out) {
        const size_t start = pos_++;
        const size_t semicolon = in_.find(';', pos_);
        const size_t shown_end = std::min({semicolon, in_.size(), pos_ + 32});
        const std::string_view shown = in_.substr(start, shown_end + 1 - start);
        if (semicolon == std::string_view::npos || semicolon - pos_ > 40) {
            return Fail(start,
                        "Ein „&“ steht ohne Entität oder Zeichenreferenz; als Zeichen ist "
                        "es als „&amp;“ zu schreiben.");
        }
        const std::string_view body = in_.substr(pos_, semicolon - pos_);
        pos_ = semicolon + 1;
        if (body.size() > 1 && body[0] == '#') {
            const bool hex = body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            char32_t code = 0;
            bool valid = !digits.empty();
            for (char c : digits) {
                const int d = c >= '0' && c <= '9'          ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
                valid = valid && d >= 0;
                if (!valid) break;
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(d);
                if (code > 0x10FFFF) valid = false;
            }
            if (!valid || !IsXmlChar(code))
                return Fail(start, "Die Zeichenreferenz " + Quoted(shown) +
                                       " nennt kein in XML erlaubtes Zeichen.");
            AppendUtf8(out, code);
            return true;
        }
        if (body == "lt")
            out += '<';
        else if (body == "gt")
            out += '>';
        else if (body == "amp")
            out += '&';
        else if (body == "apos")
            out += '\'';
        else if (body == "quot")
            out += '"';
        else
            return Fail(start, "Die Entität " + Quoted(shown) +
                                   " ist unbekannt; gelesen werden nur &lt; &gt; &amp; &apos; "
                                   "&quot; und Zeichenreferenzen.");
        return true;
    }

    bool TextTooLong(size_t at, const Open& open) {
        if (TextSize(open) <= limits_.max_text) return false;
        return TextTooLongFailed(at, open);
    }
    bool TextTooLongFailed(size_t at, const Open& open) {
        return !Fail(at, "Der Text im Element <" + QName(*open.element) + "> ist länger als " +
                             Megabytes(limits_.max_text) + ".");
    }

    static std::string QName(const Element& element) {
        if (element.prefix.empty()) return std::string(element.local);
        return element.prefix + ":" + element.local;
    }

    // The root element and everything inside it, without recursion.
    bool Content() {
        if (in_[pos_] != '<' || !StartTag()) {
            return Fail(pos_, "Die Datei enthält kein XML-Element.");
        }
        while (!open_.empty()) {
            Open& current = open_.back();
            // Character data up to the next markup, line ends normalised to '\n'.
            const size_t text_start = pos_;
            size_t span = pos_;
            const size_t size = in_.size();
            for (;;) {
                while (pos_ < size && !kTextStop[static_cast<unsigned char>(in_[pos_])]) ++pos_;
                if (pos_ >= size) break;
                const char c = in_[pos_];
                if (c == '<' || c == '&') break;
                if (c == '\r') {
                    AppendText(current, span, pos_ - span);
                    Decoded(current) += '\n';
                    if (pos_ + 1 < size && in_[pos_ + 1] == '\n') ++pos_;
                    span = ++pos_;
                    continue;
                }
                if (pos_ >= 2 && in_[pos_ - 1] == ']' && in_[pos_ - 2] == ']' &&
                    pos_ - 2 >= text_start)
                    return Fail(pos_, "„]]>“ steht im Text außerhalb eines CDATA-Abschnitts.");
                ++pos_;
            }
            AppendText(current, span, pos_ - span);
            if (TextTooLong(text_start, current)) return false;
            if (AtEnd()) {
                return Fail(pos_, "Das Element <" + std::string(current.qname) + "> aus Zeile " +
                                      std::to_string(current.element->line) +
                                      " wird nicht geschlossen.");
            }
            // Markup told apart by the byte after '<'.
            const char next = pos_ + 1 < in_.size() ? in_[pos_ + 1] : '\0';
            if (in_[pos_] == '&') {
                if (!Reference(Decoded(current)) || TextTooLong(text_start, current)) return false;
            } else if (next == '/') {
                if (!EndTag()) return false;
            } else if (next == '?') {
                if (!ProcessingInstruction()) return false;
            } else if (next != '!') {
                if (!StartTag()) return false;
            } else if (StartsWith("<!--")) {
                if (!Comment()) return false;
            } else if (StartsWith("<![CDATA[")) {
                if (!CData(current)) return false;
            } else if (StartsWith("<!DOCTYPE") || StartsWith("<!doctype")) {
                return Fail(pos_,
                            "Eine DOCTYPE-Deklaration ist nicht erlaubt: DTDs und Entitäten "
                            "werden aus Sicherheitsgründen nicht gelesen.");
            } else {
                return Fail(pos_, "Unerwartetes Markup „<!“ im Element <" +
                                      std::string(open_.back().qname) + ">.");
            }
        }
        return true;
    }

    bool CData(Open& current) {
        const size_t start = pos_;
        pos_ += 9;
        const size_t end = in_.find("]]>", pos_);
        if (end == std::string_view::npos)
            return Fail(start, "Ein CDATA-Abschnitt wird nicht geschlossen.");
        if (in_.substr(pos_, end - pos_).find('\r') == std::string_view::npos) {
            AppendText(current, pos_, end - pos_);
        } else {
            std::string& text = Decoded(current);
            for (size_t i = pos_; i < end; ++i) {
                if (in_[i] != '\r') {
                    text += in_[i];
                } else if (i + 1 >= end || in_[i + 1] != '\n') {
                    text += '\n';
                }
            }
        }
        pos_ = end + 3;
        return !TextTooLong(start, current);
    }

    bool EndTag() {
        const size_t start = pos_;
        pos_ += 2;
        std::string_view name;
        // The start tag's name again, as it mostly is: then no need to read it as a name.
        const std::string_view expected = open_.back().qname;
        if (in_.compare(pos_, expected.size(), expected) == 0 &&
            !NameContinues(pos_ + expected.size())) {
            name = in_.substr(pos_, expected.size());
            pos_ += expected.size();
        } else if (!Name(name)) {
            return Fail(start, "Ein End-Tag hat keinen gültigen Namen.");
        }
        SkipSpace();
        if (AtEnd() || in_[pos_] != '>')
            return Fail(start, "Das End-Tag </" + std::string(name) + "> ist fehlerhaft.");
        ++pos_;
        const Open& open = open_.back();
        if (name != open.qname) {
            return Fail(start, "Das End-Tag </" + std::string(name) +
                                   "> passt nicht zum Start-Tag <" + std::string(open.qname) +
                                   "> aus Zeile " + std::to_string(open.element->line) + ".");
        }
        Close();
        return true;
    }

    // The children, gathered while the element was open, join the document's array; their run
    // gets its address once that array has stopped growing (Finish).
    void Close() {
        const Open& open = open_.back();
        Document::Storage& storage = *document_.storage_;
        Element& element = *open.element;
        element.text = open.decoded ? storage.Keep(decoded_[Depth()])
                                    : in_.substr(open.text_at, open.text_size);
        const size_t count = children_.size() - open.first_child;
        if (count > 0) {
            first_child_[element.order] = storage.children.size();
            storage.children.insert(storage.children.end(),
                                    children_.begin() + static_cast<ptrdiff_t>(open.first_child),
                                    children_.end());
            element.children = Span<const Element*>(nullptr, count);
        }
        children_.resize(open.first_child);
        if (!open.element->namespace_declarations.empty()) {
            scope_.resize(scope_.size() - open.element->namespace_declarations.size());
            looked_up_ = false;
        }
        open_.pop_back();
    }

    bool Attribute(std::vector<RawAttribute>& raw) {
        const size_t start = pos_;
        std::string_view name;
        if (!Name(name)) {
            return error_.empty() ? Fail(start,
                                         "Ein Start-Tag ist fehlerhaft: erwartet wird ein "
                                         "Attributname, „>“ oder „/>“.")
                                  : false;
        }
        SkipSpace();
        if (AtEnd() || in_[pos_] != '=')
            return Fail(start, "Dem Attribut " + Quoted(name) + " fehlt „=“ und ein Wert.");
        ++pos_;
        SkipSpace();
        if (AtEnd() || (in_[pos_] != '"' && in_[pos_] != '\''))
            return Fail(start, "Der Wert des Attributs " + Quoted(name) +
                                   " steht nicht in Anführungszeichen.");
        const char quote = in_[pos_++];
        // A view of the input unless a reference or a white-space character is normalised.
        std::string& value = attribute_value_;
        value.clear();
        bool decoded = false;
        const size_t value_start = pos_;
        size_t span = pos_;
        for (;;) {
            if (AtEnd())
                return Fail(start,
                            "Der Wert des Attributs " + Quoted(name) + " wird nicht geschlossen.");
            const char c = in_[pos_];
            if (c == quote) break;
            if (c == '<')
                return Fail(pos_, "Der Wert des Attributs " + Quoted(name) + " enthält „<“.");
            if (c == '&') {
                decoded = true;
                value.append(in_, span, pos_ - span);
                if (!Reference(value)) return false;
                span = pos_;
            } else if (c == '\t' || c == '\n' || c == '\r') {
                // Attribute-value normalisation: each white-space character (CR LF as one) is a
                // space.
                decoded = true;
                value.append(in_, span, pos_ - span);
                value += ' ';
                if (c == '\r' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '\n') ++pos_;
                span = ++pos_;
            } else {
                ++pos_;
            }
            if (value.size() + (pos_ - span) > limits_.max_text)
                return Fail(start, "Der Wert des Attributs " + Quoted(name) + " ist länger als " +
                                       Megabytes(limits_.max_text) + ".");
        }
        std::string_view kept;
        if (decoded) {
            value.append(in_, span, pos_ - span);
            kept = document_.storage_->Keep(value);
        } else {
            kept = in_.substr(value_start, pos_ - value_start);
        }
        ++pos_;
        if (raw.size() >= limits_.max_attributes)
            return Fail(start, "Ein Element hat mehr als " +
                                   std::to_string(limits_.max_attributes) + " Attribute.");
        raw.push_back({name, kept, start});
        return true;
    }

    // Splits a QName at its colon; false when it is no QName (a colon at either end or two).
    static bool SplitQName(std::string_view qname, std::string_view& prefix,
                           std::string_view& local) {
        const size_t colon = qname.find(':');
        if (colon == std::string_view::npos) {
            prefix = {};
            local = qname;
            return true;
        }
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
        if (prefix.empty() || local.empty() || local.find(':') != std::string_view::npos)
            return false;
        // An ASCII first byte, the common case, by the table: a name character but none of
        // '-', '.' and the digits.
        const auto first = static_cast<unsigned char>(local[0]);
        if (first < 0x80) return kAsciiName[first] && !(first >= '-' && first <= '9');
        size_t length = 0;
        return IsNameStartChar(DecodeAt(local, 0, length));
    }

    // Elements mostly share their neighbour's prefix: its namespace is kept until the
    // declarations in scope change.
    std::string_view Lookup(std::string_view prefix) {
        if (looked_up_ && prefix == looked_up_prefix_) return looked_up_uri_;
        if (prefix == "xml") return kXmlNamespace;
        std::string_view uri;
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
            if (it->first == prefix) {
                uri = it->second;
                break;
            }
        }
        looked_up_ = true;
        looked_up_prefix_ = prefix;
        looked_up_uri_ = uri;
        return uri;
    }

    bool Declare(Element& element, std::string_view prefix, const RawAttribute& attribute) {
        const std::string_view uri = attribute.value;
        if (prefix == "xmlns")
            return Fail(attribute.at, "Das Präfix „xmlns“ darf nicht deklariert werden.");
        if (prefix == "xml" && uri != kXmlNamespace)
            return Fail(attribute.at,
                        "Das Präfix „xml“ darf an keinen anderen Namensraum "
                        "gebunden werden.");
        if (prefix != "xml" && (uri == kXmlNamespace || uri == kXmlnsNamespace))
            return Fail(attribute.at, "Der Namensraum " + Quoted(uri) +
                                          " darf an kein anderes Präfix gebunden werden.");
        if (!prefix.empty() && uri.empty())
            return Fail(attribute.at, "Das Präfix " + Quoted(prefix) +
                                          " wird an einen leeren Namensraum gebunden.");
        element.namespace_declarations.emplace_back(std::string(prefix), std::string(uri));
        return true;
    }

    bool StartTag() {
        const size_t start = pos_++;
        std::string_view qname;
        if (!Name(qname)) {
            return error_.empty() ? Fail(start, "Nach „<“ steht kein gültiger Elementname.")
                                  : false;
        }
        std::vector<RawAttribute>& raw = raw_;
        raw.clear();
        bool empty = false;
        for (;;) {
            const bool space = SkipSpace();
            if (AtEnd())
                return Fail(start,
                            "Das Start-Tag <" + std::string(qname) + "> wird nicht geschlossen.");
            if (in_[pos_] == '>') {
                ++pos_;
                break;
            }
            if (StartsWith("/>")) {
                pos_ += 2;
                empty = true;
                break;
            }
            if (!space)
                return Fail(pos_, "Im Start-Tag <" + std::string(qname) +
                                      "> fehlt ein Leerzeichen vor dem Attribut, oder „>“.");
            if (!Attribute(raw)) return false;
        }

        if (raw.size() > 1) {
            std::vector<std::string_view> names;
            for (const RawAttribute& attribute : raw) names.push_back(attribute.qname);
            const size_t twice = FirstDuplicate(names);
            if (twice < raw.size())
                return Fail(raw[twice].at, "Das Attribut " + Quoted(raw[twice].qname) +
                                               " steht zweimal im Element <" + std::string(qname) +
                                               ">.");
        }
        if (document_.storage_->count >= limits_.max_elements)
            return Fail(start, "Die Datei hat mehr als " + std::to_string(limits_.max_elements) +
                                   " Elemente.");
        if (open_.size() >= limits_.max_depth)
            return Fail(start, "Die Elemente sind tiefer als " + std::to_string(limits_.max_depth) +
                                   " Ebenen verschachtelt.");
        Element* parent = open_.empty() ? nullptr : open_.back().element;
        Element& element = document_.storage_->Add();
        element.order = static_cast<uint32_t>(document_.storage_->count - 1);
        element.line = LineAt(start);
        element.parent = parent;
        if (parent != nullptr) {
            element.text_offset = TextSize(open_.back());
            children_.push_back(&element);
        }
        open_.push_back({&element, qname, children_.size()});
        if (decoded_.size() < open_.size()) decoded_.emplace_back();
        first_child_.push_back(0);
        first_attribute_.push_back(0);

        // Declarations first: they hold for the element's own name and attributes.
        for (const RawAttribute& attribute : raw) {
            if (attribute.qname == "xmlns") {
                if (!Declare(element, "", attribute)) return false;
            } else if (attribute.qname.substr(0, 6) == "xmlns:") {
                std::string_view prefix, local;
                if (!SplitQName(attribute.qname, prefix, local))
                    return Fail(attribute.at,
                                "Der Attributname " + Quoted(attribute.qname) + " ist ungültig.");
                if (!Declare(element, local, attribute)) return false;
            }
        }
        for (const auto& declaration : element.namespace_declarations)
            scope_.emplace_back(declaration.first, declaration.second);
        if (!element.namespace_declarations.empty()) looked_up_ = false;

        std::string_view prefix, local;
        if (!SplitQName(qname, prefix, local))
            return Fail(start, "Der Elementname " + Quoted(qname) + " ist ungültig.");
        element.ns = Lookup(prefix);
        if (!prefix.empty() && element.ns.empty())
            return Fail(start, "Das Präfix " + Quoted(prefix) + " im Element <" +
                                   std::string(qname) + "> ist an keinen Namensraum gebunden.");
        element.prefix = prefix;
        element.local = local;

        std::vector<size_t>& resolved_at = resolved_at_;
        resolved_at.clear();
        std::vector<xml::Attribute>& attributes = document_.storage_->attributes;
        const size_t first_attribute = attributes.size();
        for (RawAttribute& attribute : raw) {
            if (attribute.qname == "xmlns" || attribute.qname.substr(0, 6) == "xmlns:") continue;
            std::string_view attribute_prefix, attribute_local;
            if (!SplitQName(attribute.qname, attribute_prefix, attribute_local))
                return Fail(attribute.at,
                            "Der Attributname " + Quoted(attribute.qname) + " ist ungültig.");
            std::string_view uri;
            if (!attribute_prefix.empty()) {
                uri = Lookup(attribute_prefix);
                if (uri.empty())
                    return Fail(attribute.at, "Das Präfix " + Quoted(attribute_prefix) +
                                                  " im Attribut " + Quoted(attribute.qname) +
                                                  " ist an keinen Namensraum gebunden.");
            }
            attributes.push_back({uri, attribute_local, attribute.value});
            resolved_at.push_back(attribute.at);
        }
        const size_t attribute_count = attributes.size() - first_attribute;
        if (attribute_count > 0) {
            first_attribute_[element.order] = first_attribute;
            element.attributes = Span<xml::Attribute>(nullptr, attribute_count);
        }
        std::vector<std::pair<std::string_view, std::string_view>>& keys = keys_;
        keys.clear();
        if (attribute_count > 1) {
            for (size_t i = first_attribute; i < attributes.size(); ++i)
                keys.emplace_back(attributes[i].ns, attributes[i].local);
        }
        const size_t twice = FirstDuplicate(keys);
        if (twice < keys.size()) {
            return Fail(resolved_at[twice],
                        "Das Attribut „" + std::string(keys[twice].second) + "“ im Namensraum " +
                            Quoted(keys[twice].first) +
                            " steht nach Auflösung der Präfixe zweimal im Element <" +
                            std::string(qname) + ">.");
        }
        if (empty) Close();
        return true;
    }

    // The arrays have stopped growing: the runs get their addresses.
    void Finish() {
        Document::Storage& storage = *document_.storage_;
        for (size_t i = 0; i < storage.count; ++i) {
            Element& element = storage.At(i);
            if (!element.children.empty())
                element.children = Span<const Element*>(storage.children.data() + first_child_[i],
                                                        element.children.size());
            if (!element.attributes.empty())
                element.attributes = Span<xml::Attribute>(
                    storage.attributes.data() + first_attribute_[i], element.attributes.size());
        }
    }

    static constexpr size_t kNoLine = static_cast<size_t>(-1);

    std::string_view in_;
    const Limits& limits_;
    size_t pos_ = 0;
    size_t line_pos_ = 0;
    bool has_cr_ = false;  // lines are counted faster without any CR
    uint32_t line_ = 1;
    std::string error_;
    uint32_t error_line_ = 0;
    xml::Document document_;
    std::vector<Open> open_;
    std::vector<const Element*> children_;  // of the open elements, outermost first
    std::vector<RawAttribute> raw_;         // the start tag's attributes, kept for their capacity
    std::vector<size_t> resolved_at_;       // where each resolved attribute stands, likewise
    std::vector<std::pair<std::string_view, std::string_view>> keys_;  // likewise
    std::string attribute_value_;                                      // likewise
    std::vector<std::string> decoded_;  // the open elements' decoded texts, by depth
    // Each element's first child and attribute in the document's arrays, by order.
    std::vector<size_t> first_child_, first_attribute_;
    // The namespace declarations in scope, outermost first: an invoice declares a handful, so a
    // search from the innermost beats hashing every element's prefix.
    std::vector<std::pair<std::string_view, std::string_view>> scope_;
    bool looked_up_ = false;  // the last prefix looked up and its namespace
    std::string_view looked_up_prefix_, looked_up_uri_;
};

namespace {

ParseResult ParseCopied(std::string_view bytes, const Limits& limits, bool copy) {
    try {
        return Parser(bytes, limits, copy).Run();
    } catch (const std::bad_alloc&) {
        ParseResult result;
        result.error = "Für diese Datei reicht der Speicher nicht; sie wird nicht gelesen.";
        return result;
    }
}

}  // namespace

ParseResult Parse(std::string_view bytes, const Limits& limits) {
    return ParseCopied(bytes, limits, true);
}

ParseResult ParseViewing(std::string_view bytes, const Limits& limits) {
    return ParseCopied(bytes, limits, false);
}

}  // namespace vexo::einvoice::xml
