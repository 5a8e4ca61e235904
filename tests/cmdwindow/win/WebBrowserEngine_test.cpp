#include "cmdwindow/win/WebBrowserEngine_win.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cmdwindow/BrowserFakes.h"
#include "common/TempDir.h"
#include "common/WinTest.h"
#include "store/KeywordList.h"
#include "store/Setup.h"
#include "ui/WinText.h"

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

// --- The control's own code with the HTML engine on ----------------------------------
// Wine takes its library overrides from the environment it starts with, so a
// test cannot switch the HTML engine on for itself: the CTest entry
// "cmdwindow_html_engine" runs this test alone with the engine on (and says
// so through QX_HTML_ENGINE_ON). No engine package is installed for it.

// The fallback engine on a window of the test, its events also seen by the test.
struct LiveEngines : BrowserEngineFactory, BrowserEngineEvents {
  HWND parent = nullptr;
  BrowserEngineEvents* host = nullptr;
  int navigated = 0;
  bool lastOk = false;
  std::unique_ptr<EmbeddedBrowserControl> CreateEmbedded(const String&, BrowserEngineEvents&) override {
    return nullptr;  // this build carries no embedded engine
  }
  std::unique_ptr<BrowserControl> CreateFallback(const String&, BrowserEngineEvents& events) override {
    host = &events;
    return CreateWebBrowserControl(parent, *this);
  }
  void OnCreateCompleted(bool ok) override { host->OnCreateCompleted(ok); }
  void OnNavigationCompleted(bool ok) override {
    ++navigated;
    lastOk = ok;
    host->OnNavigationCompleted(ok);
  }
  void OnWebMessage(const String& json) override { host->OnWebMessage(json); }
  bool OnAcceleratorKey(BrowserKeyKind kind, int vk) override { return host->OnAcceleratorKey(kind, vk); }
};

// Opens a local page in the internal browser as the program does, on the
// fallback's real control: either the control shows the page, or the user
// hears the program's own message and no page is claimed.
TEST(WebBrowserEngineLive, LocalPageOpensOrTheUserIsTold) {
  if (!::GetEnvironmentVariableW(L"QX_HTML_ENGINE_ON", nullptr, 0))
    GTEST_SKIP() << "runs in the entry that switches the HTML engine on";
  // The entry did switch it on for this process.
  ASSERT_NE(::LoadLibraryW(L"mshtml.dll"), nullptr);
  qxtest::TempDir dir;
  const String pageFile = dir.file(u"page.html");
  std::ofstream(std::filesystem::path(W(pageFile)), std::ios::binary)
      << "<html><body><p id=\"x\">local page</p></body></html>";
  String url = u"file:///" + pageFile;
  for (char16_t& c : url)
    if (c == u'\\') c = u'/';

  HWND parent = ::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  TSettings settings;
  TKeywordList keywords;
  qxtest::FakeBrowserHostPort port;
  qxtest::FakeScheduler later;
  qxtest::FakePageLauncher launcher;
  qxtest::FakePrompt prompt;
  LiveEngines engines;
  engines.parent = parent;
  std::string outcome;
  {
    TBrowserHost host(settings, keywords, port, engines, later, launcher, prompt);
    if (host.OpenUrlBrowser(url, u"", u"", false, false, nullptr, u"", false)) {
      EXPECT_TRUE(port.notices.empty());
      EXPECT_TRUE(qxtest::PumpUntil([&] { return engines.navigated > 0; }, 20000));
      EXPECT_TRUE(engines.lastOk);
      const String at = host.GetBrowserURL();
      EXPECT_NE(LowerCase(at).find(u"page.html"), String::npos) << ToUtf8(at);
      outcome = "the control opened " + ToUtf8(at);
    } else {
      EXPECT_EQ(port.notices, std::vector<String>{kBrowserUnavailable});
      EXPECT_FALSE(host.BrowserExist());
      EXPECT_EQ(host.GetBrowserURL(), kNoBrowserSession);
      outcome = "no control; the user was told \"" + ToUtf8(port.notices.empty() ? String() : port.notices[0]) + "\"";
    }
  }
  ::DestroyWindow(parent);
  std::cout << "[ html engine on ] " << outcome << std::endl;
  RecordProperty("outcome", outcome);
}

}  // namespace
}  // namespace qx
