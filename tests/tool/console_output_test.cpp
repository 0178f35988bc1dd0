// The vexo command's German text as a Windows console and a redirected output receive it,
// byte for byte, under more than one console code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/process.h"
#include "support/test_platform.h"

namespace vexo {
namespace {

// Fixture for both tests: writes a vexo.ini in code page 1252, makes sure a working console
// exists, and puts the console output code page back after each test.
class ConsoleOutput : public ::testing::Test {
protected:
    testing::TestPlatform platform;
    std::wstring exe = Wide(testing::SiblingProgram("vexo"));
    // Saved in SetUp and restored in TearDown, so a test's SetConsoleOutputCP does not carry over
    // into later tests.
    UINT code_page_before = 0;

    void SetUp() override {
        // vexo.ini is ANSI: "Gebührenrechnung € " in 1252.
        platform.WriteDataFile("vexo.ini",
                               "[Optionen]\r\nTextBefore=\"Geb\xFChrenrechnung \x80 \"\r\n");
        // Wine gives a program started from Unix a console handle that answers nothing.
        if (GetConsoleOutputCP() == 0) {
            // Detach first, because AllocConsole fails while the process is still attached to a
            // console.
            FreeConsole();
            AllocConsole();
        }
        code_page_before = GetConsoleOutputCP();
        // If even the fresh console reports 0, the test stops here instead of checking bytes under
        // an unknown code page.
        ASSERT_NE(code_page_before, 0u) << "no console";
    }
    void TearDown() override { SetConsoleOutputCP(code_page_before); }

    static std::wstring Wide(const std::string& utf8) {
        // One UTF-16 unit per UTF-8 byte is always enough room: "ü" takes two bytes but one
        // wchar_t. Resizing to the returned count drops the rest, and a failed conversion returns
        // 0, which leaves an empty string.
        std::wstring w(utf8.size(), L'\0');
        w.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                     w.data(), static_cast<int>(w.size())));
        return w;
    }

    // "vexo [--utf8] next" with its standard output on `out`; the exit code.
    DWORD RunNext(HANDLE out, bool utf8) {
        // Both paths are quoted so that spaces in them survive the child's command-line parsing.
        std::wstring line = L"\"" + exe + L"\"" + (utf8 ? L" --utf8" : L"") + L" --app-data \"" +
                            Wide(platform.app_data) + L"\" next";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        // Standard output and standard error both go to `out`, so an error message from vexo lands
        // in the bytes the tests compare.
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = out;
        si.hStdError = out;
        PROCESS_INFORMATION pi{};
        // Handle inheritance must be on, and the handle passed in must be created inheritable, or
        // the child cannot write to it. 999 is returned when the process cannot start, and it
        // never equals the expected 0.
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                            &pi))
            return 999;
        // Wait for the child to finish first, because an exit code read earlier would be
        // STILL_ACTIVE.
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return code;
    }
};

TEST_F(ConsoleOutput, RedirectedTextIsInTheConsoleCodePageOrUtf8) {
    struct Case {
        UINT code_page;
        bool utf8;
        std::string bytes;
    };
    // Without --utf8 the bytes follow the console code page: 850 writes ü as 0x81. With --utf8 the
    // same UTF-8 bytes come out under any code page.
    const Case cases[] = {
        {1252, false, "Geb\xFChrenrechnung \x80 0001\r\n"},
        {850, false, "Geb\x81hrenrechnung ? 0001\r\n"},  // 850 has no euro sign
        {850, true, "Geb\xC3\xBChrenrechnung \xE2\x82\xAC 0001\r\n"},
        {1252, true, "Geb\xC3\xBChrenrechnung \xE2\x82\xAC 0001\r\n"},
    };
    testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code_page) + (c.utf8 ? " --utf8" : ""));
        ASSERT_TRUE(SetConsoleOutputCP(c.code_page));
        std::string path = folder.path() + "\\out.txt";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // CREATE_ALWAYS empties the file, so each case reads back only its own run.
        HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunNext(file, c.utf8), 0u);
        CloseHandle(file);
        // Binary mode keeps the "\r\n" exactly as vexo wrote it.
        std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
    }
}

TEST_F(ConsoleOutput, AConsoleReceivesTheTextAsUtf16UnderAnyCodePage) {
    for (UINT code_page : {437u, 1252u}) {
        SCOPED_TRACE(code_page);
        ASSERT_TRUE(SetConsoleOutputCP(code_page));
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // A new screen buffer starts empty with its cursor at {0, 0}, so the text is read from the
        // origin.
        HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                  CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(screen, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunNext(screen, false), 0u);
        const std::wstring expected = L"Geb\u00FChrenrechnung \u20AC 0001";
        // Two extra cells are read to show that nothing but blanks follows the text.
        std::wstring text(expected.size() + 2, L'\0');
        DWORD read = 0;
        ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, text.data(),
                                                static_cast<DWORD>(text.size()), {0, 0}, &read));
        text.resize(read);
        EXPECT_EQ(text, expected + L"  ");  // the rest of the line is blank
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen, &info);
        // Row 1 means the line ending moved the cursor down exactly once instead of being printed
        // as characters.
        EXPECT_EQ(info.dwCursorPosition.Y, 1) << "one line written";
        CloseHandle(screen);
    }
}

}  // namespace
}  // namespace vexo
