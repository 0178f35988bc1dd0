#pragma once

// A small XML writer: UTF-8, two-space indentation, escaped text, the same bytes for the same
// calls.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexo::einvoice {

class XmlWriter {
public:
    using Attributes = std::vector<std::pair<std::string_view, std::string>>;

    XmlWriter();
    void Open(std::string_view tag, const Attributes& attributes = {});
    void Close();
    // <tag>text</tag>; nothing when text is empty (empty elements are not allowed).
    void Leaf(std::string_view tag, std::string_view text, const Attributes& attributes = {});
    std::string Finish();

    // Where the output stands, to take back an element that turned out empty.
    struct Mark {
        size_t size, depth;
    };
    void Reserve(size_t bytes) { out_.reserve(bytes); }
    Mark Here() const { return {out_.size(), open_.size()}; }
    void Back(const Mark& mark) {
        out_.resize(mark.size);
        open_.resize(mark.depth);
    }

private:
    void Start(std::string_view tag, const Attributes& attributes);
    std::string out_;
    std::vector<std::string_view> open_;
};

}  // namespace vexo::einvoice
