#include <gtest/gtest.h>

#include <thread>

#include "ui/Com.h"

namespace qx {
namespace {

// Each case runs on a thread of its own, which starts outside COM.
template <class Body>
void OnFreshThread(Body body) {
  std::thread(body).join();
}

// Whether the calling thread is in the multithreaded apartment already: a
// further entry answers S_FALSE (and is balanced here at once).
bool InMultithreadedApartment() {
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(hr)) ::CoUninitialize();
  return hr == S_FALSE;
}

TEST(ComApartment, OtherModelIsLeftAloneAndNotUninitialized) {
  OnFreshThread([] {
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      const ComApartment sta(COINIT_APARTMENTTHREADED);
      EXPECT_EQ(sta.Result(), RPC_E_CHANGED_MODE);
      EXPECT_FALSE(sta.Entered());
    }
    // An uninitialize after RPC_E_CHANGED_MODE would have ended the outer entry.
    EXPECT_TRUE(InMultithreadedApartment());
    ::CoUninitialize();
  });
}

TEST(ComApartment, NestedEntryIsBalancedAndTheOuterOneEndsTheApartment) {
  OnFreshThread([] {
    {
      const ComApartment outer(COINIT_MULTITHREADED);
      ASSERT_EQ(outer.Result(), S_OK);
      {
        const ComApartment inner(COINIT_MULTITHREADED);
        EXPECT_EQ(inner.Result(), S_FALSE);
        EXPECT_TRUE(inner.Entered());
      }
      EXPECT_TRUE(InMultithreadedApartment());
    }
    // Out of COM again: a single-threaded entry is not refused for the old model.
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(hr, S_OK);
    if (SUCCEEDED(hr)) ::CoUninitialize();
  });
}

TEST(ComApartment, OleScopeEntersASingleThreadedApartment) {
  OnFreshThread([] {
    {
      const ComApartment ole(ComApartment::WithOle{});
      ASSERT_TRUE(ole.Entered());
      EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    }
    EXPECT_FALSE(InMultithreadedApartment());
    EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ::CoUninitialize();
  });
}

// A counted stand-in for a COM object.
struct Counted : IUnknown {
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ComPtr, CopiesAddAReferenceMovesAndPutHandItOn) {
  Counted object;
  {
    ComPtr<Counted> a;
    *a.put() = &object;  // takes the first reference
    ComPtr<Counted> b = a;
    EXPECT_EQ(object.refs, 2u);
    ComPtr<Counted> c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(object.refs, 2u);
    c.put();  // an out-parameter releases what was held
    EXPECT_EQ(object.refs, 1u);
    EXPECT_FALSE(c);
  }
  EXPECT_EQ(object.refs, 0u);
}

}  // namespace
}  // namespace qx
