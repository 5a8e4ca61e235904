#include "settings/SetupFrame.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

TEST(SetupGeometryTest, NothingIsRestoredBeforeTheFirstClose) {
  TSetupGeometryMemory memory;
  EXPECT_EQ(memory.SettingsPage(), -1);
  EXPECT_EQ(memory.Restore(), TSetupRestore{});
}

TEST(SetupGeometryTest, ClosedMaximizedOpensMaximizedOnTheSamePage) {
  TSetupGeometryMemory memory;
  memory.Remember({true, {0, 0, 1280, 800}, 4});
  const TSetupRestore r = memory.Restore();
  EXPECT_TRUE(r.remembered);
  EXPECT_TRUE(r.maximized);
  EXPECT_FALSE(r.bounds) << "a maximized dialog does not take the stored bounds";
  EXPECT_EQ(r.settingsPage, 4);
}

TEST(SetupGeometryTest, ClosedNormalOpensAtItsBoundsAndTheLatestCloseWins) {
  TSetupGeometryMemory memory;
  memory.Remember({true, {0, 0, 1280, 800}, 4});
  memory.Remember({false, {-20, 30, 800, 700}, 0});
  const TSetupRestore r = memory.Restore();
  EXPECT_TRUE(r.remembered);
  EXPECT_FALSE(r.maximized);
  ASSERT_TRUE(r.bounds);
  EXPECT_EQ(*r.bounds, (TSetupBounds{-20, 30, 800, 700}));
  EXPECT_EQ(r.settingsPage, 0);
}

TEST(SetupGeometryTest, ClosingWithoutAnActiveInnerPageForgetsThePlace) {
  TSetupGeometryMemory memory;
  memory.Remember({false, {10, 10, 800, 700}, 2});
  memory.Remember({true, {10, 10, 800, 700}, -1});
  EXPECT_EQ(memory.Restore(), TSetupRestore{});
}

// A remembered or designed size that fits stays; a larger one shrinks to the
// work area (a 1000 px screen at 144 DPI), and the dialog moves inside it.
TEST(SetupGeometryTest, TheDialogIsFittedToTheWorkArea) {
  const TSetupBounds work{0, 40, 1280, 960};  // a task bar along the top
  const struct {
    TSetupBounds dialog, fitted;
  } cases[] = {
      {{100, 100, 800, 700}, {100, 100, 800, 700}},     // fits: kept as it is
      {{100, 100, 1130, 1010}, {100, 40, 1130, 960}},   // too tall: full height, moved up
      {{-50, 10, 800, 700}, {0, 40, 800, 700}},         // off the left and above: moved in
      {{900, 600, 800, 700}, {480, 300, 800, 700}},     // off the right and below: moved in
      {{0, 0, 2000, 1500}, {0, 40, 1280, 960}},         // larger both ways: the work area
  };
  for (const auto& c : cases) EXPECT_EQ(FitToWorkArea(c.dialog, work), c.fitted) << c.dialog.left << "," << c.dialog.top;
}

TEST(SetupGeometryTest, TheProgramKeepsOneMemory) {
  EXPECT_EQ(&SetupGeometryMemory(), &SetupGeometryMemory());
}

TEST(SetupKeysTest, EscClosesOnlyOutsideTheHotkeyBoxAndTheKeywordPanel) {
  const struct {
    char16_t key;
    TSetupFocus focus;
    bool closes;
  } cases[] = {
      {u'\x1B', TSetupFocus::Elsewhere, true},        // e.g. the keyword list
      {u'\x1B', TSetupFocus::HotkeyText, false},
      {u'\x1B', TSetupFocus::OnKeywordPanel, false},  // e.g. the keyword name edit
      {u'\r', TSetupFocus::Elsewhere, false},
      {u'q', TSetupFocus::Elsewhere, false},
      {u'\0', TSetupFocus::Elsewhere, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SetupKeyCloses(c.key, c.focus), c.closes) << int(c.key) << " " << int(c.focus);
}

TEST(SetupBannerTest, EveryPageButMiscShowsItsCaption) {
  EXPECT_EQ(SettingsPageBanner(0), String(u"General"));
  EXPECT_EQ(SettingsPageBanner(1), String(u"Input, typing && autocomplete"));
  EXPECT_EQ(SettingsPageBanner(7), String(u"Sound"));
  EXPECT_EQ(SettingsPageBanner(8), std::nullopt);
  EXPECT_EQ(String(kSetupSettingsPages[8].caption), u"Misc.");
  // No page active (while the pages are rebuilt) or an index past the end.
  EXPECT_EQ(SettingsPageBanner(-1), std::nullopt);
  EXPECT_EQ(SettingsPageBanner(9), std::nullopt);
}

}  // namespace
