/*
 * Checks how the answers given in a setup wizard turn into settings. Most tests prefill a settings
 * object with Base, pass it with a set of choices to ApplyWizardChoices, and compare the fields
 * the call has changed. The main table runs each row over two opposite prefills and reads the
 * result through Values, so one map of keys can describe flags and numbers alike. The remaining
 * tests cover the cache rules, the scaled case, the presets taken from a skin number, the drive
 * letter rule and the hotkey sentence.
 */
#include "settings/AppWizard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace qx;

namespace {

using U = TWizardUsage;
using S = TWizardSearch;
using L = TWizardListShow;

// Settings whose wizard-touched values all differ from what any choice sets
// (flags all on or all off, numbers -7), so a value the wizard forgets to
// assign shows in one of the two.
TSettings Base(bool flags) {
  TSettings s;
  // A flag missing from this list keeps its default in both passes, so a forgotten assignment to
  // it could go unnoticed. A new wizard flag needs an entry here and one in Values.
  for (bool* b : {&s.autoshowhint, &s.autodropdown, &s.showwordicon, &s.showcombo, &s.listicons, &s.listtitles,
                  &s.comboheaders, &s.cleartype, &s.listbolditems, &s.fontbold, &s.switchtab, &s.dropprograms,
                  &s.autoprograms, &s.autoshortalways, &s.listbehaveslikedropdown, &s.listfixedsize, &s.cacheindex,
                  &s.nolistprogramsiconcache, &s.scanwindowsitems})
    *b = flags;
  // No expected value in the tables is -7, so finding it afterwards means the wizard did not write
  // that number. The test for scaled programs relies on this for width.
  for (int32_t* n : {&s.customwidth, &s.assistfontsize, &s.fontsize, &s.width, &s.listfontsize, &s.listrowheight,
                     &s.maxvisible, &s.searchtype, &s.autoshort, &s.listrowmode})
    *n = -7;
  // Differs from every skin path expected below, so a skin name left unassigned fails the
  // comparison.
  s.skinname = u"old.skn";
  return s;
}

// The values a test names, by setting key.
std::map<std::string, int> Values(const TSettings& s) {
  // Flags convert to 0 or 1 here, which lets them share a map with the numbers. A key used in a
  // table row must also appear here under the same spelling, because the lookup by at() throws for
  // an unknown one.
  return {{"autoshowhint", s.autoshowhint},
          {"autodropdown", s.autodropdown},
          {"showwordicon", s.showwordicon},
          {"showcombo", s.showcombo},
          {"listicons", s.listicons},
          {"listtitles", s.listtitles},
          {"comboheaders", s.comboheaders},
          {"cleartype", s.cleartype},
          {"listbolditems", s.listbolditems},
          {"fontbold", s.fontbold},
          {"switchtab", s.switchtab},
          {"dropprograms", s.dropprograms},
          {"autoprograms", s.autoprograms},
          {"autoshortalways", s.autoshortalways},
          {"listbehaveslikedropdown", s.listbehaveslikedropdown},
          {"listfixedsize", s.listfixedsize},
          {"cacheindex", s.cacheindex},
          {"nolistprogramsiconcache", s.nolistprogramsiconcache},
          {"scanwindowsitems", s.scanwindowsitems},
          {"customwidth", s.customwidth},
          {"assistfontsize", s.assistfontsize},
          {"fontsize", s.fontsize},
          {"width", s.width},
          {"listfontsize", s.listfontsize},
          {"listrowheight", s.listrowheight},
          {"maxvisible", s.maxvisible},
          {"searchtype", s.searchtype},
          {"autoshort", s.autoshort},
          {"listrowmode", s.listrowmode}};
}

// One wizard run: the choices made, the skin path that must come back, and the settings to
// compare. Settings left out of expected are not checked for that row, so a row names just the
// values its combination is about.
struct Case {
  const char* name;
  TWizardChoices choices;
  const char16_t* skin;
  std::map<std::string, int> expected;
};

// Choices not named in a row keep the defaults of TWizardChoices. The search answer drives two
// numbers together: WordStarts gives searchtype 0 and autoshort 0, Contains gives 1 and 0,
// ShortAndWordStarts gives 0 and 1, and the default choices end at 1 and 2. Row size and skin both
// affect maxvisible: the default skin shows 12 large rows, while compact rows give 22 for skin 1,
// 20 for skin 3 and 10 for skins 4 and 6.
const Case kCases[] = {
    {"default choices",
     {},
     u"skins\\scale_dark.skn",
     {{"autoshowhint", 1}, {"autodropdown", 1}, {"showwordicon", 1}, {"listicons", 1}, {"listtitles", 1},
      {"comboheaders", 1}, {"cleartype", 1}, {"listbolditems", 0}, {"fontbold", 0}, {"assistfontsize", 10},
      {"customwidth", -1}, {"listfontsize", 9}, {"listrowheight", 33}, {"maxvisible", 12}, {"switchtab", 1},
      {"dropprograms", 1}, {"searchtype", 1}, {"autoshort", 2}, {"autoshortalways", 1}, {"autoprograms", 0},
      {"listbehaveslikedropdown", 0}, {"listfixedsize", 1}, {"cacheindex", 1}, {"nolistprogramsiconcache", 0},
      {"scanwindowsitems", 1}, {"listrowmode", 0}}},
    {"retro skin and list counts as the full look",
     {.skin = 3, .usage = U::Automatic, .search = S::WordStarts, .largeRows = false},
     u"skins\\retro\\medium_metal_big.skn",
     {{"showcombo", 1}, {"listtitles", 1}, {"comboheaders", 1}, {"fontsize", 8}, {"fontbold", 0},
      {"assistfontsize", 9}, {"switchtab", 1}, {"listfontsize", 8}, {"listrowheight", 17}, {"maxvisible", 20},
      {"searchtype", 0}, {"autoshort", 0}, {"autoshortalways", 1}, {"autoprograms", 1}}},
    {"retro skin, typing shows the list",
     {.skin = 4, .search = S::Contains, .largeRows = false, .listShow = L::WhenTyping},
     u"skins\\retro\\medium_simpler.skn",
     {{"autoshowhint", 0}, {"comboheaders", 0}, {"showwordicon", 1}, {"listicons", 1}, {"showcombo", 1},
      {"listtitles", 1}, {"fontsize", 8}, {"assistfontsize", 9}, {"maxvisible", 10}, {"searchtype", 1},
      {"autoshort", 0}, {"listbehaveslikedropdown", 1}, {"listfixedsize", 0}, {"autodropdown", 1}}},
    {"small skin, balance with words starting",
     {.skin = 5, .search = S::WordStarts},
     u"skins\\retro\\small_blue.skn",
     {{"showcombo", 1}, {"listtitles", 0}, {"width", 170}, {"maxvisible", 10}, {"autoshortalways", 0},
      {"autoprograms", 1}, {"dropprograms", 1}}},
    {"mini with compact rows",
     {.skin = 6, .largeRows = false, .listShow = L::WhenOpened},
     u"skins\\retro\\mini_cyan.skn",
     {{"width", 90}, {"listicons", 0}, {"showcombo", 0}, {"listtitles", 0}, {"maxvisible", 10},
      {"listfontsize", 8}, {"listrowheight", 17}, {"listbehaveslikedropdown", 1}, {"listfixedsize", 1},
      {"autodropdown", 0}, {"autoshowhint", 1}}},
    {"keywords only with short-form search",
     {.skin = 1, .usage = U::KeywordsOnly, .search = S::ShortAndWordStarts, .largeRows = false,
      .listShow = L::WhenOpened},
     u"skins\\alpha_large.skn",
     {{"dropprograms", 0}, {"autoprograms", 1}, {"autoshortalways", 0}, {"autoshort", 1}, {"searchtype", 0},
      {"maxvisible", 22}, {"autoshowhint", 1 /* profile A; the list step leaves it */}, {"autodropdown", 0},
      {"scanwindowsitems", 0}, {"switchtab", 1}}},
    {"keywords only with words starting leaves programs off",
     {.skin = 2, .usage = U::KeywordsOnly, .search = S::WordStarts},
     u"skins\\alpha_fancy.skn",
     {{"autoprograms", 0}, {"autoshortalways", 0}, {"autoshort", 0}, {"maxvisible", 10}}},
};

TEST(AppWizardTest, ChoicesGiveTheirSettings) {
  for (const Case& c : kCases) {
    // Both prefills are needed. If the wizard forgot autoprograms, whose expected value in the
    // default row is 0, the pass with flags off would still succeed and only the pass with flags
    // on would fail.
    for (bool flags : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (flags ? " (flags on before)" : " (flags off before)"));
      TSettings s = Base(flags);
      // The skin path is returned and also stored in the settings; the two checks keep those
      // results in step.
      EXPECT_EQ(ApplyWizardChoices(c.choices, false, s), String(c.skin));
      EXPECT_EQ(s.skinname, String(c.skin));
      const auto got = Values(s);
      for (const auto& [key, value] : c.expected) EXPECT_EQ(got.at(key), value) << key;
    }
  }
}

