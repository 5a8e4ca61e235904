/*
 * Tests the two-page setup wizard in two ways. The first two tests run it modally through
 * OpenAppWizard, while a timer on the same thread clicks buttons by caption, and check the
 * returned text and the settings. The last test creates the form directly, without a message loop,
 * and checks which controls are visible before and after leaving the skin page.
 */
#include "settings/win/WizardForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Control.h"

using namespace qx;

namespace {

// The visible button captioned caption in the wizard window of this thread.
HWND VisibleButton(const wchar_t* caption) {
  // Both pages may have a button with the same caption, so the search goes on from each match
  // until one is visible. Buttons of a hidden page are passed over.
  HWND wizard = ::FindWindowW(L"TWizardForm", nullptr);
  if (!wizard || !::IsWindowVisible(wizard)) return nullptr;
  for (HWND c = ::FindWindowExW(wizard, nullptr, L"Button", caption); c;
       c = ::FindWindowExW(wizard, c, L"Button", caption))
    if (::IsWindowVisible(c)) return c;
  return nullptr;
}

// Clicks, in order and once each is there, the buttons a user clicks while
// the wizard runs its own message loop.
std::vector<std::wstring> g_clicks;
void CALLBACK ClickNext(HWND, UINT, UINT_PTR, DWORD) {
  if (g_clicks.empty()) return;
  // When the button is not there yet nothing is removed, and the next tick tries again.
  if (HWND b = VisibleButton(g_clicks.front().c_str())) {
    // The entry is removed before the click, because the click may run a message loop in which
    // this timer fires again; it would then press the same button twice.
    g_clicks.erase(g_clicks.begin());
    ::SendMessageW(b, BM_CLICK, 0, 0);
  }
}

String RunWithClicks(const TWizardRun& run, TSettings& s, std::vector<std::wstring> clicks) {
  g_clicks = std::move(clicks);
  // Without a window the given id is ignored and a new one is returned, which KillTimer needs. The
  // ticks arrive through the wizard's own message loop.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, ClickNext);
  const String result = OpenAppWizard(nullptr, run, s);
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(g_clicks.empty()) << "a button was not there to click";
  return result;
}

TEST(WizardFormTest, OkOnBothPagesAssignsTheChoicesAndAnswersTheSkin) {
  TSettings s;
  s.maxvisible = 3;
  const String skin = RunWithClicks({false, false, u"C:\\Q\\", u"C:\\Q\\"}, s, {L"OK", L"OK"});
  EXPECT_EQ(skin, u"skins\\scale_dark.skn");
  EXPECT_EQ(s.skinname, skin);
  EXPECT_EQ(s.maxvisible, 12);
}

TEST(WizardFormTest, CancelFromTheSettingsDialogChangesNothing) {
  TSettings s;
  s.maxvisible = 3;
  s.skinname = u"mine.skn";
  // OK on the first page is followed by Cancel on the second, so the choices of the first page
  // must not have reached the settings.
  EXPECT_EQ(RunWithClicks({true, false, u"C:\\Q\\", u"C:\\Q\\"}, s, {L"OK", L"Cancel"}), u"cancelled");
  EXPECT_EQ(s.maxvisible, 3);
  EXPECT_EQ(s.skinname, u"mine.skn");
}

TEST(WizardFormTest, OpeningShowsThePagesAsTheProgramAndCallerAsk) {
  // The portable box depends on the two paths: it shows for C: against F: or f:, and stays hidden
  // when both are the same.
  struct {
    TWizardRun run;
    bool skinPage, cancel, portable;
  } const cases[] = {
      {{false, false, u"C:\\Q\\", u"C:\\Q\\"}, true, false, false},
      {{true, false, u"C:\\Q\\", u"F:\\Q\\"}, true, true, true},
      {{false, true, u"C:\\Q\\", u"f:\\Q\\"}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.run.isSettings) + std::to_string(c.run.scaledBuild));
    TWizardForm form(c.run);
    TSettings s;
    ASSERT_TRUE(form.CreateDialogWindow(nullptr, s));
    EXPECT_EQ(form.SkinPageShown(), c.skinPage);
    // Each page's Cancel button shows with its page.
    if (c.skinPage) {
      EXPECT_EQ(form.SkinCancelButton().Visible(), c.cancel);
      EXPECT_FALSE(form.PortableBox().Visible()) << "the options page is not shown yet";
      // The choice is moved from skin 0 to skin 6 by hand. Leaving the page then gives list index
      // 1 and clears RadioRow1, where the run without a skin page has 0 and a checked RadioRow1.
      form.RadioSkin(6).SetChecked(true);
      form.RadioSkin(0).SetChecked(false);
      form.SkinOkButtonClick();
      EXPECT_FALSE(form.SkinPageShown());
      EXPECT_EQ(form.ListShowCombo().ItemIndex(), 1);
      EXPECT_FALSE(form.RadioRow1().Checked());
    } else {
      EXPECT_EQ(form.ListShowCombo().ItemIndex(), 0);
      EXPECT_TRUE(form.RadioRow1().Checked());
    }
    EXPECT_EQ(form.OptionsCancelButton().Visible(), c.cancel);
    EXPECT_EQ(form.PortableBox().Visible(), c.portable);
    EXPECT_EQ(WindowText(form.HotkeyLabel().Handle()), WizardHotkeyText(s.hotkeyadd, s.hotkey));
  }
}

}  // namespace
