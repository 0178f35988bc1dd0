#include "registration_table.h"

namespace vexo::com::registration_table {

#define VEXO_CLSID "{782D6986-EA50-4897-A488-771035D5C9EE}"
#define VEXO_LIBID "{4371A90C-D765-498C-BC2C-872BC7F068C0}"
#define VEXO_IID "{AEA0D86F-CA26-4842-96AB-17666CCADDA6}"
#define VEXO_LEDGER_IID "{C9396E8B-30EA-4A47-9013-EC98630DCC51}"
#define VEXO_PROGID "Vexo.VexoClass"
// The type library's marshaler serves the dual interface across apartments.
#define OLE_AUTOMATION_MARSHALER "{00020424-0000-0000-C000-000000000046}"
// What RegisterTypeLib writes for a dual interface of the library.
#define INTERFACE_VALUES(iid, name)                                                        \
    {Root::Classes, "Interface\\" iid, nullptr, Kind::Text, name},                         \
        {Root::Classes, "Interface\\" iid "\\ProxyStubClsid", nullptr, Kind::Text,         \
         OLE_AUTOMATION_MARSHALER},                                                        \
        {Root::Classes, "Interface\\" iid "\\ProxyStubClsid32", nullptr, Kind::Text,       \
         OLE_AUTOMATION_MARSHALER},                                                        \
        {Root::Classes, "Interface\\" iid "\\TypeLib", nullptr, Kind::Text, VEXO_LIBID}, { \
        Root::Classes, "Interface\\" iid "\\TypeLib", "Version", Kind::Text, "1.0"         \
    }
#define ADDIN_KEY(host) "Microsoft\\Office\\" host "\\AddIns\\" VEXO_PROGID
#define ADDIN_VALUES(host)                                                        \
    {Root::Software, ADDIN_KEY(host), "FriendlyName", Kind::Text, "Vexo Add-In"}, \
        {Root::Software, ADDIN_KEY(host), "Description", Kind::Text,              \
         "Fortlaufende Rechnungsnummern f\u00fcr Word und Excel"},                \
        {Root::Software, ADDIN_KEY(host), "LoadBehavior", Kind::Number, "3"}, {   \
        Root::Software, ADDIN_KEY(host), "CommandLineSafe", Kind::Number, "0"     \
    }

const char kClassId[] = VEXO_CLSID;
const char kLibraryId[] = VEXO_LIBID;
const char kInterfaceId[] = VEXO_IID;
const char kLedgerInterfaceId[] = VEXO_LEDGER_IID;
const char kProgId[] = VEXO_PROGID;

// What RegisterTypeLib writes for the library and its dual interfaces, then the class, the
// ProgID and the add-in keys of the three hosts.
const Entry kEntries[] = {
    {Root::Classes, "TypeLib\\" VEXO_LIBID "\\1.0", nullptr, Kind::Text, "Vexo Library"},
    {Root::Classes, "TypeLib\\" VEXO_LIBID "\\1.0\\FLAGS", nullptr, Kind::Text, "0"},
    {Root::Classes, "TypeLib\\" VEXO_LIBID "\\1.0\\HELPDIR", nullptr, Kind::Text, "{folder}"},
    {Root::Classes, "TypeLib\\" VEXO_LIBID "\\1.0\\0\\{platform}", nullptr, Kind::Text, "{file}"},
    INTERFACE_VALUES(VEXO_IID, "IVexoClass"),
    INTERFACE_VALUES(VEXO_LEDGER_IID, "IVexoLedger"),
    {Root::Classes, "CLSID\\" VEXO_CLSID, nullptr, Kind::Text, "VexoClass"},
    {Root::Classes, "CLSID\\" VEXO_CLSID "\\InprocServer32", nullptr, Kind::Text, "{file}"},
    {Root::Classes, "CLSID\\" VEXO_CLSID "\\InprocServer32", "ThreadingModel", Kind::Text,
     "Apartment"},
    {Root::Classes, "CLSID\\" VEXO_CLSID "\\ProgID", nullptr, Kind::Text, VEXO_PROGID},
    {Root::Classes, "CLSID\\" VEXO_CLSID "\\TypeLib", nullptr, Kind::Text, VEXO_LIBID},
    {Root::Classes, VEXO_PROGID, nullptr, Kind::Text, "VexoClass"},
    {Root::Classes, VEXO_PROGID "\\CLSID", nullptr, Kind::Text, VEXO_CLSID},
    ADDIN_VALUES("Excel"),
    ADDIN_VALUES("Word"),
    ADDIN_VALUES("InfoPath"),
};

const std::size_t kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

}  // namespace vexo::com::registration_table
