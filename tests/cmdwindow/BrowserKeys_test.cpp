/*
 * Drives two browser key handlers with fake ports and compares the calls they make, recorded as
 * short strings in call order. A table row gets fresh fakes, sets Shift and the other state on
 * them, sends one key and checks the result and the recordings. For the internal browser, a fake
 * scheduler separates what happens during Invoke from what runs afterwards. The standalone handler
 * gets no scheduler; its calls are separated by receiver, port or form. The last test keeps one
 * handler and form over several keys, so its steps depend on their order.
 */
#include "cmdwindow/BrowserKeys.h"

#include <gtest/gtest.h>

#include "cmdwindow/BrowserFakes.h"
#include "store/Setup.h"

namespace qx {
namespace {

using qxtest::FakeScheduler;
using Calls = std::vector<String>;
using K = BrowserKeyKind;

struct FakeKeyPort : BrowserKeyPort {
  // Invoke receives only the event kind and the key code, so the handler has to ask the port for
  // Shift; a test sets it before the key is sent.
  bool shift = false;
  Calls calls;
  bool ShiftDown() override { return shift; }
  void ToggleBrowserStartPage() override { calls.push_back(u"startpage"); }
  void OpenHelp() override { calls.push_back(u"help"); }
  void FocusInput() override { calls.push_back(u"focusinput"); }
  void RemoveBrowser() override { calls.push_back(u"remove"); }
  void ToggleBrowser() override { calls.push_back(u"toggle"); }
  void OpenExpandedEditor() override { calls.push_back(u"editor"); }
  String BrowserUrl() override { return u"https://page.example/x"; }
  void LaunchUrl(const String& u) override { calls.push_back(u"launch=" + u); }
  void SetNewWord(const String& t) override { calls.push_back(u"word=" + t); }
  // Puts all three arguments into one string: "win 1,0," stands for mode 1, param 0 and an empty
  // URL.
  bool BrowserWin(int mode, int param, const String& u) override {
    calls.push_back(u"win " + IntToStr(mode) + u"," + IntToStr(param) + u"," + u);
    return true;
  }
  void CenterLauncher() override { calls.push_back(u"center"); }
};

TEST(InternalBrowserKeys, TableOfKeysShiftAndKinds) {
  const struct {
    K kind;
    int vk;
    bool shift;
    bool startf1;
    bool expandf4;
    // In this table a false result goes with two empty call lists: a key that is not handled must
    // neither act now nor schedule anything.
    bool handled;
    // Calls that must be recorded by the time Invoke returns. The list after it holds those that
    // may appear only once the scheduler runs, so a removal done too early fails here.
    Calls now;
    Calls deferred;
  } cases[] = {
      {K::KeyDown, kVkF1, false, false, true, true, {u"help"}, {}},
      {K::KeyDown, kVkF1, true, true, true, true, {u"startpage"}, {}},
      {K::KeyDown, kVkF2, true, false, true, true, {}, {u"focusinput", u"remove"}},
      {K::KeyDown, kVkF2, false, false, true, true, {u"toggle"}, {}},
      {K::KeyDown, kVkF4, false, false, true, true, {u"editor"}, {}},
      {K::KeyDown, kVkF4, false, false, false, false, {}, {}},
      {K::KeyDown, kVkF8, true, false, true, true, {u"launch=https://page.example/x"}, {}},
      {K::KeyDown, kVkF8, false, false, true, true, {u"word=https://page.example/x"}, {}},
      {K::KeyDown, kVkF9, true, false, true, true, {}, {u"win 0,0,"}},
      {K::KeyDown, kVkF9, false, false, true, false, {}, {}},
      // Shift+F10 removes the browser too, so it waits like the other removals.
      {K::SystemKeyDown, kVkF10, true, false, true, true, {}, {u"win 1,0,"}},
      {K::SystemKeyDown, kVkF10, false, false, false, true, {u"editor"}, {}},
      {K::KeyDown, kVkF10, false, false, true, false, {}, {}},
      {K::KeyDown, kVkF11, true, false, true, true, {}, {u"win 1,1,"}},
      {K::KeyDown, kVkF11, false, false, true, true, {u"center"}, {}},
      {K::KeyUp, kVkF2, false, false, true, false, {}, {}},
      {K::SystemKeyUp, kVkF10, true, false, true, false, {}, {}},
      {K::KeyDown, kVkEscape, false, false, true, false, {}, {}},
  };
  for (const auto& c : cases) {
    FakeKeyPort port;
    FakeScheduler later;
    TSettings settings;
    settings.startf1 = c.startf1;
    settings.expandf4 = c.expandf4;
    port.shift = c.shift;
    TAcceleratorKeyHandler handler(port, later, settings);
    const std::string where = "vk " + std::to_string(c.vk) + " kind " +
                              std::to_string(int(c.kind)) + (c.shift ? " shift" : "");
    EXPECT_EQ(handler.Invoke(c.kind, c.vk), c.handled) << where;
    EXPECT_EQ(port.calls, c.now) << where;
    // A row that schedules nothing passes this loop without a check; a step that should be there
    // but is not shows up in the comparison after RunAll.
    for (const auto& step : later.steps) EXPECT_EQ(step.first, 300) << where;
    // Without this the immediate calls would still be in the list and be counted as deferred ones.
    port.calls.clear();
    later.RunAll();
    EXPECT_EQ(port.calls, c.deferred) << where;
  }
}

struct FakeForm : BrowserFormPort {
  bool maximized = false;
  Calls calls;
  String Url() override { return u"https://win.example/p"; }
  bool Maximized() override { return maximized; }
  void CloseAsync() override { calls.push_back(u"close"); }
  // Records the request but leaves maximized as it is, so a test that goes on with the same form
  // has to set the new state itself.
  void SetFullScreen(bool on) override { calls.push_back(on ? u"fullscreen" : u"normal"); }
};

// Port and form record into separate lists. For F6 the order "internal", "show" is checked, but
// not whether "close" comes before or after them.
struct FakeExternalPort : ExternalKeyPort {
  bool shift = false;
  Calls calls;
  bool ShiftDown() override { return shift; }
  void OpenInInternalBrowser(const String& u) override { calls.push_back(u"internal=" + u); }
  void ShowLauncherKeepingInput() override { calls.push_back(u"show"); }
  void LaunchUrl(const String& u) override { calls.push_back(u"launch=" + u); }
  void SetNewWord(const String& t) override { calls.push_back(u"word=" + t); }
};

TEST(StandaloneBrowserKeys, TableOfKeysShiftAndWindowState) {
  // Same text as FakeForm::Url returns, so the rows prove that the address is read from the form
  // passed to Invoke.
  const String url = u"https://win.example/p";
  const struct {
    int vk;
    bool shift;
    // Decides between leaving full screen and closing: plain Esc gives "normal" when true and
    // "close" when false, while Shift+Esc closes even when true. F11 turns the state round.
    bool maximized;
    bool handled;
    Calls port;
    Calls form;
  } cases[] = {
      {kVkF2, true, false, true, {}, {u"close"}},
      {kVkF2, false, false, false, {}, {}},
      {kVkF6, false, false, true, {u"internal=" + url, u"show"}, {u"close"}},
      {kVkF6, true, false, true, {u"internal=" + url, u"show"}, {}},
      {kVkF8, true, false, true, {u"launch=" + url}, {u"close"}},
      {kVkF8, false, false, true, {u"word=" + url, u"show"}, {}},
      {kVkEscape, true, true, true, {}, {u"close"}},
      {kVkEscape, false, true, true, {}, {u"normal"}},
      {kVkEscape, false, false, true, {}, {u"close"}},
      {kVkF11, false, true, true, {}, {u"normal"}},
      {kVkF11, true, false, true, {}, {u"fullscreen"}},
      {kVkF1, false, false, false, {}, {}},
  };
  for (const auto& c : cases) {
    FakeExternalPort port;
    FakeForm form;
    port.shift = c.shift;
    form.maximized = c.maximized;
    TAcceleratorKeyHandlerExternal handler(port);
    const std::string where = "vk " + std::to_string(c.vk) + (c.shift ? " shift" : "") +
                              (c.maximized ? " maximized" : "");
    EXPECT_EQ(handler.Invoke(K::KeyDown, c.vk, &form), c.handled) << where;
    EXPECT_EQ(port.calls, c.port) << where;
    EXPECT_EQ(form.calls, c.form) << where;
  }
}

TEST(StandaloneBrowserKeys, FullScreenRoundTripAndMissingWindow) {
  FakeExternalPort port;
  FakeForm form;
  TAcceleratorKeyHandlerExternal handler(port);
  // Full screen, Esc back to a normal window, a second Esc closes it.
  EXPECT_TRUE(handler.Invoke(K::KeyDown, kVkF11, &form));
  // Stands in for the window reacting to F11. Left false, the next Esc would close the form, as
  // the table row for Esc in a normal window shows.
  form.maximized = true;
  EXPECT_TRUE(handler.Invoke(K::KeyDown, kVkEscape, &form));
  form.maximized = false;
  EXPECT_TRUE(handler.Invoke(K::KeyDown, kVkEscape, &form));
  EXPECT_EQ(form.calls, (Calls{u"fullscreen", u"normal", u"close"}));

  // Without its window only the keys that do not need it are taken.
  EXPECT_FALSE(handler.Invoke(K::KeyDown, kVkEscape, nullptr));
  EXPECT_FALSE(handler.Invoke(K::KeyDown, kVkF11, nullptr));
  // F6 counts as handled even without a form, yet the port must stay untouched, which the check
  // after it confirms for all keys sent so far.
  EXPECT_TRUE(handler.Invoke(K::KeyDown, kVkF6, nullptr));
  EXPECT_TRUE(port.calls.empty());
  // Only plain key-down events count.
  EXPECT_FALSE(handler.Invoke(K::SystemKeyDown, kVkF11, &form));
  EXPECT_FALSE(handler.Invoke(K::KeyUp, kVkEscape, &form));
}

}  // namespace
}  // namespace qx
