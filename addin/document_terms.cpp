#include "document_terms.h"

#include <cctype>

#include "einvoice/terms.h"

namespace vexo::einvoice_document {
std::string NameKey(std::string_view text) {
    std::string key;
    for (unsigned char c : text)
        if (std::isalnum(c) || c >= 0x80) key += static_cast<char>(std::tolower(c));
    return key;
}

ValueKind KindOf(std::string_view id) {
    const einvoice::Term* term = einvoice::FindTerm(id);
    if (!term) return ValueKind::Text;
    switch (term->kind) {
        case einvoice::Kind::Date: return ValueKind::Date;
        case einvoice::Kind::Amount:
        case einvoice::Kind::Quantity:
        case einvoice::Kind::Price:
        case einvoice::Kind::Percent: return ValueKind::Decimal;
        default: return ValueKind::Text;
    }
}

Place PlaceOf(std::string_view id) {
    const einvoice::Term* term = einvoice::FindTerm(id);
    if (!term) return Place::Document;
    if (term->use == einvoice::Use::Never) return Place::Number;
    if (einvoice::IsWithin(id, "BG-25")) return Place::Line;
    if (einvoice::IsWithin(id, "BG-1")) return Place::Note;
    if (term->use == einvoice::Use::Computed) return Place::Total;
    return Place::Document;
}

std::string LabelOf(std::string_view id) {
    const einvoice::Term* term = einvoice::FindTerm(id);
    return term ? std::string(term->name) : std::string(id);
}

const Term* LineTermOfHeader(std::string_view header) {
    std::string key = NameKey(header);
    if (key.empty()) return nullptr;
    for (const Term& t : kTerms)
        if (PlaceOf(t.id) == Place::Line &&
            (key == NameKey(t.id) || key == NameKey(t.alias) || key == NameKey(LabelOf(t.id))))
            return &t;
    return nullptr;
}

std::string TermOfName(std::string_view name) {
    if (name.size() > 3 && (name[0] == 'B' || name[0] == 'b') &&
        (name[1] == 'T' || name[1] == 't') && name[2] == '_') {
        std::string id = "BT-" + std::string(name.substr(3));
        if (einvoice::FindTerm(id)) return id;
        return {};
    }
    for (const Term& t : kTerms)
        if (NameKey(name) == NameKey(t.alias)) return t.id;
    return {};
}

}  // namespace vexo::einvoice_document
