#include "addin_module.h"
#include "commands.h"
#include "counter.h"
#include "messages.h"
#include "number_source.h"
#include "platform.h"
#include "settings.h"

namespace vexo {
namespace {

// Word's ActiveDocument.ProtectionType
constexpr int kWdAllowOnlyRevisions = 0;
constexpr int kWdAllowOnlyComments = 1;
constexpr int kWdAllowOnlyFormFields = 2;

constexpr char kVexoField[] = "Vexo";

// "Einfügen..." and "Einfügen", switched off while an insert runs.
constexpr CommandPair kInsertPair = PairOf(CommandOf(&TAddInModule::acCallInsertExecute));

}  // namespace

void TAddInModule::acCallInsertExecute() noexcept {
    Execute(acInsert, &TAddInModule::acInsertExecute);
}

void TAddInModule::acCallInsertExecute(const std::string& range) noexcept {
    Execute(acInsert, &TAddInModule::acInsertExecute, range);
}

void TAddInModule::acInsertExecute() noexcept {
    acInsertExecute(insert_range_);
}

// The run keeps its own copy of the range: whatever changes the host's choice meanwhile (a
// click whose message loop runs inside this one) leaves this insert as it was asked for.
void TAddInModule::acInsertExecute(const std::string& range) noexcept {
    Guarded([&] {
        const std::string from = range;
        insert_range_ = from;
        InsertNumber(from);
    });
}

void TAddInModule::timResetInsertTimer() noexcept {
    Guarded([this] {
        acInsert.enabled_ = true;
        // Stopped before anything can fail, so a failing tick is not repeated every 500 ms.
        ui_.StopTimer();
        SetCommandState(kInsertPair, false);
    });
}

// The guard comes first: acInsert stays disabled until the tick, and the tick is armed before
// anything can fail, so a failed run never leaves Insert dead.
void TAddInModule::InsertNumber(const std::string& range) {
    acInsert.enabled_ = false;
    try {
        ui_.StartTimer(kInsertRearmMs);
    } catch (...) {
        acInsert.enabled_ = true;
        throw;
    }
    SetCommandState(kInsertPair, true);
    switch (host_kind_) {
        case ohaExcel: InsertIntoWorkbook(range); break;
        case ohaWord: InsertIntoDocument(range); break;
        case ohaInfoPath: InsertIntoForm(range); break;
        default: break;
    }
}

// The refusals run before the number is drawn, so no message box waits while the data lock is
// held. The number source (files or team, chosen once) checks, places and records the number;
// it asks for the host's version when it records it (the files: under their lock, after
// placing; the team: before its transaction).
template <typename Place>
std::string TAddInModule::Issue(const std::string& range, const std::string& label, Place&& place) {
    return OpenNumberSource()->IssueFrom(
        range, [&] { return label + host_.Version(); }, place);
}

void TAddInModule::InsertIntoWorkbook(const std::string& range) {
    if (host_.WorkbookCount() == 0) return Refuse(MessageKind::Plain, messages::kNoWorkbook);
    std::string number =
        Issue(range, "Excel ", [this](const std::string& n) { host_.SetActiveCellFormula(n); });
    WriteDocumentProperty(kNumberProperty, number);
}

void TAddInModule::InsertIntoDocument(const std::string& range) {
    if (host_.DocumentCount() == 0) return Refuse(MessageKind::Plain, messages::kNoDocument);
    int protection = host_.ProtectionType();
    std::string number;
    if (protection == kWdAllowOnlyFormFields) {
        if (!HasVexoTextField()) return Refuse(MessageKind::Plain, messages::kNoVexoField);
        number = Issue(range, "Word Formular ",
                       [this](const std::string& n) { host_.SetFormFieldResult(kVexoField, n); });
    } else if (protection == kWdAllowOnlyRevisions || protection == kWdAllowOnlyComments ||
               protection > kWdAllowOnlyFormFields) {
        return Refuse(MessageKind::Plain, messages::kProtectedDocument);
    } else {
        number = Issue(range, "Word ", [this](const std::string& n) { host_.TypeText(n); });
    }
    WriteDocumentProperty(kNumberProperty, number);
}

// A text form field named exactly "Vexo"; Word finds a field by name as the first of that name.
bool TAddInModule::HasVexoTextField() {
    bool found = false;
    int count = host_.FormFieldCount();
    for (int i = 1; i <= count; ++i) {
        if (host_.FormFieldName(i) == kVexoField && host_.FormFieldIsTextInput(kVexoField))
            found = true;
    }
    return found;
}

void TAddInModule::InsertIntoForm(const std::string& range) {
    if (host_.FormCount() == 0) return Refuse(MessageKind::Plain, messages::kNoForm);
    InfoPathSettings settings = LoadInfoPathSettings();
    if (!settings.problem.empty()) return Refuse(MessageKind::Plain, settings.problem);
    host_.SetSelectionNamespaces(settings.name_space);
    Issue(range, "InfoPath ", [&](const std::string& n) { host_.SetNodeText(settings.path, n); });
}

}  // namespace vexo
