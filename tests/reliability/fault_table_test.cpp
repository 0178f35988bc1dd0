// Every way the data folder can stop an issue, made to happen for real where the system lets
// us and through the platform seam where it does not: each ends with a German message on
// every surface (the core's error, the add-in's error box, the vexo command's stderr and exit
// status 1, and on Windows the automation object's COM error) and leaves vexo.ini and the log
// exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "addin/fake_office.h"
#include "addin_module.h"
#include "counter.h"
#include "data_check.h"
#include "error.h"
#include "files.h"
#include "issue_log.h"
#include "settings.h"
#include "support/process.h"

#ifdef _WIN32
#include <windows.h>

#include <oleauto.h>

#include "vexo_class.h"
#include "wide_text.h"
#endif

namespace vexo::testing {
namespace {

namespace fs = std::filesystem;

// The file as it stands, without making its folder; nullopt when missing or no file.
std::optional<std::string> Bytes(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::u8path(path), ec)) return std::nullopt;
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool CanCreateFileIn(const std::string& folder) {
    std::string probe = folder + "probe";
    bool created = static_cast<bool>(std::ofstream(fs::u8path(probe)));
    std::error_code ec;
    fs::remove(fs::u8path(probe), ec);
    return created;
}

struct Fault {
    bool real = true;            // false: made through the seam, which the vexo command lacks
    std::shared_ptr<void> held;  // what keeps the fault up (a handle, a lock) while it lasts
    // The surfaces of scripts (the vexo command, the automation object) make a missing
    // folder and go on.
    bool scripts_recover = false;
};
const Fault kThroughTheSeam{false, nullptr, false};

struct FaultCase {
    const char* name;
    std::function<Fault(TestPlatform&)> make;
    const char* message;  // part of the message on every surface
};

void WriteLarge(const std::string& path, size_t size) {
    std::ofstream out(fs::u8path(path), std::ios::binary);
    out << ReliabilitySettings(18);
    std::string comment = "; " + std::string(1022, 'x') + "\r\n";
    for (size_t written = 0; written < size; written += comment.size()) out << comment;
}

const FaultCase kFaults[] = {
    {"DiskFullAtTheSettingsTemp",
     [](TestPlatform& p) {
         p.faults[FileWrite::SettingsTemp] = FileFault::DiskFull;
         return kThroughTheSeam;
     },
     "vexo.ini kann nicht geschrieben werden"},
    {"DiskFullAtTheLogLine",
     [](TestPlatform& p) {
         p.faults[FileWrite::LogLine] = FileFault::DiskFull;
         return kThroughTheSeam;
     },
     "wurde nicht vergeben; der Zähler ist unverändert"},
    {"ReadOnlySettings",
     [](TestPlatform& p) {
         p.SetReadOnly("vexo.ini", true);
         return Fault{};
     },
     "vexo.ini kann nicht geschrieben werden"},
    {"ReadOnlyDataFolder",
     [](TestPlatform& p) {
         fs::permissions(fs::u8path(p.DataFolder()),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         // Root and Windows write into read-only folders; there the seam refuses the write.
         if (CanCreateFileIn(p.DataFolder())) {
             p.faults[FileWrite::SettingsTemp] = FileFault::AccessDenied;
             return kThroughTheSeam;
         }
         return Fault{};
     },
     "vexo.ini kann nicht geschrieben werden"},
    {"MissingDataFolder",
     [](TestPlatform& p) {
         fs::remove_all(fs::u8path(ComposeDataFolder(p.app_data)));
         Fault f;
         f.scripts_recover = true;
         return f;
     },
     "vexo.ini kann nicht geschrieben werden"},
    {"UnreachableDataFolder",
     [](TestPlatform& p) {
         std::string file = p.app_data + "-datei";
         std::ofstream(fs::u8path(file)) << "kein Ordner";
         p.app_data = file + "/Anwendungsdaten";
         return Fault{};
     },
     "kann nicht geschrieben werden"},
    {"LogOpenElsewhereWithoutWriteSharing",
     []([[maybe_unused]] TestPlatform& p) {
#ifdef _WIN32
         // As Excel holds a CSV file it shows.
         HANDLE h = CreateFileW(fs::u8path(LogPath()).wstring().c_str(), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(h, INVALID_HANDLE_VALUE);
         return Fault{true, std::shared_ptr<void>(h, [](void* x) { CloseHandle(x); }), false};
#else
         p.faults[FileWrite::LogOpen] = FileFault::InUse;
         return kThroughTheSeam;
#endif
     },
     "in einem anderen Programm geöffnet"},
    {"LockHeldBeyondTheWait",
     [](TestPlatform&) {
         auto lock = std::make_shared<files::ExclusiveLock>();
         EXPECT_EQ(lock->Acquire(GetDataFolder() + "vexo.lock", 0),
                   files::ExclusiveLock::Result::Acquired);
         return Fault{true, lock, false};
     },
     "gesperrt"},
    {"SettingsAreAFolder",
     [](TestPlatform&) {
         fs::remove(fs::u8path(SettingsPath()));
         fs::create_directory(fs::u8path(SettingsPath()));
         return Fault{};
     },
     "ist ein Ordner"},
    {"SettingsAreBinaryGarbage",
     [](TestPlatform& p) {
         std::mt19937 random(1252);
         std::string garbage(4096, '\0');
         for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
         p.WriteDataFile("vexo.ini", garbage);
         return Fault{};
     },
     "Binärdaten"},
    {"SettingsOf100MB",
     [](TestPlatform&) {
         WriteLarge(SettingsPath(), size_t{100} << 20);
         return Fault{};
     },
     "viel zu groß"},
    {"CounterAtItsLargestValue",
     [](TestPlatform& p) {
         p.WriteDataFile("vexo.ini", ReliabilitySettings(2147483647));
         return Fault{};
     },
     "Höchstwert 2147483647"},
};

#ifdef _WIN32
std::wstring Text(BSTR text) {
    return text ? std::wstring(text, SysStringLen(text)) : L"(none)";
}

// SetCounter of an automation object in this process refused with the core's `message`: as a
// compiled client calls it (E_UNEXPECTED and the error object) and as a script does
// (IDispatch::Invoke: DISP_E_EXCEPTION with the same error in EXCEPINFO); no result either way.
void ExpectAutomationRefuses(const std::string& message) {
    IDispatch* object = nullptr;
    ASSERT_EQ(S_OK, com::TVexoClass::Create(IID_IDispatch, reinterpret_cast<void**>(&object)));
    IVexoClass* vexo = nullptr;
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IVexoClass, reinterpret_cast<void**>(&vexo)));

    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(E_UNEXPECTED, vexo->get_SetCounter(&result));
    EXPECT_EQ(VT_EMPTY, V_VT(&result));
    IErrorInfo* error = nullptr;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &error));
    GUID guid{};
    BSTR source = nullptr, description = nullptr;
    error->GetGUID(&guid);
    error->GetSource(&source);
    error->GetDescription(&description);
    EXPECT_TRUE(IsEqualGUID(IID_IVexoClass, guid));
    EXPECT_EQ(L"Vexo.VexoClass", Text(source));
    EXPECT_EQ(win32::Wide(message), Text(description));
    SysFreeString(source);
    SysFreeString(description);
    error->Release();

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXCEPINFO exception{};
    EXPECT_EQ(DISP_E_EXCEPTION, object->Invoke(202, IID_NULL, LOCALE_USER_DEFAULT,
                                               DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                                               &result, &exception, nullptr));
    EXPECT_EQ(VT_EMPTY, V_VT(&result));
    EXPECT_EQ(E_UNEXPECTED, exception.scode);
    EXPECT_EQ(L"Vexo.VexoClass", Text(exception.bstrSource));
    EXPECT_EQ(win32::Wide(message), Text(exception.bstrDescription));
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    VariantClear(&result);
    vexo->Release();
    object->Release();
}
#endif

