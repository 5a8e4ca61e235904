/*
 * Checks the texts and column widths of the keyword list, the order of its rows and the choice of
 * the current keyword's name. The sort tests fill a list with small keyword objects, sort it by a
 * column number and compare the names in their new order. The lists are built afresh in each test,
 * so the tests can run in any order.
 */
#include "settings/KeywordRows.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qx;

namespace {

// A key of -1 stands for a keyword without a hotkey, which the hotkey column and the hotkey sort
// rely on.
std::unique_ptr<TExeWord> Word(const char16_t* names, const char16_t* comment = u"", int key = -1, int keymod = -1) {
  auto w = std::make_unique<TExeWord>();
  w->keywords = names;
  w->comment = comment;
  w->key = key;
  w->keymod = keymod;
  return w;
}

StringList RowNames(const TKeywordList& list) {
  StringList names;
  for (const auto& w : list) names.push_back(w->keywords);
  return names;
}

TEST(KeywordRowsText, FlagsTextJoinsWhatAppliesInOrder) {
  const struct {
    int perm, open;
    const char16_t* icon;
    bool runas, history, onlyone;
    const char16_t* expected;
  } cases[] = {
      {-1, 0, u"", false, true, false, u""},
      {2, 2, u"x.ico", false, true, false, u"perm2 icon max"},
      {0, 3, u"", true, false, true, u"perm0 adm hide nohist one"},
      {-1, 1, u"", false, true, false, u"min"},
  };
  // Every row sets all six fields, so no expected text depends on a default of TExeWord.
  for (const auto& c : cases) {
    TExeWord w;
    w.permissionlevel = c.perm;
    w.open = c.open;
    w.iconpath = c.icon;
    w.runas = c.runas;
    w.addtohistory = c.history;
    w.onlyone = c.onlyone;
    EXPECT_EQ(KeywordFlagsText(w), String(c.expected));
  }
}

TEST(KeywordRowsText, CountSaysItemForOneRowOnly) {
  EXPECT_EQ(ListCountText(0), u"0 items. Hint: Right-click/ctrl+space for filters.");
  EXPECT_EQ(ListCountText(1), u"1 item. Hint: Right-click/ctrl+space for filters.");
  EXPECT_EQ(ListCountText(2), u"2 items. Hint: Right-click/ctrl+space for filters.");
}

TEST(KeywordRowsText, HotkeyColumnIsEmptyWithoutHotkeyAndWidthsFillTheView) {
  EXPECT_EQ(KeywordHotkeyColumnText(*Word(u"a")), u"");
  EXPECT_NE(KeywordHotkeyColumnText(*Word(u"a", u"", 'K', 2)), u"");
  const auto widths = KeywordColumnWidths(1003);
  EXPECT_EQ(widths[0], 140);  // 14 % truncated
  EXPECT_EQ(widths[1], 260);
  // Truncation loses fractions of a pixel, so the sum shows that the remainder goes to some column
  // and the view is filled to its edge.
  int sum = 0;
  for (int w : widths) sum += w;
  EXPECT_EQ(sum, 1003);
}

// Column 4 is the comment. "Apple" comes before "same", the two rows with "same" fall back to
// their names, and the row without a comment goes last, although an empty string would compare as
// the smallest.
TEST(KeywordRowsSort, CommentSortPutsEmptyLastAndTiesByName) {
  TKeywordList list;
  list.Add(Word(u"zeta", u"same"));
  list.Add(Word(u"empty", u""));
  list.Add(Word(u"alpha", u"same"));
  list.Add(Word(u"beta", u"Apple"));
  SortKeywordList(list, 4);
  EXPECT_EQ(RowNames(list), (StringList{u"beta", u"alpha", u"zeta", u"empty"}));
}

// By character code, ? (63) would come before the letters and Z (90) before a (97). The expected
// order needs a rule of its own for ? and a comparison that ignores case.
TEST(KeywordRowsSort, QuestionMarkNamesSortAfterAllOthers) {
  TKeywordList list;
  list.Add(Word(u"?help"));
  list.Add(Word(u"Zulu"));
  list.Add(Word(u"?about"));
  list.Add(Word(u"alpha"));
  SortKeywordList(list, 0);
  EXPECT_EQ(RowNames(list), (StringList{u"alpha", u"Zulu", u"?about", u"?help"}));
}

// The hotkey order has no tie-break: keywords without hotkey keep their order.
TEST(KeywordRowsSort, HotkeySortKeepsTheOrderOfEqualKeywords) {
  TKeywordList list;
  list.Add(Word(u"c"));
  list.Add(Word(u"b", u"", 'B', 2));
  list.Add(Word(u"a"));
  list.Add(Word(u"d"));
  SortKeywordList(list, 2);
  EXPECT_EQ(RowNames(list), (StringList{u"b", u"c", u"a", u"d"}));
}

// The name is the first word of the input, behind a leading -k in either case; -k with nothing
// after it is itself the name. A fuzzy match replaces that word only when its object is a
// TExeWord, so the file item leaves "cal".
TEST(KeywordRowsCurrentWord, NameFromInputOrFuzzyMatch) {
  EXPECT_EQ(CurrentWordName(u"  ", nullptr), u"");
  EXPECT_EQ(CurrentWordName(u"notes today", nullptr), u"notes");
  EXPECT_EQ(CurrentWordName(u"-K mail x", nullptr), u"mail");
  EXPECT_EQ(CurrentWordName(u"-k", nullptr), u"-k");
  TMyFuzzyItem fuzzy;
  fuzzy.name = u"calendar week";
  fuzzy.obj = std::make_unique<TExeWord>();
  EXPECT_EQ(CurrentWordName(u"cal", &fuzzy), u"calendar");
  TMyFuzzyItem file;
  file.name = u"calendar.txt";
  file.obj = std::make_unique<TMySimpleItem>();
  EXPECT_EQ(CurrentWordName(u"cal", &file), u"cal");
}

}  // namespace
