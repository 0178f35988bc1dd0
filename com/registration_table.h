#pragma once

// Every registry value that makes Vexo.dll a COM server and an Office add-in, in one table:
// DllRegisterServer writes it, and the installer's registry fragment is generated from it, so
// regsvr32 and the MSI packages cannot drift apart. Plain C++ without Windows headers, because
// the generator is a program of the build machine.
#include <cstddef>

namespace vexo::com::registration_table {

enum class Root {
    Classes,   // below Software\Classes of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER
    Software,  // below Software of the same root
};

enum class Kind { Text, Number };

// Placeholders, replaced by the writer: in keys "{platform}" (win32 or win64, the DLL's
// bitness), in values "{file}" (the DLL's full path) and "{folder}" (its folder, ending with a
// backslash). Texts are UTF-8; a null name is the key's default value.
struct Entry {
    Root root;
    const char* key;
    const char* name;
    Kind kind;
    const char* value;
};

extern const Entry kEntries[];
extern const std::size_t kEntryCount;

// The GUIDs the table names, as registry text; the type library defines the same ones.
extern const char kClassId[];
extern const char kLibraryId[];
extern const char kInterfaceId[];        // IVexoClass
extern const char kLedgerInterfaceId[];  // IVexoLedger
extern const char kProgId[];

}  // namespace vexo::com::registration_table
