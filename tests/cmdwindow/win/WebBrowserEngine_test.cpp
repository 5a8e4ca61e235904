#include "cmdwindow/win/WebBrowserEngine_win.h"

#include <gtest/gtest.h>

#include <string>


namespace qx {
namespace {

struct NoEvents : BrowserEngineEvents {
  void OnCreateCompleted(bool) override {}
  void OnNavigationCompleted(bool) override {}
  void OnWebMessage(const String&) override {}
  bool OnAcceleratorKey(BrowserKeyKind, int) override { return false; }
};

// The tests run Wine with its HTML engine switched off: exactly the system on
// which the control must not be made, so that the user is told instead.
TEST(WebBrowserEngine, WithoutTheHtmlEngineNoControlIsMade) {
  wchar_t overrides[512] = {};
  ::GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 512);
  if (std::wstring(overrides).find(L"mshtml=") == std::wstring::npos)
    GTEST_SKIP() << "the system's HTML engine is not switched off here";
  EXPECT_FALSE(HtmlEngineAvailable());
  HWND parent = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  NoEvents events;
  EXPECT_EQ(CreateWebBrowserControl(parent, events), nullptr);
  EXPECT_EQ(CreateWebBrowserControl(nullptr, events), nullptr);
  ::DestroyWindow(parent);
}

}  // namespace
}  // namespace qx
