#include "cmdwindow/win/BrowserForm_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdwindow/BrowserFakes.h"
#include "common/WinTest.h"
#include "store/KeywordList.h"
#include "store/Setup.h"

namespace qx {
namespace {

using qxtest::FakeBrowserHostPort;
using qxtest::FakePageLauncher;
using qxtest::FakePrompt;
using qxtest::FakeScheduler;
using qxtest::ScriptedBrowserControl;
using qxtest::ScriptedEngineFactory;
using Calls = std::vector<String>;
using K = BrowserKeyKind;

const String kPage = u"https://win.example/p";

bool Has(const Calls& calls, const String& call) {
  for (const String& c : calls)
    if (c == call) return true;
  return false;
}

// The engines of a stand-alone window, scripted; records what the window tells its owner.
struct ScriptedFormOwner : BrowserFormOwner {
  ScriptedEngineFactory engines;
  HWND madeOn = nullptr;
  Calls notices;
  int closed = 0;
  std::unique_ptr<EmbeddedBrowserControl> CreateEmbedded(HWND window, BrowserEngineEvents& events) override {
    madeOn = window;
    return engines.CreateEmbedded(u"", events);
  }
  std::unique_ptr<BrowserControl> CreateFallback(HWND window, BrowserEngineEvents& events) override {
    madeOn = window;
    return engines.CreateFallback(u"", events);
  }
  void Notify(const String& text) override { notices.push_back(text); }
  void FormClosed(TBrowserForm&) override { ++closed; }
};

// A stand-alone window whose keys act through the program's own browser host.
struct FormFixture : testing::Test {
  TSettings settings;
  TKeywordList keywords;
  FakeBrowserHostPort port;
  ScriptedEngineFactory hostEngines;
  FakeScheduler later;
  FakePageLauncher launcher;
  FakePrompt prompt;
  TBrowserHost host{settings, keywords, port, hostEngines, later, launcher, prompt};
  ScriptedFormOwner owner;
  std::unique_ptr<TBrowserForm> form;
  HWND window = nullptr;

  qx::ExternalKeyPort* keys = nullptr;