class FaultTableTest : public ::testing::TestWithParam<FaultCase> {
protected:
    TestPlatform platform;

    void SetUp() override {
#ifdef _WIN32
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
#endif
        platform.WriteDataFile("vexo.ini", ReliabilitySettings(17));
        DrawNumber("Makro ");  // a log with one line
    }
#ifdef _WIN32
    void TearDown() override {
        CoUninitialize();
    }
#endif

    // vexo.ini and the log as they stand, and what else lies in the data folder.
    struct Snapshot {
        std::optional<std::string> settings, log;
        bool settings_folder = false;
        std::vector<std::string> names;
        bool operator==(const Snapshot& o) const {
            return settings == o.settings && log == o.log && settings_folder == o.settings_folder &&
                   names == o.names;
        }
    };
    Snapshot Take() const {
        Snapshot s{Bytes(SettingsPath()), Bytes(LogPath()), files::IsDirectory(SettingsPath()), {}};
        std::error_code ec;
        for (auto& e : fs::directory_iterator(fs::u8path(GetDataFolder()), ec))
            s.names.push_back(e.path().filename().u8string());
        std::sort(s.names.begin(), s.names.end());
        return s;
    }
};

TEST_P(FaultTableTest, RefusesOnEverySurfaceAndChangesNothing) {
    const FaultCase& c = GetParam();
    Fault fault = c.make(platform);
    const Snapshot before = Take();

    std::string message;
    try {
        DrawNumber("Makro ");
        ADD_FAILURE() << "the core issued a number";
    } catch (const Error& e) {
        message = e.what();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    EXPECT_TRUE(Take() == before) << "the core changed the data folder";

    FakeOfficeHost host;
    RecordingSurface surface;
    RecordingUi ui;
    TAddInModule addin(ohaExcel, host, surface, ui);
    addin.CommandBarButtonClick(1);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].rfind("Vexo Add-In error: the add-in has fired an exception.\r\n", 0),
              0u);
    EXPECT_NE(ui.errors[0].find(c.message), std::string::npos) << ui.errors[0];
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(Take() == before) << "the add-in changed the data folder";

