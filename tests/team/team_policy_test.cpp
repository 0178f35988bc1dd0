// Policy values as Group Policy or the package write them: real registry values under Wine,
// read by the team settings, the dialogs' logic and the vexo command.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/test_platform.h"
#include "team_connection.h"
#include "team_store.h"

namespace vexo {
namespace {

constexpr wchar_t kKey[] = L"Software\\Policies\\Ostrak\\Vexo";

class RegistryPolicy : public ::testing::Test {
protected:
    testing::TestPlatform platform;  // no policy map: the registry's values count

    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
                RegDeleteKeyExW(root, kKey, view, 0);
    }
    static void Set(HKEY root, const wchar_t* name, const std::wstring& value,
                    REGSAM view = KEY_WOW64_64KEY) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, kKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
};

TEST_F(RegistryPolicy, MachineOverUserOverVexoIni) {
    platform.WriteDataFile("vexo.ini", "[Team]\r\nConnection=DSN=Ini\r\nRange=IniKreis\r\n");
    EXPECT_FALSE(team::ReadTeamConfig()->by_policy);

    Set(HKEY_CURRENT_USER, L"Connection", L"DSN=Benutzer");
    auto user = team::ReadTeamConfig();
    EXPECT_EQ(user->connection, "DSN=Benutzer");
    EXPECT_EQ(user->range, "IniKreis");
    EXPECT_TRUE(user->by_policy);

    Set(HKEY_LOCAL_MACHINE, L"Connection", L"DSN=Maschine");
    Set(HKEY_LOCAL_MACHINE, L"Range", L"Geb\u00FChren", KEY_WOW64_32KEY);  // a 32-bit package
    auto machine = team::ReadTeamConfig();
    EXPECT_EQ(machine->connection, "DSN=Maschine");
    EXPECT_EQ(machine->range, "Geb\u00FChren");
}

TEST_F(RegistryPolicy, TheCommandAndTheDialogRefuseToChangeIt) {
    const std::string ini = "[Zaehler]\r\nCounter=5\r\n";
    platform.WriteDataFile("vexo.ini", ini);
    Set(HKEY_LOCAL_MACHINE, L"Connection",
        L"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;UID=x");
    std::string exe = testing::SiblingProgram("vexo");
    for (std::vector<std::string> command :
         {std::vector<std::string>{"team", "off", "--force"}, {"team", "connect", "DSN=Anders"}}) {
        command.insert(command.begin(), {exe, "--utf8", "--app-data", platform.app_data});
        auto r = testing::Run(command);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("hat der Administrator per Richtlinie festgelegt"), std::string::npos)
            << r.err;
    }
    EXPECT_TRUE(forms::LoadTeamConnectionEntries().by_policy);
    EXPECT_FALSE(forms::SaveTeamConnectionEntries({"", "Standard"}));
    EXPECT_EQ(platform.ReadDataFile("vexo.ini"), ini);
}

}  // namespace
}  // namespace vexo
