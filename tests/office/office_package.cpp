#include "office_package.h"

#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <cstring>

#include "dispatch_object.h"
#include "files.h"

namespace vexo::fake {
namespace {

uint32_t Little(const std::string& data, size_t at, int bytes) {
    if (at + bytes > data.size()) throw HostError{"Die Datei ist beschädigt."};
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
    return value;
}

std::string RawInflate(const std::string& data, size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw HostError{"zlib nicht bereit"};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw HostError{"Die Datei ist beschädigt."};
    return out;
}

std::string Utf8(unsigned long code) {
    std::string utf8;
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | code >> 6);
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        utf8 += static_cast<char>(0xE0 | code >> 12);
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | code >> 18);
        utf8 += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    return utf8;
}

std::string Entity(const std::string& name) {
    if (name == "amp") return "&";
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    if (name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
        return Utf8(std::stoul(name.substr(2), nullptr, 16));
    if (name.size() > 1 && name[0] == '#') return Utf8(std::stoul(name.substr(1)));
    throw HostError{"Unbekannte Entität &" + name + ";"};
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t end = text.find(';', i);
        if (end == std::string::npos) throw HostError{"Kein wohlgeformtes XML"};
        out += Entity(text.substr(i + 1, end - i - 1));
        i = end;
    }
    return out;
}