// Opened myself with keywords only: the hint is left to the skin (off for the retro skins).
TEST(AppWizardTest, OpeningTheListMyselfShowsTheHintUnlessKeywordsOnly) {
  // The prefill is the opposite of the expected result each time: the hint starts on where it must
  // end off, and starts off where it must end on. An untouched flag would therefore fail either
  // half.
  TSettings s = Base(true);
  ApplyWizardChoices({.skin = 6, .usage = U::KeywordsOnly, .listShow = L::WhenOpened}, false, s);
  EXPECT_FALSE(s.autoshowhint);
  s = Base(false);
  ApplyWizardChoices({.skin = 6, .usage = U::Automatic, .listShow = L::WhenOpened}, false, s);
  EXPECT_TRUE(s.autoshowhint);
}

// The index cache needs all three conditions at once, and each of the last three rows breaks
// exactly one of them. The icon cache flag follows better performance alone: it is off in the
// three rows that ask for it, whatever the portable and usage answers are.
TEST(AppWizardTest, CacheIndexOnlyWithBetterPerformanceNotPortableAndProgramsInTheList) {
  struct {
    bool better, portable;
    U usage;
    bool cacheindex, noIconCache;
  } const cases[] = {
      {true, false, U::Balance, true, false},
      {true, true, U::Balance, false, false},
      {true, false, U::KeywordsOnly, false, false},
      {false, false, U::Balance, false, true},
  };
  for (const auto& c : cases) {
    TSettings s = Base(false);
    // Set after Base(false) so that the rows expecting false prove the wizard clears it, instead
    // of finding it already off.
    s.nolistprogramsiconcache = true;
    ApplyWizardChoices({.usage = c.usage, .betterPerformance = c.better, .portable = c.portable}, false, s);
    EXPECT_EQ(s.cacheindex, c.cacheindex) << c.better << c.portable;
    EXPECT_EQ(s.nolistprogramsiconcache, c.noIconCache) << c.better << c.portable;
  }
}

