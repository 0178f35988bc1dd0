#pragma once

// What the fake hosts and their tests read of files on their own, apart from Vexo's readers: the
// parts of an Office Open XML package (a ZIP archive) and a small XML tree of elements,
// attributes and text. Enough for the templates Vexo ships and the official e-invoices; no
// namespaces beyond prefixes, no DTDs.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexo::fake {

// Every part of the ZIP archive at `path` (stored or deflated), by name; throws HostError when
// the file is missing or no archive.
std::map<std::string, std::string> ReadPackage(const std::string& path);

struct XmlElement {
    std::string name;  // as written, with its prefix ("w:tbl")
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<XmlElement>> children;
    std::string text;  // the character data directly inside, entities resolved

    std::string Local() const;  // the name without its prefix ("tbl")
    // An attribute by its name without prefix; empty when missing.
    std::string Attribute(const std::string& local) const;
    // The first child with this local name; nullptr when none.
    const XmlElement* Child(const std::string& local) const;
    // The children with this local name, in order.
    std::vector<const XmlElement*> Children(const std::string& local) const;
    // Down a path of local names separated by '/'; nullptr when a step is missing.
    const XmlElement* Find(const std::string& path) const;
    // The text of this element and everything inside it, in document order.
    std::string AllText() const;
};

// The document element of `xml`; throws HostError for text that is no well-formed XML.
std::unique_ptr<XmlElement> ParseXml(const std::string& xml);

// docProps/custom.xml of a package's parts: each custom property's name and text.
std::map<std::string, std::string> CustomProperties(
    const std::map<std::string, std::string>& parts);

}  // namespace vexo::fake