  // The keys the host hands to the windows it asks for.
  void SetUp() override {
    ASSERT_TRUE(host.BrowserWin(0, 0, kPage));
    ASSERT_NE(port.formKeys, nullptr);
    keys = port.formKeys;
    port.calls.clear();
  }
  ScriptedBrowserControl& Page() { return *owner.engines.last; }
  // Opens the window on the embedded engine, which then reports it is made.
  void Open(bool fullScreen) {
    form = std::make_unique<TBrowserForm>(owner, *keys);
    ASSERT_TRUE(form->Open(kPage, fullScreen, false));
    window = form->Handle();
    ASSERT_EQ(owner.madeOn, window);
    Page().location = kPage;
    Page().RaiseCreated(true);
    ASSERT_TRUE(form->KeysRegistered());
  }
  bool FullScreen() const {
    return ::IsWindow(window) && ::IsZoomed(window) && !(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION);
  }
  bool NormalWindow() const {
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    return ::IsWindow(window) && ::IsWindowVisible(window) && !::IsZoomed(window) && (style & WS_CAPTION) &&
           (style & WS_THICKFRAME);
  }
};

enum class After { Normal, FullScreen, Closed };

TEST_F(FormFixture, EveryKeyOfTheWindowActsAsItsRowSays) {
  const struct {
    int vk;
    bool shift;
    bool fullScreen;  // the window's state when the key comes
    bool handled;
    Calls portCalls;   // what reached the launcher
    bool toInternal;   // the page opened in the internal browser
    After after;
  } rows[] = {
      {kVkF2, true, false, true, {}, false, After::Closed},
      {kVkF2, false, false, false, {}, false, After::Normal},
      {kVkF6, false, false, true, {u"element", u"showlauncher"}, true, After::Closed},
      {kVkF6, true, false, true, {u"element", u"showlauncher"}, true, After::Normal},
      {kVkF6, false, true, true, {u"element", u"showlauncher"}, true, After::Closed},
      {kVkF8, true, false, true, {u"external=" + kPage}, false, After::Closed},
      {kVkF8, false, false, true, {u"word=" + kPage, u"showlauncher"}, false, After::Normal},
      {kVkEscape, true, true, true, {}, false, After::Closed},
      {kVkEscape, false, true, true, {}, false, After::Normal},
      {kVkEscape, false, false, true, {}, false, After::Closed},
      {kVkF11, false, true, true, {}, false, After::Normal},
      {kVkF11, true, true, true, {}, false, After::Normal},
      {kVkF11, false, false, true, {}, false, After::FullScreen},
      {kVkF11, true, false, true, {}, false, After::FullScreen},
      {kVkF1, false, false, false, {}, false, After::Normal},
  };
  for (const auto& r : rows) {
    const std::string where = "vk " + std::to_string(r.vk) + (r.shift ? " shift" : "") +
                              (r.fullScreen ? " full screen" : "");
    host.RemoveBrowser();
    port.calls.clear();
    owner.closed = 0;
    hostEngines.last = nullptr;
    // A window is reused until a row closes it: every close of a shown window
    // waits for the window manager (seconds under a bare X server).
    if (!form || form->Closed()) Open(r.fullScreen);
    if (FullScreen() != r.fullScreen) form->SetFullScreen(r.fullScreen);
    ASSERT_EQ(FullScreen(), r.fullScreen) << where;
    port.shift = r.shift;
    EXPECT_EQ(Page().RaiseKey(K::KeyDown, r.vk), r.handled) << where;
    qxtest::PumpFor(50);
    EXPECT_EQ(port.calls, r.portCalls) << where;
    if (r.toInternal) {
      ASSERT_NE(hostEngines.last, nullptr) << where;
      EXPECT_EQ(hostEngines.last->navigations, Calls{kPage}) << where;
      EXPECT_EQ(host.State().BrowserInput, kPage) << where;
      EXPECT_FALSE(host.State().BrowserConnect) << where;
      EXPECT_EQ(host.State().BrowserKeyword, nullptr) << where;
      EXPECT_FALSE(Has(hostEngines.last->calls, u"focus")) << where;
    } else {
      EXPECT_EQ(hostEngines.last, nullptr) << where;
    }
    switch (r.after) {
      case After::Closed:
        EXPECT_FALSE(::IsWindow(window)) << where;
        EXPECT_TRUE(form->Closed()) << where;
        EXPECT_EQ(owner.closed, 1) << where;
        break;
      case After::FullScreen: EXPECT_TRUE(FullScreen()) << where; break;
      case After::Normal: EXPECT_TRUE(NormalWindow()) << where; break;
    }
    if (r.after != After::Closed) {
      EXPECT_EQ(owner.closed, 0) << where;
    }
  }
}

TEST_F(FormFixture, FullScreenEscapeTwiceAndOnlyKeyDownsCount) {
  Open(false);
  wchar_t cls[32] = {};
  ::GetClassNameW(window, cls, 32);
  EXPECT_STREQ(cls, kBrowserFormClass);
  wchar_t caption[64] = {};
  ::GetWindowTextW(window, caption, 64);
  EXPECT_EQ(String(reinterpret_cast<const char16_t*>(caption)), kPage);
  // Key-up and system-key events reach the page.
  EXPECT_FALSE(Page().RaiseKey(K::KeyUp, kVkEscape));
  EXPECT_FALSE(Page().RaiseKey(K::SystemKeyDown, kVkF11));
  EXPECT_TRUE(NormalWindow());
  // Full screen, Esc back to a normal window, a second Esc closes it.
  EXPECT_TRUE(Page().RaiseKey(K::KeyDown, kVkF11));
  EXPECT_TRUE(FullScreen());
  EXPECT_TRUE(Page().RaiseKey(K::KeyDown, kVkEscape));
  EXPECT_TRUE(NormalWindow());
  EXPECT_TRUE(Page().RaiseKey(K::KeyDown, kVkEscape));
  EXPECT_TRUE(qxtest::PumpUntil([&] { return form->Closed(); }));
  EXPECT_FALSE(::IsWindow(window));
  // A key that still arrives for the closed window finds no window to act on.
  EXPECT_FALSE(Page().RaiseKey(K::KeyDown, kVkF11));
}

TEST_F(FormFixture, PageIsFocusedAfterItsFirstNavigationOnly) {
  Open(false);
  auto focusCount = [&] {
    int n = 0;
    for (const String& c : Page().calls) n += c == u"focus";
    return n;
  };
  const int opened = focusCount();
  EXPECT_EQ(opened, 1);  // the control takes the focus as the window shows
  Page().RaiseNavigated(true);
  EXPECT_EQ(focusCount(), opened + 1);
  Page().RaiseNavigated(true);
  EXPECT_EQ(focusCount(), opened + 1);
  EXPECT_FALSE(form->focusBrowser);
}

TEST_F(FormFixture, KeysWaitForTheEngineAndAFailedEngineFallsBackOrTellsTheUser) {
  // Before the embedded engine reports its creation no key is taken.
  form = std::make_unique<TBrowserForm>(owner, *keys);
  ASSERT_TRUE(form->Open(kPage, false, false));
  EXPECT_FALSE(form->KeysRegistered());
  EXPECT_FALSE(Page().RaiseKey(K::KeyDown, kVkF11));
  // Its creation fails: the page opens on the fallback, which has no key handler.
  Page().RaiseCreated(false);
  EXPECT_EQ(owner.engines.requests, (std::vector<int>{kEngineEmbedded, kEngineFallback}));
  EXPECT_EQ(Page().navigations, Calls{kPage});
  EXPECT_FALSE(form->KeysRegistered());
  EXPECT_TRUE(::IsWindowVisible(form->Handle()));
  EXPECT_TRUE(owner.notices.empty());

  // Without a fallback the user is told and the window closes.
  owner.engines.fallbackAvailable = false;
  form = std::make_unique<TBrowserForm>(owner, *keys);
  ASSERT_TRUE(form->Open(kPage, false, false));
  Page().RaiseCreated(false);
  EXPECT_EQ(owner.notices, Calls{kBrowserUnavailable});
  EXPECT_TRUE(qxtest::PumpUntil([&] { return form->Closed(); }));

  // While the fallback is in use the window asks only for it; with no engine
  // at all no window is left behind.
  owner.engines.requests.clear();
  form = std::make_unique<TBrowserForm>(owner, *keys);
  EXPECT_FALSE(form->Open(kPage, false, true));
  EXPECT_EQ(owner.engines.requests, std::vector<int>{kEngineFallback});
  EXPECT_FALSE(form->HandleAllocated());
  EXPECT_EQ(::FindWindowW(kBrowserFormClass, nullptr), nullptr);
}

}  // namespace
}  // namespace qx