TEST(AppWizardTest, ScaledProgramsAlwaysTakeTheFirstSkin) {
  TSettings s = Base(false);
  // The second argument marks scaled programs and overrides the skin choice: number 6 is asked
  // for, yet the first skin's path comes back. The compact row choice still counts.
  EXPECT_EQ(ApplyWizardChoices({.skin = 6, .largeRows = false}, true, s), u"skins\\scale_dark.skn");
  EXPECT_EQ(s.maxvisible, 22);  // compact rows of the default skin, not of "Mini"
  // Icons start off here and skin 6 would leave them off, so finding them on shows that the
  // default skin's values were applied.
  EXPECT_TRUE(s.listicons);
  // Skin 6 would have set 90; the untouched prefill shows that none of its width handling ran.
  EXPECT_EQ(s.width, -7);
}

TEST(AppWizardTest, LeavingTheSkinPagePresetsListAndRows) {
  // Skins 0 to 3 preset large rows and a list that is always shown; 4 to 6 preset compact rows and
  // a list that appears while typing. The boundary lies between 3 and 4, so a skin inserted before
  // it shifts the meaning of the later numbers.
  for (int skin = 0; skin < 7; ++skin) {
    const TWizardOptionsPreset p = OptionsPresetForSkin(skin);
    EXPECT_EQ(p.largeRows, skin <= 3) << skin;
    EXPECT_EQ(p.listShow, skin <= 3 ? L::Always : L::WhenTyping) << skin;
  }
}

TEST(AppWizardTest, PortableBoxOnlyBeyondDriveE) {
  // Only the drive letter matters, in either case: C and e are refused, F and z are offered. A
  // longer folder path makes no difference.
  EXPECT_FALSE(PortableBoxOffered(u"C:\\Users\\me\\AppData\\Roaming\\Quorelix\\"));
  EXPECT_FALSE(PortableBoxOffered(u"e:\\q\\"));
  EXPECT_TRUE(PortableBoxOffered(u"F:\\Quorelix\\"));
  EXPECT_TRUE(PortableBoxOffered(u"z:\\"));
  // An empty path has no drive letter to compare and must give false.
  EXPECT_FALSE(PortableBoxOffered(u""));
}

TEST(AppWizardTest, HotkeyLineNamesTheMainHotkey) {
  // The key code 90 is the letter Z, and 12 matches the Win32 modifier values for WIN (8) and
  // SHIFT (4) added together.
  EXPECT_EQ(WizardHotkeyText(12, 90),
            u"The current hotkey for opening Quorelix is \"WIN+SHIFT+Z\". This can be changed in settings.");
}

}  // namespace
