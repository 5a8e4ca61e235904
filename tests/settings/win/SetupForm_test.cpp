#include "settings/win/SetupForm.h"

#include <gtest/gtest.h>

#include <richedit.h>

#include <variant>

#include "common/WinTest.h"

#include "matching/Completion.h"
#include "settings/win/SetupPages_win.h"
#include "store/Exclude.h"
#include "ui/ComboBox.h"
#include "ui/TrackBar.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

struct Host : SetupFormHost, SettingsBridgeHost {
  std::vector<TSetupLink> links;
  void OpenLink(TSetupLink link) override { links.push_back(link); }
  int MonitorCount() override { return 1; }
  std::optional<TNotesGeometry> NotesWindowGeometry() override { return std::nullopt; }
  void ResetStartPage(bool) override {}
};

class SetupFormTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(form.CreateDialogWindow(nullptr, 0)); }
  void TearDown() override {
    SetExcludeItems({});
    SourceOrders = {};
  }
  Host host;
  TSetupForm form{host};
};

// A setting whose control is missing would be taken back as "off" or empty
// when the dialog closes: every bound key needs its control on a page.
TEST_F(SetupFormTest, EveryBoundSettingHasItsControl) {
  for (const TSettingControl& row : SettingsControls()) {
    SCOPED_TRACE(ToUtf8(row.key));
    if (row.kind == TControlKind::FontDialog) {
      EXPECT_TRUE(form.Values().fonts.count(row.control));
    } else if (row.kind == TControlKind::ColorButton) {
      EXPECT_TRUE(form.Values().colors.count(row.control));
    } else {
      EXPECT_NE(form.Control(row.control), nullptr) << ToUtf8(row.control);
    }
  }
}

// The real controls hold what the bridge puts into them: every bound key,
// changed to a value its control can show, comes back unchanged.
TEST_F(SetupFormTest, EveryBoundSettingSurvivesTheRealControls) {
  TSettings changed;
  for (const TSettingControl& row : SettingsControls()) {
    if (row.flags & TSettingControl::kNotTaken || row.conversion == TBridgeConversion::SkinName) continue;
    if (auto* b = std::get_if<bool TSettings::*>(&row.member)) changed.**b = !(changed.**b);
    if (auto* i = std::get_if<int32_t TSettings::*>(&row.member)) {
      int32_t& v = changed.**i;
      if (auto* combo = form.ControlAs<TComboBox>(row.control); combo && row.conversion == TBridgeConversion::Plain)
        v = combo->Count() > 1 ? (v + 1) % combo->Count() : v;
      else if (auto* bar = form.ControlAs<TTrackBar>(row.control))
        v = v > ::SendMessageW(bar->Handle(), TBM_GETRANGEMIN, 0, 0) ? v - 1 : v + 1;
      else if (row.conversion == TBridgeConversion::Center)
        v = 2;
      else if (row.conversion == TBridgeConversion::Plain || row.conversion == TBridgeConversion::Number ||
               row.conversion == TBridgeConversion::TrimmedNumber ||
               row.conversion == TBridgeConversion::ClipboardHours)
        v = v > 1 ? v - 1 : v + 1;
    }
    if (auto* t = std::get_if<String TSettings::*>(&row.member)) {
      if (row.conversion == TBridgeConversion::SourceOrder)
        changed.**t = u"\"Indexed items\",\"File system\",Keywords,History";
      else if (row.conversion == TBridgeConversion::Plain || row.conversion == TBridgeConversion::Trimmed)
        changed.**t = u"value " + String(row.key);
    }
  }
  TSetupControls controls(form);
  SetSettings(changed, controls, host);
  TSettings taken;
  GrabSettings(controls, taken, host);
  for (const TSettingControl& row : SettingsControls()) {
    if (row.flags & TSettingControl::kNotTaken || row.conversion == TBridgeConversion::SkinName) continue;
    SCOPED_TRACE(ToUtf8(row.key));
    std::visit(
        [&](auto p) {
          if constexpr (!std::is_same_v<decltype(p), std::monostate>) {
            EXPECT_TRUE(taken.*p == changed.*p);
          }
        },
        row.member);
  }
}

