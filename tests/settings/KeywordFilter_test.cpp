/*
 * Exercises the filter language of the keyword list and the filter bar that applies it.
 * FilterKeywords takes a list and a text such as "tag:work" and returns the indexes of the
 * matching keywords in list order. Most tests share the seven keywords set up by the fixture,
 * whose names, tags and flags overlap on purpose. TDuplicateNames is tested both through the
 * duplicate filters and directly. TKeywordFilterBar sits on top and passes results, or the return
 * to the full list, to a view port that a fake records.
 */
#include "settings/KeywordFilter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qx;

namespace {

// The defaults let a test name only the fields it needs. Designated initializers must follow the
// order of declaration, so moving a field here can break the rows below.
struct KeywordRow {
  const char16_t* keywords;
  const char16_t* command = u"";
  const char16_t* comment = u"";
  const char16_t* group = u"";
  int open = 0;
  int key = -1;
  int keymod = -1;
  int perm = -1;
  bool disabled = false;
  const char16_t* iconpath = u"";
  bool runas = false;
  bool history = true;
  const char16_t* path = u"";
};

// Every field is assigned, so the defaults of KeywordRow replace those of TExeWord.
void AddAll(TKeywordList& list, std::initializer_list<KeywordRow> rows) {
  for (const KeywordRow& s : rows) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s.keywords;
    w->command = s.command;
    w->comment = s.comment;
    w->group = s.group;
    w->open = s.open;
    w->key = s.key;
    w->keymod = s.keymod;
    w->permissionlevel = s.perm;
    w->disabled = s.disabled;
    w->iconpath = s.iconpath;
    w->runas = s.runas;
    w->addtohistory = s.history;
    w->path = s.path;
    list.Add(std::move(w));
  }
}

// Turns the returned indexes into names joined by "|". No match gives an empty string.
String Listed(const TKeywordList& list, StringView filter) {
  StringList names;
  for (int i : FilterKeywords(list, filter)) names.push_back(list[i]->keywords);
  return Join(names, u"|");
}

class KeywordFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The overlaps carry the tests: "gg" belongs to two enabled keywords, "calc" to an enabled and
    // a disabled one, and four groups contain a tag that starts with "work" in some case. Tests
    // also refer to these rows by index, so a new row belongs at the end.
    AddAll(list, {
        {.keywords = u"notes,note", .command = u"notepad.exe", .comment = u"Write things down", .group = u"work",
         .key = 0x4E, .keymod = 2, .iconpath = u"C:\\icons\\n.ico"},
        {.keywords = u"google,gg", .command = u"https://google.com/?q=$P$", .comment = u"Search the web",
         .group = u"web workshop", .open = 2, .perm = 2},
        {.keywords = u"calc", .command = u"calc.exe", .open = 3, .perm = 0, .runas = true},
        {.keywords = u"arc", .command = u"archive.exe", .comment = u"packs files", .open = 1,
         .disabled = true, .history = false, .path = u"D:\\Archive"},
        {.keywords = u"bar", .command = u"bar.exe", .group = u"Work", .key = 0x70, .keymod = 0},
        {.keywords = u"dup,gg", .command = u"x.exe"},
        {.keywords = u"nodup,calc", .command = u"y.exe", .group = u"workbench", .disabled = true},
    });
  }
  TKeywordList list;
};

