// The registry table names the GUIDs of the type library: the IDL and the table must agree, or
// the packages and regsvr32 would register a class the DLL does not serve.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "registration_table.h"
#include "vexo_tlb.h"
#include "wide_text.h"

namespace {

namespace table = vexo::com::registration_table;

std::string Text(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return vexo::win32::Narrow(text);
}

TEST(RegistrationTable, NamesTheGuidsOfTheTypeLibrary) {
    EXPECT_EQ(Text(CLSID_VexoClass), table::kClassId);
    EXPECT_EQ(Text(LIBID_Vexo), table::kLibraryId);
    EXPECT_EQ(Text(IID_IVexoClass), table::kInterfaceId);
    EXPECT_EQ(Text(IID_IVexoLedger), table::kLedgerInterfaceId);
}

TEST(RegistrationTable, KeysUseOnlyTheGuidsOfTheTypeLibrary) {
    for (size_t i = 0; i < table::kEntryCount; ++i) {
        std::string key = table::kEntries[i].key;
        for (size_t open = key.find('{'); open != std::string::npos;
             open = key.find('{', open + 1)) {
            std::string guid = key.substr(open, 38);
            if (guid.size() != 38 || guid.back() != '}') continue;  // a placeholder
            EXPECT_TRUE(guid == table::kClassId || guid == table::kLibraryId ||
                        guid == table::kInterfaceId || guid == table::kLedgerInterfaceId)
                << key;
        }
    }
}

}  // namespace
