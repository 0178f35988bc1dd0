#pragma once

// One owner per kind of Windows handle, closed with the owner by the function of its kind.
#include <objbase.h>
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <utility>

namespace vexo::win32 {

// An owned handle; `Kind` names its type, what counts as none, and how it is closed.
template <class Kind>
class UniqueHandle {
public:
    using Type = typename Kind::Type;

    UniqueHandle() = default;
    explicit UniqueHandle(Type h) : h_(h) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.Detach()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        Reset(o.Detach());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Type Get() const { return h_; }
    bool Valid() const { return Kind::Valid(h_); }
    explicit operator bool() const { return Valid(); }
    void Reset(Type h = Kind::None()) {
        if (Valid()) Kind::Close(h_);
        h_ = h;
    }
    Type Detach() { return std::exchange(h_, Kind::None()); }
    // For out parameters: closes what is held.
    Type* Put() {
        Reset();
        return &h_;
    }

private:
    Type h_ = Kind::None();
};

// Kernel objects: files, processes, snapshots. Some functions return null on failure, others
// INVALID_HANDLE_VALUE; neither is closed.
struct KernelHandleKind {
    using Type = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
using Handle = UniqueHandle<KernelHandleKind>;

struct RegistryHandleKind {
    using Type = HKEY;
    static HKEY None() { return nullptr; }
    static bool Valid(HKEY h) { return h != nullptr; }
    static void Close(HKEY h) { RegCloseKey(h); }
};
using RegistryHandle = UniqueHandle<RegistryHandleKind>;

// GDI objects: bitmaps, fonts, brushes.
template <class Object>
struct GdiObjectKind {
    using Type = Object;
    static Object None() { return nullptr; }
    static bool Valid(Object h) { return h != nullptr; }
    static void Close(Object h) { DeleteObject(h); }
};
template <class Object>
using GdiObject = UniqueHandle<GdiObjectKind<Object>>;

struct IconKind {
    using Type = HICON;
    static HICON None() { return nullptr; }
    static bool Valid(HICON h) { return h != nullptr; }
    static void Close(HICON h) { DestroyIcon(h); }
};
using Icon = UniqueHandle<IconKind>;

struct ImageListKind {
    using Type = HIMAGELIST;
    static HIMAGELIST None() { return nullptr; }
    static bool Valid(HIMAGELIST h) { return h != nullptr; }
    static void Close(HIMAGELIST h) { ImageList_Destroy(h); }
};
using ImageList = UniqueHandle<ImageListKind>;

// A module loaded with LoadLibrary.
struct LibraryKind {
    using Type = HMODULE;
    static HMODULE None() { return nullptr; }
    static bool Valid(HMODULE h) { return h != nullptr; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};
using Library = UniqueHandle<LibraryKind>;

// A window this code created and destroys.
struct WindowKind {
    using Type = HWND;
    static HWND None() { return nullptr; }
    static bool Valid(HWND h) { return h != nullptr; }
    static void Close(HWND h) { DestroyWindow(h); }
};
using Window = UniqueHandle<WindowKind>;

// The device context of a window (or of the screen for nullptr), released with the owner.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint to EndPaint.
class PaintDc {
public:
    explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintDc() { EndPaint(window_, &paint_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// An object selected into a device context for the guard's scope; the one selected before is
// selected again on every way out.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Memory that COM or the shell hands out for the caller to free (CoTaskMemFree), such as an
// item id list.
template <class T>
struct TaskMemoryKind {
    using Type = T*;
    static T* None() { return nullptr; }
    static bool Valid(T* p) { return p != nullptr; }
    static void Close(T* p) { CoTaskMemFree(p); }
};
template <class T>
using TaskMemory = UniqueHandle<TaskMemoryKind<T>>;

}  // namespace vexo::win32
