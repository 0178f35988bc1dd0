#pragma once

// One owner per kind of Windows handle, closed with the owner by the function of its kind.
#include <objbase.h>
#include <windows.h>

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