// The About page's buttons open the maker's pages; a button whose work is not
// there yet is still answered (by a message), never silently ignored.
TEST_F(SetupFormTest, AboutButtonsOpenTheMakersPages) {
  for (const char16_t* name : {u"Button6", u"OpenWeb", u"Button7"}) {
    auto* button = form.ControlAs<TButton>(name);
    ASSERT_NE(button, nullptr) << ToUtf8(name);
    button->Click();
  }
  EXPECT_EQ(host.links,
            (std::vector<TSetupLink>{TSetupLink::CheckVersion, TSetupLink::WebSite, TSetupLink::Documentation}));
}

// The banner and the Help, Wizard and Defaults buttons sit at the top of
// whichever settings page is shown, also on a scrolled page; the banner names
// the page, except on "Misc.", which has none.
TEST_F(SetupFormTest, PageHeaderFollowsTheShownPage) {
  TControl* wizard = form.Control(u"WizardButton");
  TControl* banner = form.Control(u"BannerLabel");
  ASSERT_NE(wizard, nullptr);
  ASSERT_NE(banner, nullptr);
  TPageControl& pages = form.SettingsPages();
  auto topOnPage = [](HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, ::GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r.top;
  };
  const int top = topOnPage(wizard->Handle());
  EXPECT_EQ(::GetParent(wizard->Handle()), pages.Page(0).Handle());
  EXPECT_EQ(WindowText(banner->Handle()), u"General");
  for (int i : {3, 1, 8}) {
    SCOPED_TRACE(i);
    pages.SetActivePageIndex(i);
    EXPECT_EQ(::GetParent(wizard->Handle()), pages.Page(i).Handle());
    EXPECT_EQ(topOnPage(wizard->Handle()), top);
  }
  EXPECT_EQ(::GetParent(banner->Handle()), pages.Page(1).Handle()) << "the banner stays off \"Misc.\"";
  EXPECT_EQ(WindowText(banner->Handle()), u"Input, typing && autocomplete");

  // Scrolled down, the page shows the buttons where its top now is.
  ::SendMessageW(pages.Page(0).Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  const int scrolled = pages.Page(0).ScrollPosition();
  ASSERT_GT(scrolled, 0);
  pages.SetActivePageIndex(0);
  EXPECT_EQ(topOnPage(wizard->Handle()), top - scrolled);
}

}  // namespace

namespace {

// The previous background of a rich edit, read by setting a new one.
COLORREF RichBack(const TControl& rich) {
  const auto previous = static_cast<COLORREF>(::SendMessageW(rich.Handle(), EM_SETBKGNDCOLOR, 0, RGB(1, 2, 3)));
  ::SendMessageW(rich.Handle(), EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(previous));
  return previous;
}

}  // namespace

// Rich edits take no colour messages from the dialog: a palette switch tells
// the command fields their input colour, and switching back the system's.
TEST_F(SetupFormTest, CommandFieldsFollowThePalette) {
  const TControl* command = form.Control(u"CommandEdit");
  ASSERT_NE(command, nullptr);
  form.SetDarkMode(3);
  const COLORREF input = static_cast<COLORREF>(ResolveColor(DialogColorsFor(3).InputBG));
  ASSERT_NE(input, ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(RichBack(*command), input);
  EXPECT_EQ(Settings.darkmode, 3);  // the token pop-up reads the setting
  form.SetDarkMode(0);
  EXPECT_EQ(RichBack(*command), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Settings.darkmode, 0);
}

// With a palette both page controls give their pages three pixels more on
// each side, and the settings pages fill the larger "Settings" page; without
// one the system's area comes back.
TEST_F(SetupFormTest, PaletteWidensThePageArea) {
  auto width = [](HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return int(r.right - r.left);
  };
  auto widths = [&] {
    return std::vector<int>{width(form.Pages().Page(0).Handle()), width(form.SettingsPages().Handle()),
                            width(form.SettingsPages().Page(0).Handle())};
  };
  form.SetDarkMode(0);
  const std::vector<int> plain = widths();
  form.SetDarkMode(2);
  EXPECT_EQ(widths(), (std::vector<int>{plain[0] + 6, plain[1] + 6, plain[2] + 12}));
  form.SetDarkMode(0);
  EXPECT_EQ(widths(), plain);
}