#ifdef _WIN32
    if (!fault.scripts_recover) {
        ExpectAutomationRefuses(message);
        EXPECT_TRUE(Take() == before) << "the automation object changed the data folder";
    }
#endif

    if (!fault.real || fault.scripts_recover) return;
    // --utf8: the message is compared as UTF-8, whatever the console's code page.
    auto r =
        testing::Run({SiblingProgram("vexo"), "--utf8", "--app-data", platform.app_data, "draw"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("vexo: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(Take() == before) << "the vexo command changed the data folder";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(kFaults),
                         [](const auto& fault) { return std::string(fault.param.name); });

// A missing data folder stops the core and the add-in (the add-in makes it at start-up); the
// vexo command makes it, as a script's first draw needs.
TEST(MissingDataFolder, TheVexoCommandMakesIt) {
    TestPlatform platform;
    fs::remove_all(fs::u8path(ComposeDataFolder(platform.app_data)));
    auto r = testing::Run({SiblingProgram("vexo"), "--app-data", platform.app_data, "draw"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "0001\n");
}

// The five bytes that 1252 leaves undefined pass through an issue unchanged, in vexo.ini and
// into the log, on every surface.
TEST(UndefinedAnsiBytes, SurviveIssuesOnEverySurface) {
    TestPlatform platform;
    auto settings = [](int counter) {
        return "[Optionen]\r\nTextBefore=\"R\x81\x8D-\"\r\nPadding=5\r\nNotiz=\x8F\x90\x9D\r\n"
               "[Zaehler]\r\nCounter=" +
               std::to_string(counter) + "\r\n";
    };
    platform.WriteDataFile("vexo.ini", settings(17));
    EXPECT_EQ(DrawNumber("Makro "), "R\u0081\u008D-000017");

    FakeOfficeHost host;
    RecordingSurface surface;
    RecordingUi ui;
    TAddInModule addin(ohaExcel, host, surface, ui);
    addin.CommandBarButtonClick(1);
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(host.cell, "R\u0081\u008D-000018");

    auto r = testing::Run({SiblingProgram("vexo"), "--app-data", platform.app_data, "draw"});
    EXPECT_EQ(r.exit_code, 0) << r.err;

    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), settings(20));
    std::string log = platform.ReadDataFile("vexolog.csv");
    for (const char* n :
         {"\"R\x81\x8D-000017\"; ", "\"R\x81\x8D-000018\"; ", "\"R\x81\x8D-000019\"; "})
        EXPECT_NE(log.find(n), std::string::npos) << n;
}

}  // namespace
}  // namespace vexo::testing
