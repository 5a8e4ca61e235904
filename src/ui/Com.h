// COM on Win32: one owner of an interface reference, and one scope that keeps
// the calling thread in a COM apartment.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <utility>

namespace qx {

// Owns one reference to a COM interface: a copy adds a reference, a move hands
// it on, the destructor releases it.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For an out-parameter: a reference held before is released first.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

// Keeps the calling thread in a COM apartment for the life of the scope. A
// thread that is in the same model already stays in it, and its S_FALSE is
// balanced like a first entry; a thread that runs the other model
// (RPC_E_CHANGED_MODE) keeps it, and the scope leaves it alone: uninitializing
// there would take the thread out of an apartment someone else entered.
// An apartment belongs to its thread: a scope begins and ends on one thread.
class ComApartment {
 public:
  // CoInitializeEx with these flags (COINIT_APARTMENTTHREADED or
  // COINIT_MULTITHREADED, perhaps with COINIT_DISABLE_OLE1DDE).
  explicit ComApartment(DWORD coinit) : ole_(false), hr_(::CoInitializeEx(nullptr, coinit)) {}
  // OleInitialize: a single-threaded apartment with OLE's drag-and-drop,
  // clipboard and in-place activation.
  struct WithOle {};
  explicit ComApartment(WithOle) : ole_(true), hr_(::OleInitialize(nullptr)) {}
  ~ComApartment() {
    if (!Entered()) return;
    if (ole_)
      ::OleUninitialize();
    else
      ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // Whether the thread is in the apartment asked for (and the scope must leave it).
  bool Entered() const { return SUCCEEDED(hr_); }
  HRESULT Result() const { return hr_; }

 private:
  bool ole_;
  HRESULT hr_;
};

}  // namespace qx
