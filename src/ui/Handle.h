// One move-only owner for every kind of system handle, with traits per kind.
#pragma once

#include <windows.h>

#include <utility>

namespace qx {

// Owns one system handle and closes it through a traits type, which gives the empty value, the
// validity test and the closing call. Ownership moves by release, which empties the source, and
// ends in reset, which closes what is held. A value the traits call invalid may be stored but is
// never passed to Close.
template <typename Traits>
class UniqueHandle {
 public:
  using T = typename Traits::Type;
  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    // The source gives up its handle before the old one here is closed, so two owners never hold
    // the same one.
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  T get() const { return h_; }
  explicit operator bool() const { return Traits::Valid(h_); }
  // Nothing is closed here: the caller must close the returned handle or hand it to another owner.
  T release() { return std::exchange(h_, Traits::Invalid()); }
  void reset(T h = Traits::Invalid()) {
    // h must not be the handle already held: that would be closed and then kept.
    if (Traits::Valid(h_)) Traits::Close(h_);
    h_ = h;
  }

 private:
  T h_ = Traits::Invalid();
};

struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  // Some kernel calls report failure as null and CreateFileW as INVALID_HANDLE_VALUE; both count
  // as empty.
  static bool Valid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h != nullptr; }
  static void Close(Type h) { ::RegCloseKey(h); }
};
struct IconTraits {
  using Type = HICON;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h != nullptr; }
  static void Close(Type h) { ::DestroyIcon(h); }
};
struct GdiTraits {
  using Type = HGDIOBJ;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h != nullptr; }
  // The object must no longer be selected into a device context when its owner goes.
  static void Close(Type h) { ::DeleteObject(h); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static bool Valid(Type h) { return h != nullptr; }
  static void Close(Type h) { ::FreeLibrary(h); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueGdiObject = UniqueHandle<GdiTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;

}  // namespace qx
