#include "seller_block.h"

#include <cctype>
#include <optional>
#include <vector>

#include "document_terms.h"

namespace vexo::einvoice_document {
namespace {

std::string LowerCase(const std::string& name) {
    std::string key;
    for (unsigned char c : name) key += static_cast<char>(std::tolower(c));
    return key;
}

const char* AliasOf(const std::string& id) {
    for (const Term& t : kTerms)
        if (id == t.id) return t.alias;
    return nullptr;
}

std::vector<std::string> NamesOf(const std::string& id) {
    std::vector<std::string> names{DocumentName(id)};
    if (const char* alias = AliasOf(id)) names.emplace_back(alias);
    return names;
}

bool CellIsEmpty(const SheetCell& cell) {
    return cell.kind == SheetCell::Kind::Empty ||
           (cell.kind == SheetCell::Kind::Text && cell.value.empty());
}

int FillWorkbook(DocumentFields& fields, const std::map<std::string, std::string>& seller) {
    // Workbook names as Excel compares them (letter case aside), a sheet's own ones included.
    std::map<std::string, std::string> names;
    for (const std::string& name : fields.Names()) {
        size_t bang = name.find('!');
        names.emplace(LowerCase(bang == std::string::npos ? name : name.substr(bang + 1)), name);
    }
    int placed = 0;
    for (const char* id : kSellerBlockTerms) {
        auto value = seller.find(id);
        if (value == seller.end() || value->second.empty()) continue;
        std::optional<std::string> name;
        for (const std::string& candidate : NamesOf(id)) {
            auto it = names.find(LowerCase(candidate));
            if (it != names.end() && fields.NamedRangeSize(it->second)) {
                name = it->second;
                break;
            }
        }
        if (!name || !CellIsEmpty(fields.NamedCell(*name, 1, 1))) continue;
        // As text: a telephone number "+49 …" is no formula, a postal code keeps its zero.
        fields.SetNamedCellText(*name, value->second);
        ++placed;
    }
    return placed;
}

int FillDocument(DocumentFields& fields, const std::map<std::string, std::string>& seller) {
    int placed = 0;
    for (const char* id : kSellerBlockTerms) {
        auto value = seller.find(id);
        if (value == seller.end() || value->second.empty()) continue;
        bool any = false;
        for (const std::string& tag : NamesOf(id)) {
            std::vector<std::string> texts = fields.ControlTexts(tag);
            if (texts.empty()) continue;
            bool written = false;
            for (const std::string& text : texts) written = written || !text.empty();
            if (written) continue;
            fields.SetControlText(tag, value->second);
            any = true;
        }
        if (any) ++placed;
    }
    return placed;
}

}  // namespace

int FillSellerBlock(TadxOfficeHostApp kind, DocumentFields& fields,
                    const std::map<std::string, std::string>& seller) {
    if (kind == ohaExcel) return FillWorkbook(fields, seller);
    if (kind == ohaWord) return FillDocument(fields, seller);
    return 0;
}

}  // namespace vexo::einvoice_document
