#include "ribbon_xml.h"

#include <iterator>

#include "text.h"

namespace vexo::office {
namespace {

struct GroupSpec {
    const char* id;
    const char* label;
    const char* keytip;  // nullptr: none, and no tips either
    const char* box_id;
    const char* box_style;
};

constexpr GroupSpec kGroups[] = {
    {"adxRibbonGroup956286B942D84877B8F8FEBCA283CDFE", "Speichern", nullptr,
     "adxRibbonBox16151BE9E67D4C18B4074EDED8D8FB7C", "horizontal"},
    {"adxRibbonGroupA9562C67B34747559596C46FE68F385A", "Rechnungsnummer", "R",
     "adxRibbonBox0F674408DB4F4B3A8975229C9AD1F198", "vertical"},
};

std::string Narrow(std::wstring_view ascii) {
    return std::string(ascii.begin(), ascii.end());
}

// Office refuses the whole customization for one empty attribute: values are never empty.
void Attribute(std::string& xml, const char* name, std::string_view value) {
    xml += ' ';
    xml += name;
    xml += "=\"" + XmlEscaped(value) + '"';
}

}  // namespace

bool IsVexoRibbon(std::wstring_view ribbon_id) {
    return ribbon_id == L"Microsoft.Excel.Workbook" || ribbon_id == L"Microsoft.Word.Document";
}

namespace {

// The menu entries' ids: the button's id, this mark and the range's index.
constexpr std::string_view kRangeItemMark = ".Range";

void RibbonButton(std::string& xml, const RibbonButtonSpec& b, bool sized) {
    xml += "<button";
    Attribute(xml, "id", b.id);
    Attribute(xml, "label", b.label);
    if (sized) Attribute(xml, "size", b.large ? "large" : "normal");
    Attribute(xml, "keytip", b.keytip);
    Attribute(xml, "screentip", b.screentip);
    Attribute(xml, "supertip", b.supertip);
    Attribute(xml, "description", b.supertip);
    Attribute(xml, "image", b.image);
    Attribute(xml, "getEnabled", Narrow(kGetEnabled));
    Attribute(xml, "onAction", Narrow(kOnAction));
    xml += "/>";
}

void RangeSplitButton(std::string& xml, const RibbonButtonSpec& b,
                      const std::vector<std::string>& ranges) {
    xml += "<splitButton";
    Attribute(xml, "id", std::string(b.id) + ".Split");
    Attribute(xml, "size", b.large ? "large" : "normal");
    xml += '>';
    RibbonButton(xml, b, false);
    xml += "<menu";
    Attribute(xml, "id", std::string(b.id) + ".Menu");
    xml += '>';
    for (size_t i = 0; i < ranges.size(); ++i) {
        xml += "<button";
        Attribute(xml, "id", RangeItemId(b.id, static_cast<int>(i)));
        Attribute(xml, "label", ranges[i]);
        // Always enabled: a click while the main part is off is turned away by the command.
        Attribute(xml, "onAction", Narrow(kOnAction));
        xml += "/>";
    }
    xml += "</menu></splitButton>";
}

}  // namespace

std::string RangeItemId(std::string_view button_id, int index) {
    return std::string(button_id) + std::string(kRangeItemMark) + std::to_string(index);
}

int RangeOfItemId(std::string_view id, const RibbonButtonSpec** button) {
    size_t mark = id.rfind(kRangeItemMark);
    if (mark == std::string_view::npos) return -1;
    std::string_view digits = id.substr(mark + kRangeItemMark.size());
    if (digits.empty() || digits.size() > 4) return -1;
    int index = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        index = index * 10 + (c - '0');
    }
    const RibbonButtonSpec* found = FindRibbonButton(id.substr(0, mark));
    if (!found || !IsPerRangeRibbonButton(found->group, found->button)) return -1;
    if (button) *button = found;
    return index;
}

std::string RibbonXml(const std::vector<std::string>& ranges) {
    std::string xml = "<customUI xmlns=\"http://schemas.microsoft.com/office/2006/01/customui\"";
    Attribute(xml, "onLoad", Narrow(kOnLoad));
    Attribute(xml, "loadImage", Narrow(kLoadImage));
    xml += "><ribbon><tabs><tab";
    Attribute(xml, "id", "adxRibbonTabA48D29DA270E4F32A05C6C7014E3EBD2");
    Attribute(xml, "label", "Ostrak Vexo");
    xml += '>';
    static_assert(std::size(kGroups) == kRibbonGroupCount,
                  "a group of the command table has no layout");
    for (int g = 0; g < kRibbonGroupCount; ++g) {
        const GroupSpec& group = kGroups[g];
        xml += "<group";
        Attribute(xml, "id", group.id);
        Attribute(xml, "label", group.label);
        if (group.keytip) {
            Attribute(xml, "keytip", group.keytip);
            Attribute(xml, "screentip", "ScreenTip");
            Attribute(xml, "supertip", "SuperTip");
        }
        xml += "><box";
        Attribute(xml, "id", group.box_id);
        Attribute(xml, "boxStyle", group.box_style);
        xml += '>';
        for (int position = 0; position < kRibbonButtonCounts[g]; ++position) {
            const RibbonButtonSpec* button = FindRibbonButton(g, position);
            if (!button) continue;
            if (ranges.size() > 1 && IsPerRangeRibbonButton(g, position))
                RangeSplitButton(xml, *button, ranges);
            else
                RibbonButton(xml, *button, true);
        }
        xml += "</box></group>";
    }
    xml += "</tab></tabs></ribbon></customUI>";
    return xml;
}

const RibbonButtonSpec* FindRibbonButton(std::string_view id) {
    for (const RibbonButtonSpec& b : kRibbonButtons)
        if (id == b.id) return &b;
    return nullptr;
}

const RibbonButtonSpec* FindRibbonImage(std::string_view image) {
    for (const RibbonButtonSpec& b : kRibbonButtons)
        if (image == b.image) return &b;
    return nullptr;
}

const RibbonButtonSpec* FindRibbonButton(int group, int button) {
    for (const RibbonButtonSpec& b : kRibbonButtons)
        if (b.group == group && b.button == button) return &b;
    return nullptr;
}

}  // namespace vexo::office