std::string LocalOf(const std::string& name) {
    size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool Space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

class Parser {
public:
    explicit Parser(const std::string& xml) : xml_(xml) {}

    std::unique_ptr<XmlElement> Document() {
        std::unique_ptr<XmlElement> root;
        std::vector<XmlElement*> open;
        while (at_ < xml_.size()) {
            if (xml_[at_] != '<') {
                size_t end = xml_.find('<', at_);
                if (end == std::string::npos) end = xml_.size();
                if (!open.empty()) open.back()->text += Unescape(xml_.substr(at_, end - at_));
                at_ = end;
            } else if (Starts("<?")) {
                Skip("?>");
            } else if (Starts("<!--")) {
                Skip("-->");
            } else if (Starts("<![CDATA[")) {
                size_t end = xml_.find("]]>", at_);
                if (end == std::string::npos || open.empty()) Fail();
                open.back()->text += xml_.substr(at_ + 9, end - at_ - 9);
                at_ = end + 3;
            } else if (Starts("<!")) {
                Skip(">");
            } else if (Starts("</")) {
                size_t end = xml_.find('>', at_);
                if (end == std::string::npos || open.empty()) Fail();
                std::string name = xml_.substr(at_ + 2, end - at_ - 2);
                while (!name.empty() && Space(name.back())) name.pop_back();
                if (name != open.back()->name) Fail();
                open.pop_back();
                at_ = end + 1;
            } else {
                auto element = std::make_unique<XmlElement>();
                bool empty = StartTag(*element);
                XmlElement* added = element.get();
                if (open.empty()) {
                    if (root) Fail();
                    root = std::move(element);
                } else {
                    open.back()->children.push_back(std::move(element));
                }
                if (!empty) open.push_back(added);
            }
        }
        if (!root || !open.empty()) Fail();
        return root;
    }

private:
    bool Starts(const char* prefix) const { return xml_.compare(at_, strlen(prefix), prefix) == 0; }
    void Skip(const char* end) {
        size_t found = xml_.find(end, at_);
        if (found == std::string::npos) Fail();
        at_ = found + strlen(end);
    }
    [[noreturn]] static void Fail() { throw HostError{"Kein wohlgeformtes XML"}; }
    static bool NameChar(char c) { return !Space(c) && c != '>' && c != '/' && c != '='; }
    void Blanks() {
        while (at_ < xml_.size() && Space(xml_[at_])) ++at_;
    }

    // At '<': reads name and attributes; true for an empty element ("/>").
    bool StartTag(XmlElement& element) {
        ++at_;
        while (at_ < xml_.size() && NameChar(xml_[at_])) element.name += xml_[at_++];
        for (;;) {
            Blanks();
            if (at_ >= xml_.size()) Fail();
            if (xml_[at_] == '>') return ++at_, false;
            if (Starts("/>")) return at_ += 2, true;
            std::string name;
            while (at_ < xml_.size() && NameChar(xml_[at_])) name += xml_[at_++];
            Blanks();
            if (at_ + 1 >= xml_.size() || xml_[at_] != '=') Fail();
            ++at_;
            Blanks();
            char quote = at_ < xml_.size() ? xml_[at_] : '\0';
            if (quote != '"' && quote != '\'') Fail();
            size_t end = xml_.find(quote, at_ + 1);
            if (end == std::string::npos) Fail();
            element.attributes[name] = Unescape(xml_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
        }
    }

    const std::string& xml_;
    size_t at_ = 0;
};

}  // namespace

std::map<std::string, std::string> ReadPackage(const std::string& path) {
    std::optional<std::string> file = files::ReadAll(path);
    if (!file) throw HostError{"'" + path + "' wurde nicht gefunden."};
    const std::string& data = *file;
    // The end of the central directory: its signature within the file's last 64 KiB + 22 bytes.
    size_t end = std::string::npos;
    if (data.size() >= 22) {
        const size_t lowest = data.size() > 65557 ? data.size() - 65557 : 0;
        for (size_t i = data.size() - 22 + 1; i-- > lowest;)
            if (Little(data, i, 4) == 0x06054b50) {
                end = i;
                break;
            }
    }
    if (end == std::string::npos) throw HostError{"'" + path + "' ist kein Office-Dokument."};
    uint32_t entries = Little(data, end + 10, 2);
    size_t at = Little(data, end + 16, 4);
    std::map<std::string, std::string> parts;
    for (uint32_t n = 0; n < entries; ++n) {
        if (Little(data, at, 4) != 0x02014b50) throw HostError{"Die Datei ist beschädigt."};
        uint32_t method = Little(data, at + 10, 2);
        uint32_t packed = Little(data, at + 20, 4), size = Little(data, at + 24, 4);
        uint32_t name_length = Little(data, at + 28, 2), extra = Little(data, at + 30, 2),
                 comment = Little(data, at + 32, 2);
        size_t local = Little(data, at + 42, 4);
        std::string name = data.substr(at + 46, name_length);
        at += 46 + name_length + extra + comment;
        size_t start = local + 30 + Little(data, local + 26, 2) + Little(data, local + 28, 2);
        if (start + packed > data.size()) throw HostError{"Die Datei ist beschädigt."};
        std::string stored = data.substr(start, packed);
        if (method == 0)
            parts[name] = stored;
        else if (method == 8)
            parts[name] = RawInflate(stored, size);
        else
            throw HostError{"Unbekannte Kompression in '" + path + "'."};
    }
    return parts;
}

std::string XmlElement::Local() const {
    return LocalOf(name);
}

std::string XmlElement::Attribute(const std::string& local) const {
    for (const auto& [key, value] : attributes)
        if (LocalOf(key) == local) return value;
    return {};
}

const XmlElement* XmlElement::Child(const std::string& local) const {
    for (const auto& child : children)
        if (child->Local() == local) return child.get();
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::Children(const std::string& local) const {
    std::vector<const XmlElement*> found;
    for (const auto& child : children)
        if (child->Local() == local) found.push_back(child.get());
    return found;
}

const XmlElement* XmlElement::Find(const std::string& path) const {
    const XmlElement* at = this;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        at = at->Child(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (!at || slash == std::string::npos) return at;
        start = slash + 1;
    }
}

std::string XmlElement::AllText() const {
    std::string all = text;
    for (const auto& child : children) all += child->AllText();
    return all;
}

std::unique_ptr<XmlElement> ParseXml(const std::string& xml) {
    return Parser(xml).Document();
}

std::map<std::string, std::string> CustomProperties(
    const std::map<std::string, std::string>& parts) {
    std::map<std::string, std::string> properties;
    auto part = parts.find("docProps/custom.xml");
    if (part == parts.end()) return properties;
    std::unique_ptr<XmlElement> xml = ParseXml(part->second);
    for (const XmlElement* property : xml->Children("property"))
        properties[property->Attribute("name")] = property->AllText();
    return properties;
}

}  // namespace vexo::fake
