#pragma once

// A reader for untrusted XML: UTF-8 only, well-formed XML 1.0 with namespaces, no DOCTYPE (so no
// DTD, no entity declaration and nothing external is ever read), the five predefined entities and
// character references only, limits on everything an attacker could grow. Bad input gives a German
// message with its line and no tree; nothing throws. The tree is read-only after parsing.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo::einvoice::xml {

// A name, namespace URI, text or value of the document: a view of the input (the document's copy
// of it, or the caller's bytes for ParseViewing), of a declaration's URI or of a text the document
// decoded, so that parsing allocates nothing per element. Read like a string; it converts to one
// where a copy is wanted.
struct Name : std::string_view {
    constexpr Name() = default;
    constexpr Name(std::string_view view) : std::string_view(view) {}
    operator std::string() const { return std::string(data(), size()); }
};

inline std::string operator+(std::string left, Name right) {
    return left.append(right);
}
inline std::string operator+(Name left, std::string_view right) {
    return std::string(left).append(right);
}
inline std::string operator+(Name left, const char* right) {
    return std::string(left).append(right);
}
inline std::string operator+(const char* left, Name right) {
    return std::string(left).append(right);
}

// A run of one of the document's arrays (an element's children or attributes), read like a
// vector: the document keeps them all in one array, so an element costs no allocation of its own.
template <typename T>
class Span {
public:
    using value_type = T;
    using const_iterator = const T*;
    using const_reverse_iterator = std::reverse_iterator<const T*>;

    constexpr Span() = default;
    constexpr Span(const T* first, size_t size) : first_(first), size_(size) {}

    const T* begin() const { return first_; }
    const T* end() const { return first_ + size_; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_t i) const { return first_[i]; }
    const T& front() const { return first_[0]; }
    const T& back() const { return first_[size_ - 1]; }

private:
    const T* first_ = nullptr;
    size_t size_ = 0;
};

// Texts and attribute values view the input where they stand in it unchanged; a reference,
// CDATA or a line end to normalise makes the document keep a decoded copy.
struct Attribute {
    Name ns, local;  // ns: namespace URI, "" for none
    Name value;      // normalised, references resolved
};

struct Element {
    Name ns, local, prefix;      // namespace URI, local name, prefix as written
    Span<Attribute> attributes;  // without namespace declarations
    Name text;  // character data directly inside, concatenated, references and CDATA resolved
    Span<const Element*> children;  // child elements in document order
    const Element* parent = nullptr;
    uint32_t line = 0;   // line of the start tag (1-based)
    uint32_t order = 0;  // document order, root 0
    // Where this element stands in its parent's text, so the string-value keeps the order of mixed
    // content.
    size_t text_offset = 0;
    // The declarations written on this element: prefix ("" for the default namespace) and URI.
    std::vector<std::pair<std::string, std::string>> namespace_declarations;

    const Element* Child(std::string_view ns, std::string_view local) const;  // first, or nullptr
    const Attribute* Attr(std::string_view local, std::string_view ns = {}) const;
    std::string StringValue() const;  // XPath string-value: all descendant text
    // The namespace a prefix means here, for a QName in content; "" when unbound.
    std::string_view NamespaceOf(std::string_view prefix) const;
};

// Generous for an invoice with embedded attachments of some MB; a single text of 50 MB is not.
struct Limits {
    size_t max_bytes = 64u << 20;
    size_t max_depth = 256;
    size_t max_elements = 1000000;
    size_t max_attributes = 256;  // per element, namespace declarations included
    size_t max_text = 32u << 20;  // one element's text or one attribute value, in bytes
    size_t max_name = 1024;       // a qualified name, in bytes
};

class Document {  // owns every element (stable addresses)
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const Element* Root() const;
    size_t ElementCount() const;

private:
    friend class Parser;
    struct Storage;
    std::unique_ptr<Storage> storage_;
};

struct ParseResult {
    std::optional<Document> document;
    std::string
        error;  // German, for the user: what is wrong and where ("Zeile 12: …"); empty when fine
    uint32_t line = 0;
};

ParseResult Parse(std::string_view bytes, const Limits& limits = {});
// The same without a copy of the input: the document views `bytes`, which must outlive it.
ParseResult ParseViewing(std::string_view bytes, const Limits& limits = {});

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

}  // namespace vexo::einvoice::xml