TEST_F(KeywordFilterTest, QueriesListTheMatchingKeywordsInListOrder) {
  struct Case {
    const char16_t* filter;
    const char16_t* expected;
  };
  // A prefix picks the field, quotes ask for an exact match and a star also matches inside a word:
  // "tag:wor" finds "web workshop" through its second tag, and "tag:*shop" needs the star. Plain
  // text reaches the comment only from three characters on, so "pac" finds "packs files" and "pa"
  // does not. "perm:0x" is read as level 0, and "perm:" alone skips keywords with level -1.
  const Case cases[] = {
      // tags: prefix, exact between quotes (any case), none, any
      {u"tag:wor", u"notes,note|google,gg|bar|nodup,calc"},
      {u"tag:\"work\"", u"notes,note|bar"},
      {u"TAG:\"WORK\"", u"notes,note|bar"},
      {u"tag:\"\"", u"calc|arc|dup,gg"},
      {u"tag:", u"notes,note|google,gg|bar|nodup,calc"},
      {u"tag:*shop", u"google,gg"},
      // names
      {u"keyword:*ar", u"arc|bar"},
      {u"keyword:", u"notes,note|google,gg|calc|arc|bar|dup,gg|nodup,calc"},
      {u"keyword:no", u"notes,note|nodup,calc"},
      {u"keyword:\"note\"", u"notes,note"},
      // restrictions
      {u"enabled:tag:work", u"notes,note|google,gg|bar"},
      {u"enabled:", u"notes,note|google,gg|calc|bar|dup,gg"},
      {u"disabled:", u"arc|nodup,calc"},
      {u"disabled:calc", u"nodup,calc"},
      {u"enabled:calc", u"calc"},
      // window state, compared case-sensitively after the prefix
      {u"open:max", u"google,gg"},
      {u"open:MAX", u""},
      {u"open:hide", u"calc"},
      {u"open:min", u"arc"},
      {u"open:", u"google,gg|calc|arc"},
      // permission levels
      {u"perm:2", u"google,gg"},
      {u"perm:-1", u"notes,note|arc|bar|dup,gg|nodup,calc"},
      {u"perm:0", u"calc"},
      {u"perm:0x", u"calc"},
      {u"permission:2", u"google,gg"},
      {u"perm:", u"google,gg|calc"},
      {u"access:", u"google,gg|calc"},
      // hotkeys by their text
      {u"hotkey:", u"notes,note|bar"},
      {u"hotkey:ctrl", u"notes,note"},
      {u"hotkey:F1", u"bar"},
      {u"hotkey:\"CTRL+N\"", u"notes,note"},
      // flags and fields
      {u"admin:", u"calc"},
      {u"nohistory:", u"arc"},
      {u"history:", u"notes,note|google,gg|calc|bar|dup,gg|nodup,calc"},
      {u"icon:", u"notes,note"},
      {u"icon:c:\\icons", u"notes,note"},
      {u"icon:icons", u""},
      {u"command:.exe", u"notes,note|calc|arc|bar|dup,gg|nodup,calc"},
      {u"command:\"calc.exe\"", u"calc"},
      {u"comment:\"\"", u"calc|bar|dup,gg|nodup,calc"},
      {u"start:archive", u"arc"},
      // exact mode: names and whole tags, ignoring case
      {u"\"WORK\"", u"notes,note|bar"},
      {u"\"gg\"", u"google,gg|dup,gg"},
      {u"\"wor\"", u""},
      // plain text: short texts by name prefix and whole tags only
      {u"no", u"notes,note|nodup,calc"},
      {u"wo", u""},
      {u"work", u"notes,note|google,gg|bar|nodup,calc"},
      {u"pac", u"arc"},
      {u"pa", u""},
      {u"*ar", u"arc|bar"},
      {u"ar", u"arc"},
      {u"  calc  ", u"calc|nodup,calc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Listed(list, c.filter), String(c.expected)) << ToUtf8(c.filter);
}

TEST_F(KeywordFilterTest, DuplicateFiltersCountDisabledKeywordsOnlyWhenAskedTo) {
  // Only "gg" has two enabled owners. The other owner of "calc" is disabled, so "calc" is missing
  // here.
  EXPECT_EQ(Listed(list, u"duplicates:"), u"google,gg|dup,gg");
  // "calc" is shared with a disabled keyword; both rows show either way.
  EXPECT_EQ(Listed(list, u"duplicatesall:"), u"google,gg|calc|dup,gg|nodup,calc");
  // A restriction in front cannot leave the name lists unbuilt.
  EXPECT_EQ(Listed(list, u"enabled:duplicates:"), u"google,gg|dup,gg");
}

TEST_F(KeywordFilterTest, DuplicateNamesLeaveOutOneKeyword) {
  TDuplicateNames names;
  names.Build(list, list[5], false);  // dup,gg left out
  // Without row 5, "gg" has one owner left. That is too few for a duplicate but enough to be used
  // elsewhere, as the next check shows.
  EXPECT_FALSE(names.IsDuplicateName(u"GG"));
  EXPECT_TRUE(names.IsNameUsedElsewhere(u"x,GG"));
  EXPECT_FALSE(names.IsNameUsedElsewhere(u"nodup"));  // disabled keywords do not count here
  // With nullptr no keyword is left out, and true counts disabled ones. "calc" then has two
  // owners, and one such name in "x,Calc" is enough.
  names.Build(list, nullptr, true);
  EXPECT_TRUE(names.IsDuplicateName(u"x,Calc"));
}

TEST_F(KeywordFilterTest, KeywordWithSeveralMatchingNamesIsListedOnce) {
  TKeywordList l;
  // Both names and a tag match "ab", so a search that adds a row for each hit would list the
  // keyword several times.
  AddAll(l, {{.keywords = u"abc,abd", .group = u"ab abx"}});
  EXPECT_EQ(FilterKeywords(l, u"ab").size(), 1u);
  EXPECT_EQ(FilterKeywords(l, u"keyword:ab").size(), 1u);
}

struct FakeFilterView : KeywordFilterViewPort {
  String edit;
  int redraws = 0;
  bool active = false;
  std::vector<TExeWord*> rows;
  String FilterEditText() override { return edit; }
  void ShowFilterActive(bool a) override { active = a; }
  void ShowRows(const std::vector<TExeWord*>& w) override { rows = w; }
  // Clears the edit as part of the redraw and counts the calls, so a needless redraw can be
  // noticed.
  void RedrawWordList() override {
    ++redraws;
    edit.clear();
  }
};

TEST_F(KeywordFilterTest, FilterBarFallsBackToTheFullListWhenEmptied) {
  FakeFilterView view;
  TKeywordFilterBar bar(list, view);

  view.edit = u"tag:work";
  bar.FilterEditKeyUp();
  EXPECT_TRUE(bar.FilterActive());
  EXPECT_TRUE(view.active);
  ASSERT_EQ(view.rows.size(), 4u);
  // The rows are the list's own records: "bar", at index 4, is the third of the four matches.
  EXPECT_EQ(view.rows[2], list[4]);

  // An explicit text wins over the edit's.
  bar.FilterList(u"admin:", false);
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0], list[2]);

  // Blanks alone count as an empty filter, so the bar goes back to the full list.
  view.edit = u"   ";
  bar.FilterEditKeyUp();
  EXPECT_FALSE(bar.FilterActive());
  EXPECT_FALSE(view.active);
  EXPECT_EQ(view.redraws, 1);

  // Emptying again while nothing is filtered does not redraw.
  bar.FilterEditKeyUp();
  EXPECT_EQ(view.redraws, 1);
}

TEST_F(KeywordFilterTest, ClearButtonRedrawsOnlyAnActiveFilter) {
  FakeFilterView view;
  TKeywordFilterBar bar(list, view);
  // Nothing is filtered yet, so the button must not cause a redraw.
  bar.ClearFilterButtonClick();
  EXPECT_EQ(view.redraws, 0);
  bar.FilterList(u"calc", true);
  bar.ClearFilterButtonClick();
  EXPECT_EQ(view.redraws, 1);
  EXPECT_FALSE(bar.FilterActive());
}

TEST(FilterCatalogueTest, OffersThePrefixesInMenuOrder) {
  const StringList& c = FilterCatalogue();
  // The size is asserted first because the index access below is not checked. Entries 18 and 19
  // are samples of the exact and the star form.
  ASSERT_EQ(c.size(), 20u);
  EXPECT_EQ(c.front(), u"keyword:");
  EXPECT_EQ(c[18], u"keyword:\"x\"");
  EXPECT_EQ(c.back(), u"keyword:*x");
}

}  // namespace
