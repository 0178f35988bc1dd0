#include <gtest/gtest.h>

#include <stdexcept>

#include "handles.h"

namespace vexo::win32 {
namespace {

// A failure between selecting and drawing must still leave the DC as it was found.
TEST(SelectedObject, RestoresTheFormerObjectOnEveryWayOut) {
    WindowDc screen(nullptr);
    ASSERT_TRUE(screen);
    struct Memory {
        HDC dc = CreateCompatibleDC(nullptr);
        ~Memory() { DeleteDC(dc); }
    } memory;
    ASSERT_NE(memory.dc, nullptr);
    HGDIOBJ original = GetCurrentObject(memory.dc, OBJ_BITMAP);
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), 4, 4));
    ASSERT_TRUE(bitmap);
    for (bool fail : {false, true}) {
        try {
            SelectedObject selected(memory.dc, bitmap.Get());
            EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_BITMAP), bitmap.Get());
            if (fail) throw std::runtime_error("drawing failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_BITMAP), original) << fail;
    }
}

TEST(Owners, CloseWhatTheyHoldWhenReplacedAndAtTheEnd) {
    HWND first = nullptr;
    {
        Window window(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr));
        first = window.Get();
        ASSERT_TRUE(IsWindow(first));
        window.Reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr));
        EXPECT_FALSE(IsWindow(first));
        first = window.Get();
    }
    EXPECT_FALSE(IsWindow(first));

    Library library(LoadLibraryW(L"comctl32.dll"));
    EXPECT_TRUE(library);
    ImageList list(ImageList_Create(1, 1, ILC_COLOR32, 1, 0));
    ASSERT_TRUE(list);
    ImageList moved = std::move(list);
    EXPECT_FALSE(list);
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace vexo::win32
