#include "host_events.h"

#include "addin_module.h"
#include "office_interfaces.h"

namespace vexo::office {
namespace {

struct HostEvent {
    TadxOfficeHostApp host;
    DISPID id;
    void (TAddInModule::*handler)() noexcept;
};

// Each host event the module handles, with its handler; other events pass unhandled.
constexpr HostEvent kHostEvents[] = {
    {ohaWord, dispid::kWordDocumentOpen, &TAddInModule::adxWordAppEvents1DocumentOpen},
    {ohaWord, dispid::kWordDocumentBeforeClose,
     &TAddInModule::adxWordAppEvents1DocumentBeforeClose},
    {ohaWord, dispid::kWordNewDocument, &TAddInModule::adxWordAppEvents1NewDocument},
    {ohaWord, dispid::kWordWindowSelectionChange,
     &TAddInModule::adxWordAppEvents1WindowSelectionChange},
    {ohaExcel, dispid::kExcelWorkbookOpen, &TAddInModule::adxExcelAppEvents1WorkbookOpen},
    {ohaExcel, dispid::kExcelWorkbookBeforeClose,
     &TAddInModule::adxExcelAppEvents1WorkbookBeforeClose},
    {ohaExcel, dispid::kExcelNewWorkbook, &TAddInModule::adxExcelAppEvents1NewWorkbook},
    {ohaExcel, dispid::kExcelSheetSelectionChange,
     &TAddInModule::adxExcelAppEvents1SheetSelectionChange},
};

}  // namespace

std::unique_ptr<EventConnection> ConnectHostEvents(IDispatch* application, TadxOfficeHostApp kind,
                                                   TAddInModule& module) {
    EventHandler handler = [kind, &module](DISPID event, DISPPARAMS*) {
        for (const HostEvent& e : kHostEvents)
            if (e.host == kind && e.id == event) (module.*e.handler)();
    };
    // Word's newer event interfaces extend the older ones with the same DISPIDs.
    if (kind == ohaWord)
        return ConnectFirst(
            application,
            {DIID_WordApplicationEvents2, DIID_WordApplicationEvents3, DIID_WordApplicationEvents4},
            handler);
    if (kind == ohaExcel)
        return std::make_unique<EventConnection>(application, DIID_ExcelAppEvents, handler);
    return nullptr;
}

}  // namespace vexo::office
