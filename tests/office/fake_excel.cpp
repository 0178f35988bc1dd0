// The fake Excel: workbooks, the active cell, the Save As dialog and Excel's events.
#include "fake_office.h"
#include "fake_values.h"

namespace vexo::fake {

void FakeOffice::AddExcelMembers(DispatchObject& app) {
    app.AddEvents(documented::DIID_ExcelAppEvents);
    app.Property(L"Workbooks",
                 [this](const Args&) {
                     auto list = DispatchObject::New();
                     list->Property(L"Count", [this](const Args&) {
                         return Variant::Int(static_cast<long>(documents.size()));
                     });
                     return Of(list);
                 })
        .Property(L"ActiveWorkbook",
                  [this](const Args&) {
                      if (documents.empty() || hidden_workbooks_only) return Nothing();
                      return Of(MakeDocument(documents.size() - 1));
                  })
        .Property(L"ActiveCell",
                  [this](const Args&) {
                      if (documents.empty() || !active().has_active_cell) return Nothing();
                      auto cell = DispatchObject::New();
                      cell->Property(
                          L"FormulaR1C1",
                          [this](const Args&) { return Variant::Text(active().cell); },
                          [this](const Args&, const VARIANT& v) { active().cell = Text(&v); });
                      return Of(cell);
                  })
        .Property(L"Dialogs", [this](const Args&) { return Of(MakeDialogs()); });
}

}  // namespace vexo::fake
