/*
 * Checks how BuildListContent turns typed text, a caret position and a set of sources into the
 * rows of a drop-down list. The fixture holds the sources in memory, and its Build helper bundles
 * them, runs the builder and joins the row texts with "|", so that a test compares the whole list
 * with one string. FakePort answers the builder's outside calls and records them; two later tests
 * put the real fuzzy matcher behind the same port interface. Further tests cover the entry
 * filters, the folding text search and the program-wide variant, which works on globals and
 * therefore has to restore them.
 */
#include "matching/ListContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "common/IndexStores.h"
#include "support/SystemPorts.h"

using namespace qx;

namespace {
// The rule of a word match outside contains mode, written out as a reference:
// as MatchListEntry, or the search text after a blank inside the name.
bool MatchListEntryWords(StringView searchText, StringView name, bool containsMode) {
  if (MatchListEntry(searchText, name, containsMode)) return true;
  // Reaching this line in contains mode means the substring test has already failed, so looking
  // after a blank could add nothing. Header-like names starting with "==" are shut out here as
  // well, or a word inside one would match.
  if (containsMode || searchText.empty() || StartsWith(name, u"==")) return false;
  // Putting a blank in front turns a substring test into a word-start test: "to" is looked for as
  // " to", which "Paint Tool.exe" holds, while " oo" is not in it.
  return ContainsText(name, u" " + String(searchText));
}
}  // namespace

namespace {

std::unique_ptr<TMyShellItem> Shell(StringView name, StringView path) {
  auto item = std::make_unique<TMyShellItem>();
  item->name = String(name);
  item->path = String(path);
  return item;
}

// Stands in for folder listings, window enumeration and fuzzy ranking. The
// ranking keeps the rows whose text holds the query, shortest first, and
// gives them the shape fuzzy results have (text and a copy of the object).
class FakePort : public IListContentPort {
 public:
  TItemList folderListing;                   // what completion lists for any path
  StringList listedPaths;
  std::map<String, TShellItemList> folders;  // folder cache by folder name
  StringList cacheRequests;                  // folder + "|" + mask
  std::vector<std::pair<String, WindowHandle>> windows;
  std::unique_ptr<TItemList> fuzzyResults;
  // Holds the text of the latest ranking only, so a test must read it before another build ranks
  // again.
  String rankedText;
  int rankedPlainItems = 0;  // rows that reached the ranking with a plain item

  // The path is recorded but does not choose the listing, so a test checks separately which path
  // was asked for and what became of the rows.
  const TItemList& ListFolderForCompletion(const String& path) override {
    listedPaths.push_back(path);
    return folderListing;
  }
  const TShellItemList* RefreshFolderCache(const String& folder, const String& mask) override {
    // Recorded before the lookup, so requests for unknown folders, which get a null answer, show
    // up too.
    cacheRequests.push_back(folder + u"|" + mask);
    auto it = folders.find(folder);
    return it == folders.end() ? nullptr : &it->second;
  }
  void EnumOpenWindows(TWindowList& list) override {
    for (const auto& [title, hand] : windows) {
      auto item = std::make_unique<TMyWindowItem>();
      // Blank titles are passed on as they are; leaving them out is up to the builder, which
      // FirstListCommandTokenWins checks with a window titled by two blanks.
      item->name = title;
      item->hand = hand;
      list.Add(title, std::move(item));
    }
  }
  // Works in three steps: take a key text and a copy of the object from each row, keep the rows
  // whose key holds the query, then sort by key length and store at most 20. Copies are needed
  // because the rows passed in are const and keep their own objects. The returned list belongs to
  // the port and lasts until the next ranking replaces it.
  const TItemList* RankRows(const String& text, const TItemList& rows) override {
    rankedText = text;
    struct Hit {
      String key;
      std::unique_ptr<TListObject> obj;
    };
    std::vector<Hit> hits;
    for (const auto& row : rows) {
      Hit hit;
      if (auto* w = dynamic_cast<TMyWindowItem*>(row.obj.get())) {
        hit = {w->name, w->Clone()};
      } else if (auto* s = dynamic_cast<TMyShellItem*>(row.obj.get())) {
        hit = {s->name, s->Clone()};
      } else if (auto* c = dynamic_cast<TMyClipItem*>(row.obj.get())) {
        hit = {c->clipb, c->Clone()};
      } else if (auto* p = dynamic_cast<TMySimpleItem*>(row.obj.get())) {
        // Counted before the query test below, so rows that are then filtered out count too.
        ++rankedPlainItems;
        hit = {p->name, p->Clone()};
      } else if (!row.obj) {
        // A row without an object gets a plain item made from its text, so the results hold an
        // object for each row even where the input had none.
        auto plain = std::make_unique<TMySimpleItem>();
        plain->name = row.text;
        hit = {row.text, std::move(plain)};
      } else {
        // Objects of other kinds are dropped from the ranking, since no key text is known for
        // them.
        continue;
      }
      if (ContainsText(hit.key, text)) hits.push_back(std::move(hit));
    }
    // Being stable, the sort leaves keys of equal length in the order of the input rows, which
    // keeps the expected lists predictable.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.key.size() < b.key.size(); });
    fuzzyResults = std::make_unique<TItemList>();
    for (size_t i = 0; i < hits.size() && i < 20; ++i)
      fuzzyResults->Add(hits[i].key, std::move(hits[i].obj));
    // The results also stay behind for FuzzyResults, so a later build can show them as suggestions
    // unless the test resets them.
    return fuzzyResults.get();
  }
  const TItemList* FuzzyResults() override { return fuzzyResults.get(); }
};

class ListContentTest : public ::testing::Test {
 protected:
  TSettings settings;
  // Parsed from the default settings once; a test that changes the order assigns this field, since
  // changing settings.comboorder would not reach it.
  TSourcePositions order = ParseSourceOrder(TSettings().comboorder);
  TIncognitoSettings incognito;
  TExcludeList exclude;
  TKeywordList keywords;
  TShellItemList history, pinned;
  StringList tags;
  TClipList clips;
  std::vector<std::unique_ptr<TMyShellItem>> indexItems;  // null: an entry without item
  std::unique_ptr<TIndexStore> index;  // made from indexItems by Reindex
  // Null stands for no configured index folders; a list that exists counts as configured even when
  // it is empty.
  std::unique_ptr<TScanItemList> scanItems;
  FakePort port;
  TItemList rows;
  TListState state;

  // The list owns the word; the returned pointer lets a test alter it afterwards, for instance to
  // disable it.
  TExeWord* Keyword(StringView names, StringView command = u"", StringView group = u"") {
    auto word = std::make_unique<TExeWord>();
    word->keywords = String(names);
    word->command = String(command);
    word->group = String(group);
    return keywords.Add(std::move(word));
  }
  void History(StringView text, StringView path = u"") {
    // Without a path the row gets no object at all. That matters for duplicates, because a row
    // with an object is not a duplicate of one without.
    history.Add(String(text), path.empty() ? nullptr : Shell(text, path));
  }
  void Index(StringView name) {
    indexItems.push_back(Shell(name, u"c:\\apps\\" + String(name)));
    Reindex();
  }
  // Replaces the whole store, so a pointer taken earlier with index.get() is no longer valid.
  // Tests that edit indexItems directly must call this before the edit shows.
  void Reindex() { index = qxtest::IndexStoreOf(indexItems); }
  // The fuzzy matcher over this fixture's lists, ranking `rows`.
  std::unique_ptr<TItemList> fuzzyResults;
  std::unique_ptr<TListObject> fuzzyCurrent;
  // Hands out addresses of the fixture's fields, not copies. As d.index is the address of the
  // unique_ptr itself, a matcher made from this data also sees a store that Reindex creates later.
  // The fixture must outlive the matcher.
  FuzzyData MatcherData() {
    FuzzyData d;
    d.settings = &settings;
    d.keywords = &keywords;
    d.index = &index;
    d.tags = &tags;
    d.listContent = &rows;
    d.fuzzyResults = &fuzzyResults;
    d.currentItem = &fuzzyCurrent;
    d.exclude = &exclude;
    return d;
  }
  // Builds a new list each time, so a second call replaces the first text rather than adding to
  // it.
  void Exclude(StringView list) {
    TExcludeSettings s;
    s.excludelist = String(list);
    exclude = TExcludeList(s);
  }

  // Builds for the input with the caret at caret (-1: at the end) and returns
  // the row texts joined by "|".
  String Build(StringView text, int caret = -1, TListRequest request = {}, int selLength = 0) {
    TListInput input;
    input.text = String(text);
    // The caret counts 16-bit units, like the size of the text: for "calc" the default of -1
    // becomes 4.
    input.selStart = caret < 0 ? static_cast<int>(text.size()) : caret;
    input.selLength = selLength;
    // Put together anew for each build because index and scanItems are passed as raw pointers, and
    // tests replace both objects between builds.
    const TListData data{settings, order,   incognito,   exclude,     keywords,        history,
                         pinned,   tags,    clips,       index.get(), scanItems.get()};
    BuildListContent(rows, state, input, request, data, port);
    // Objects and header rows are not told apart here; a header shows up as its row text, which
    // Header reproduces for the expected string.
    StringList texts;
    for (const auto& row : rows) texts.push_back(row.text);
    return Join(texts, u"|");
  }
  String Header(StringView name) { return HeaderRowText(name); }
};

// Installs a fake system (folder tests, environment) for one test.
class FakeTools : public TToolsSystem {
 public:
  StringList folders;
  std::optional<String> ExpandEnvironment(const String& text) override {
    // Knows a single variable and returns other text unchanged; the result is never empty as an
    // optional, so a failed expansion is not simulated.
    return ReplaceAllText(text, u"%docs%", u"c:\\docs");
  }
  bool DirectoryExistsQuiet(const String& path) override {
    // An exact comparison, including letter case and a trailing backslash: with "c:\docs" in the
    // list, "c:\docs\" is not reported as a folder.
    return std::find(folders.begin(), folders.end(), path) != folders.end();
  }
};

class ScopedTools {
 public:
  // prev_ is set in the initializer list, before the body installs the new system, so it keeps the
  // one that was active. The object must be declared after the system it installs; it is then
  // destroyed first, and the global does not point to a dead object.
  explicit ScopedTools(TToolsSystem& s) : prev_(&ToolsSystem()) { SetToolsSystem(&s); }
  ~ScopedTools() { SetToolsSystem(prev_); }

 private:
  TToolsSystem* prev_;
};

}  // namespace

// --- Filters ------------------------------------------------------

TEST(ListFilters, MatchingEntries) {
  struct Case {
    const char16_t* search;
    const char16_t* entry;
    bool contains;
    bool match;
    bool words;
  };
  // The match column is the result of MatchListEntry and the words column that of the reference
  // rule. They differ in one row, "to" against "Paint Tool.exe" outside contains mode, where only
  // a later word starts with the text.
  const Case cases[] = {
      {u"", u"abc", false, true, true},
      {u"", u"== x", true, false, false},          // header-like never matches
      {u"x", u"==x", true, false, false},
      {u"ab", u"xABc", true, true, true},
      {u"ab", u"xABc", false, false, false},
      {u"AB", u"abc", false, true, true},
      {u"to", u"Paint Tool.exe", false, false, true},  // word start
      {u"oo", u"Paint Tool.exe", false, false, false},
      {u"to", u"Paint Tool.exe", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.search) + u" / " + c.entry));
    EXPECT_EQ(MatchListEntry(c.search, c.entry, c.contains), c.match);
    EXPECT_EQ(MatchListEntryWords(c.search, c.entry, c.contains), c.words);
  }
}

TEST(ListFilters, DuplicateEntries) {
  TItemList rows;
  rows.Add(u"Readme");
  rows.Add(u"Tool", Shell(u"Tool", u"c:\\a\\tool.exe"));
  const auto same = Shell(u"tool", u"c:\\a\\tool.exe");
  const auto other = Shell(u"tool", u"c:\\b\\tool.exe");
  const auto upper = Shell(u"tool", u"C:\\A\\TOOL.EXE");
  // The same call gives opposite results with the last argument on and off, so the text "readme"
  // counts as already present only when it is on.
  EXPECT_TRUE(IsDuplicateListEntry(rows, u"readme", nullptr, true));
  EXPECT_FALSE(IsDuplicateListEntry(rows, u"readme", nullptr, false));
  EXPECT_FALSE(IsDuplicateListEntry(rows, u"readme", same.get(), true));  // one has an object
  // With objects on both sides the text may differ in case, but the paths must be equal to the
  // letter.
  EXPECT_TRUE(IsDuplicateListEntry(rows, u"TOOL", same.get(), true));
  EXPECT_FALSE(IsDuplicateListEntry(rows, u"tool", other.get(), true));
  EXPECT_FALSE(IsDuplicateListEntry(rows, u"tool", upper.get(), true));  // paths compare exactly
  EXPECT_FALSE(IsDuplicateListEntry(rows, u"tool", nullptr, true));
  EXPECT_FALSE(IsDuplicateListEntry(rows, u"new", nullptr, true));
}

TEST(ListFilters, ProgramHelperNames) {
  // The false rows are near misses: "Webster.exe" begins with "Web" and "Uninstall" ends in
  // "install", yet neither counts as a helper name. "HELP.chm" shows that letter case does not
  // matter.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"User Manual.pdf", true}, {u"Readme.txt", true},   {u"Setup Tool.exe", true},
      {u"My Web Site", true},     {u"HELP.chm", true},     {u"Paint.exe", false},
      {u"Webster.exe", false},    {u"Checkers", false},    {u"Uninstall", false},
      {u"Product DOCUMENTA", true},  // a part that ends the name
      {u"Old Manua", false},         // cut short at the end
      {u"\u00dcber SETUP", true},
  };
  for (const auto& [name, helper] : cases) EXPECT_EQ(IsProgramHelperName(name), helper) << ToUtf8(name);
}

// --- Building -------------------------------------------------------------------------

TEST_F(ListContentTest, PrefixAndSearchText) {
  struct Case {
    const char16_t* text;
    int caret;
    bool matchall;
    const char16_t* prefix;
    const char16_t* search;
  };
  // The prefix is what stays in front of the completed part. In "notepad || calc" it takes 11
  // characters, so the caret at 15 leaves "calc" as the search text. With "a || b || c" and the
  // caret at 6, the last separator lies behind the caret; the prefix is then empty and the earlier
  // separator becomes part of the search text.
  const Case cases[] = {
      {u"notepad || calc", -1, false, u"notepad || ", u"calc"},
      {u"notepad || calc", 3, false, u"", u"not"},  // a separator after the caret
      {u"a || b || c", 6, false, u"", u"a || b"},
      {u"cd c:\\win", -1, false, u"cd ", u"c:\\win"},
      {u"a ||cd c:\\win", -1, false, u"a ||cd ", u"c:\\win"},
      {u"a || cd c:\\win", -1, false, u"a || cd ", u"c:\\win"},
      {u"cd c:\\win", 1, false, u"cd ", u""},  // caret inside the prefix
      {u"x ||", 3, false, u"x ||", u""},        // caret inside the separator
      {u"calc 2+2", 3, false, u"", u"cal"},
      {u"abc", 1, true, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TListRequest request;
    // With matchall on, the search text is empty wherever the caret stands, as the "abc" row
    // shows.
    request.matchall = c.matchall;
    Build(c.text, c.caret, request);
    EXPECT_EQ(state.prefix, c.prefix);
    EXPECT_EQ(state.prefixLength, static_cast<int>(String(c.prefix).size()));
    EXPECT_EQ(state.searchText, c.search);
  }

  // Both keywords exist, but only the one matching the text after the separator may be listed: the
  // prefix takes no part in filtering.
  Keyword(u"notepad");
  Keyword(u"calc");
  EXPECT_EQ(Build(u"notepad || calc"), Header(u"Keywords") + u"|calc");
}

TEST_F(ListContentTest, EmptyInputListsPinnedHistoryAndKeywords) {
  pinned.Add(u"p1");
  pinned.Add(u"p2", Shell(u"p2", u"c:\\p2"));
  History(u"h1");
  History(u"h2");
  Keyword(u"k1,first");
  Keyword(u"k2")->disabled = true;
  // The word was disabled after it had been added, so the list has to be told of the change before
  // the next build.
  keywords.Changed();
  Keyword(u"k3");
  // Must not appear below: empty input brings no indexed items.
  Index(u"indexed.exe");
  EXPECT_EQ(Build(u""), Header(u"Pinned") + u"|p1|p2|" + Header(u"History") + u"|h1|h2|" +
                            Header(u"Keywords") + u"|k1|k3");
  EXPECT_TRUE(state.pinnedShown);
  // Row 0 is the header and row 1 is p1, so p2 with its object is row 2, while it has index 1 in
  // the pinned list.
  EXPECT_EQ(dynamic_cast<TMyShellItem*>(rows.Objects(2))->path, u"c:\\p2");
  EXPECT_NE(rows.Objects(2), pinned.Objects(1));  // a copy

  // The cap is checked before each entry, so a section may pass it by one row.
  settings.maxdropdown = 1;
  // p2 is added while one entry stands, which is not above the cap of 1; the header is not
  // counted. With two entries present, the history and keyword sections add nothing.
  EXPECT_EQ(Build(u""), Header(u"Pinned") + u"|p1|p2");

  // Typed text: no pinned section.
  settings.maxdropdown = 75;
  EXPECT_EQ(Build(u"k"), Header(u"Keywords") + u"|k1|k3");
  EXPECT_FALSE(state.pinnedShown);
}

TEST_F(ListContentTest, DashListsCommandsThenMatches) {
  History(u"a-b");
  History(u"x");
  History(u"-lead");
  Keyword(u"my-tool");
  Keyword(u"other");
  // Built from the same table the builder uses, so a new command row does not break this test.
  String commands = Header(u"Commands");
  for (StringView c : kCommandRows) commands += u"|" + String(c);
  EXPECT_EQ(Build(u"-"), commands + u"|" + Header(u"History") + u"|a-b|-lead|" +
                             Header(u"Keywords") + u"|my-tool");
  // Outside contains mode a dash in the middle no longer counts: "a-b" and "my-tool" drop out and
  // only "-lead" is left.
  settings.searchtype = 0;
  EXPECT_EQ(Build(u"-"), commands + u"|" + Header(u"History") + u"|-lead");
  settings.commandslast = true;
  EXPECT_EQ(Build(u"-"), Header(u"History") + u"|-lead|" + commands);
}

TEST_F(ListContentTest, SourceOrderDecidesSections) {
  Keyword(u"calc");
  History(u"calc.exe");
  Index(u"calculator.exe");
  // Placed in the port beforehand because these builds do no ranking of their own; the suggestions
  // section just reads what FuzzyResults returns.
  port.fuzzyResults = std::make_unique<TItemList>();
  port.fuzzyResults->Add(u"calculus", Shell(u"calculus", u"c:\\calculus"));
  port.fuzzyResults->Add(u"calc", std::make_unique<TExeWord>());  // listed already

  EXPECT_EQ(Build(u"calc"), Header(u"History") + u"|calc.exe|" + Header(u"Keywords") + u"|calc|" +
                                Header(u"Suggestions") + u"|calculus|" +
                                Header(u"Indexed items") + u"|calculator.exe");
  // The sections take two rows each, header and entry, so the suggestion is row 5. It must carry
  // the object and not just the text.
  EXPECT_NE(dynamic_cast<TMyShellItem*>(rows.Objects(5)), nullptr);

  // A source that the order does not name is left out altogether, which is why suggestions and
  // indexed items vanish here.
  order = ParseSourceOrder(u"Keywords,History");
  EXPECT_EQ(Build(u"calc"), Header(u"Keywords") + u"|calc|" + Header(u"History") + u"|calc.exe");

  // Suggestions need fuzzy matching over keywords.
  order = ParseSourceOrder(TSettings().comboorder);
  // The port still holds "calculus", which matches "calcu" as well, so its absence shows that the
  // setting alone switches the section off.
  settings.autoshort = 0;
  EXPECT_EQ(Build(u"calcu"), Header(u"Indexed items") + u"|calculator.exe");
}

TEST_F(ListContentTest, KeywordRowText) {
  // A row shows the name that matched, not always the first one: "edi" gives "editor". When the
  // word is found through its tag instead, the first name, "np", is shown.
  Keyword(u"np,Notepad,editor", u"", u"office");
  // Quote marks keep a tag with a blank together, so this group holds two tags, Office Tools and
  // misc.
  Keyword(u"zz", u"", u"\"Office Tools\" misc");
  Keyword(u"off", u"", u"office")->disabled = true;
  Keyword(u"qq", u"", u"\"say \"\"hi\"\"\"");  // the tag: say "hi"
  keywords.Changed();
  tags = {u"misc", u"office", u"Office Tools", u"say \"hi\""};
  const String kw = Header(u"Keywords");
  EXPECT_EQ(Build(u"edi"), kw + u"|editor");
  EXPECT_EQ(Build(u"pad"), kw + u"|notepad");  // contains mode, lower case
  settings.searchtype = 0;
  EXPECT_EQ(Build(u"pad"), u"");
  EXPECT_EQ(Build(u"n"), kw + u"|np");
  // A tag typed as the input lists its keywords under their default names.
  EXPECT_EQ(Build(u"MISC "), kw + u"|zz");
  // "zz" is not listed although its tag begins with "Office": the input must equal a whole tag.
  // "off" carries the tag but is disabled.
  EXPECT_EQ(Build(u"office"), kw + u"|np");
  EXPECT_EQ(Build(u"SAY \"HI\""), kw + u"|qq");  // a tag written with doubled quote marks
  settings.listisolatetags = true;
  EXPECT_EQ(Build(u"office tools"), Header(u"Tag keywords") + u"|zz");
}

TEST_F(ListContentTest, DuplicatesAndHeaders) {
  History(u"Readme");
  History(u"readme");
  pinned.Add(u"pin");
  // Neither history row has an object, so the texts alone decide, and they differ only in case.
  // The first one in list order is kept.
  EXPECT_EQ(Build(u"read"), Header(u"History") + u"|Readme");
  settings.noduplicates = false;
  EXPECT_EQ(Build(u"read"), Header(u"History") + u"|Readme|readme");
  settings.pinnedheader = false;
  EXPECT_EQ(Build(u""), u"pin|" + Header(u"History") + u"|Readme|readme");
  // Turning this off removes the pinned header too, even with pinnedheader on.
  settings.comboheaders = false;
  settings.pinnedheader = true;
  EXPECT_EQ(Build(u""), u"pin|Readme|readme");
}

TEST_F(ListContentTest, ExcludeListHidesEntries) {
  History(u"secret plan");
  History(u"plain");
  Exclude(u"SECRET");
  // Without the exclude list "secret plan" would match as well, since it holds "pl"; the excluded
  // word itself need not be typed.
  EXPECT_EQ(Build(u"pl"), Header(u"History") + u"|plain");
}

TEST_F(ListContentTest, IndexedItemsOrderAndLimits) {
  // The two tool names that sort as helpers come first in the index, so the expected order can
  // only arise if they are held back until the ordinary matches are out.
  Index(u"Setup Tool.exe");
  Index(u"Install Tool.exe");
  Index(u"Paint.exe");
  Index(u"Tetris.exe");
  indexItems.push_back(nullptr);  // an entry without item
  Reindex();
  struct Case {
    int searchtype;
    const char16_t* search;
    int maxdropdown;
    bool scanConfigured;
    const char16_t* rows;  // after the header
  };
  const Case cases[] = {
      {1, u"t", 75, false, u"Paint.exe|Tetris.exe|Setup Tool.exe|Install Tool.exe"},
      {0, u"t", 75, false, u"Tetris.exe|Setup Tool.exe|Install Tool.exe"},  // word starts
      // The deferred rows gathered before the cap follow without it.
      {1, u"t", 1, false, u"Paint.exe|Tetris.exe|Setup Tool.exe|Install Tool.exe"},
      {1, u"", 75, false, u""},
      // Fuzzy matching covers configured index folders instead.
      {1, u"t", 75, true, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.search) + " " + std::to_string(c.maxdropdown));
    settings.searchtype = c.searchtype;
    settings.maxdropdown = c.maxdropdown;
    scanItems = c.scanConfigured ? std::make_unique<TScanItemList>() : nullptr;
    // A section without rows must not leave its header behind, so an empty expectation means no
    // rows at all.
    const String expected = *c.rows ? Header(u"Indexed items") + u"|" + c.rows : String();
    EXPECT_EQ(Build(c.search), expected);
  }
  settings.maxdropdown = 75;
  // The last case left a scan list in place, which would suppress the section in the builds that
  // follow.
  scanItems.reset();
  // An excluded helper is skipped when its group's turn comes.
  settings.searchtype = 1;
  settings.maxdropdown = 2;
  EXPECT_EQ(Build(u"t"), Header(u"Indexed items") + u"|Paint.exe|Tetris.exe|Setup Tool.exe|Install Tool.exe");
  Exclude(u"SETUP");
  // Only the excluded name is missing; the helper after it is still listed, so skipping one does
  // not end the group.
  EXPECT_EQ(Build(u"t"), Header(u"Indexed items") + u"|Paint.exe|Tetris.exe|Install Tool.exe");
  Exclude(u"");
  settings.maxdropdown = 75;
  settings.dropprograms = false;
  EXPECT_EQ(Build(u"paint"), u"");
  // dropprograms is still off here. With a scan list present and autoshortalways off, the section
  // is shown all the same.
  scanItems = std::make_unique<TScanItemList>();
  settings.autoshortalways = false;
  EXPECT_EQ(Build(u"paint"), Header(u"Indexed items") + u"|Paint.exe");
}

TEST_F(ListContentTest, FileSystemSectionListsTheTypedFolder) {
  port.folderListing.Add(u"c:\\Windows");
  port.folderListing.Add(u"c:\\secret.txt");
  port.folderListing.Add(u"c:\\boot.ini");
  TExcludeSettings ex;
  ex.excludelist = u"secret";
  // Needed for the exclude word to act on the file system section in this test.
  ex.excludefilesystem = true;
  exclude = TExcludeList(ex);
  // The word before the path goes into the prefix, so only "c:\w" is listed. "c:\boot.ini" stays
  // although it does not start with the typed text, which shows that the rows of the listing are
  // not filtered again by it.
  EXPECT_EQ(Build(u"x c:\\w"), Header(u"File system") + u"|c:\\Windows|c:\\boot.ini");
  EXPECT_EQ(port.listedPaths, StringList{u"c:\\w"});
  EXPECT_EQ(Build(u"w"), u"");  // not path-like
}

TEST_F(ListContentTest, IncognitoCodes) {
  pinned.Add(u"pin");
  History(u"hist");
  Keyword(u"kw");
  Keyword(u"tk", u"$TAGS$");
  tags = {u"tagx"};
  port.folderListing.Add(u"c:\\a");
  struct Case {
    const char16_t* config;
    const char16_t* input;
    String rows;
  };
  const String p = Header(u"Pinned") + u"|pin", h = Header(u"History") + u"|hist",
               k = Header(u"Keywords") + u"|kw|tk";
  // The expected rows show what a code leaves over: with empty input, 2 takes away the history and
  // 7 leaves only the pinned rows. Code 4 hides the keyword rows, yet "tk" still opens the tag
  // list, so a hidden keyword keeps working as a list command.
  const Case cases[] = {
      {u"", u"", p + u"|" + h + u"|" + k},
      {u"3", u"", u""},
      {u"7", u"", p},
      {u"p", u"", h + u"|" + k},
      {u"2", u"", p + u"|" + k},
      {u"4", u"", u""},
      {u"4", u"tk", Header(u"Tags") + u"|tagx"},
      {u"", u"c:\\", Header(u"File system") + u"|c:\\a"},
      {u"5", u"c:\\", u""},
      {u"6", u"tk", u""},  // the tags command still hides the other sections
      {u"all", u"", u""},
  };
  // Stays on for the whole table; the rows with an empty code show that the switch alone hides
  // nothing.
  incognito.incognito = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.config) + u" / " + c.input));
    incognito.incognitoconfig = c.config;
    EXPECT_EQ(Build(c.input), c.rows);
  }
}

// --- List commands and the forced folder ------------------------------------------------

TEST_F(ListContentTest, ClipboardCommandListsAndRanks) {
  Keyword(u"clip", u"$CLIPBOARD$");
  History(u"clip");
  for (const char16_t* text : {u"one", u"two{BR}lines", u"mail me"}) {
    auto item = std::make_unique<TMyClipItem>();
    item->clipb = text;
    item->ts = 45000.5;
    clips.Add(text, std::move(item));
  }
  const String clip = Header(u"Clipboard");
  // Clips are listed in reverse order of adding: "mail me" went in last and comes first.
  EXPECT_EQ(Build(u"clip"), clip + u"|mail me|two{BR}lines|one");
  const auto* first = dynamic_cast<TMyClipItem*>(rows.Objects(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->clipb, u"mail me");
  EXPECT_EQ(first->ts, 45000.5);

  // Other sections follow when the list command is not alone; the keyword
  // row is a duplicate of the history row.
  settings.specialsolo = false;
  EXPECT_EQ(Build(u"clip"), clip + u"|mail me|two{BR}lines|one|" + Header(u"History") + u"|clip");
  settings.specialsolo = true;

  // The blanks around the typed word are not part of the query, as the recorded text "mail" shows.
  EXPECT_EQ(Build(u"clip  mail "), clip + u"|mail me");
  EXPECT_EQ(port.rankedText, u"mail");
  ASSERT_NE(dynamic_cast<TMyClipItem*>(rows.Objects(1)), nullptr);

  // A ranking keeps at most 20 rows.
  for (int i = 0; i < 30; ++i) clips.Add(u"mail " + IntToStr(i), std::make_unique<TMyClipItem>());
  Build(u"clip mail");
  // 31 clips hold "mail"; 20 ranked rows and the header make 21.
  EXPECT_EQ(rows.Count(), 21);

}

TEST_F(ListContentTest, ListCommandNeedsTheCaretPastTheKeyword) {
  Keyword(u"cb", u"$CLIPBOARD$");
  clips.Add(u"box", std::make_unique<TMyClipItem>());
  struct Case {
    const char16_t* text;
    int caret;
    int selLength;
    bool listed;
  };
  // What counts is the end of the selection: caret 0 with 2 selected characters reaches position 2
  // and lists, with 1 it does not. Once text follows the keyword, the caret must also be past the
  // blank, so in "cb x" position 3 works and position 2 does not.
  const Case cases[] = {
      {u"cb", 2, 0, true},   {u"cb", 1, 0, false}, {u"cb", 0, 2, true},
      {u"cb", 0, 1, false},  {u"cb x", 3, 0, true}, {u"cb x", 2, 0, false},
      {u"CB", -1, 0, true},  {u"cbx", -1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " " + std::to_string(c.caret));
    Build(c.text, c.caret, {}, c.selLength);
    // The count is tested first because a build that lists nothing leaves no row 0 to read.
    EXPECT_EQ(rows.Count() > 0 && rows.Strings(0) == Header(u"Clipboard"), c.listed);
  }
  keywords[0]->disabled = true;
  keywords.Changed();
  port.fuzzyResults.reset();  // the ranking above left suggestions behind
  EXPECT_EQ(Build(u"cb"), u"");
}

TEST_F(ListContentTest, FirstListCommandTokenWins) {
  Keyword(u"lc");
  Keyword(u"run");
  History(u"run fast");
  History(u"plain text");
  tags = {u"t1"};
  clips.Add(u"copied", std::make_unique<TMyClipItem>());
  port.folders[u"rfRecent"].Add(u"doc.lnk", Shell(u"doc.lnk", u"c:\\r\\doc.lnk"));
  // The cached folder holds a header-like name, which must not come out as an entry.
  port.folders[u"rfRecent"].Add(u"===== x", Shell(u"===== x", u"c:\\r\\x"));
  port.windows = {{u"Editor", 7}, {u"  ", 8}, {u"Mail", 9}};
  struct Case {
    const char16_t* command;
    String rows;
  };
  // The order in the command does not matter: $RECENT$ stands last in the first row and still
  // wins. Going down the table the winner is taken away each time, which gives the ranking recent,
  // tags, applications, clipboard, keyword history, history. The second row also shows that lower
  // case and $groups$ are accepted.
  const Case cases[] = {
      {u"$HISTORY$ $KWHISTORY$ $CLIPBOARD$ $APPS$ $TAGS$ $RECENT$",
       Header(u"Recent docs") + u"|doc.lnk"},
      {u"$apps$ $groups$", Header(u"Tags") + u"|t1"},
      {u"$CLIPBOARD$ $APPS$", Header(u"Applications") + u"|Editor|Mail"},
      {u"$HISTORY$ $CLIPBOARD$", Header(u"Clipboard") + u"|copied"},
      {u"$HISTORY$ $KWHISTORY$", Header(u"History") + u"|run fast"},
      {u"$HISTORY$", Header(u"History") + u"|run fast|plain text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command));
    keywords[0]->command = c.command;
    EXPECT_EQ(Build(u"lc"), c.rows);
  }
  EXPECT_EQ(port.cacheRequests.front(), u"rfRecent|.lnk");
  keywords[0]->command = u"$APPS$";
  Build(u"lc");
  const auto* window = dynamic_cast<TMyWindowItem*>(rows.Objects(2));
  ASSERT_NE(window, nullptr);
  // The window with the blank title is skipped, so row 2 is Mail with handle 9 and not the window
  // with handle 8.
  EXPECT_EQ(window->hand, 9u);
}

TEST_F(ListContentTest, HistoryCommandsListUnfilteredSectionsAfter) {
  Keyword(u"h", u"$HISTORY$");
  History(u"h one");
  History(u"abc", u"c:\\abc");
  pinned.Add(u"pin");
  const String special = Header(u"History") + u"|h one|abc";
  // "abc" does not match the typed "h": the command lists the history without filtering by its own
  // keyword.
  EXPECT_EQ(Build(u"h"), special);
  EXPECT_EQ(state.searchText, u"h");
  EXPECT_NE(dynamic_cast<TMyShellItem*>(rows.Objects(2)), nullptr);

  // The emptied search text lets the pinned section and unfiltered keywords in.
  const String rest = u"|" + Header(u"Pinned") + u"|pin|" + Header(u"Keywords") + u"|h";
  TListRequest reverse;
  reverse.reverse = true;
  // Reverse has the same effect as specialsolo off: the other sections follow the special one.
  EXPECT_EQ(Build(u"h", -1, reverse), special + rest);
  settings.specialsolo = false;
  EXPECT_EQ(Build(u"h"), special + rest);

  keywords[0]->command = u"$KWHISTORY$";
  // The keyword history takes "h one" first, so the normal history section that follows has only
  // "abc" left; the entry already listed is not repeated.
  EXPECT_EQ(Build(u"h"), Header(u"History") + u"|h one|" + Header(u"Pinned") + u"|pin|" +
                            Header(u"History") + u"|abc|" + Header(u"Keywords") + u"|h");

  // Capped while no ranking text is typed.
  settings.specialsolo = true;
  settings.maxdropdown = 0;
  keywords[0]->command = u"$HISTORY$";
  // A cap of 0 still lets one row in, since no entry is above it when the first is added.
  EXPECT_EQ(Build(u"h"), Header(u"History") + u"|h one");
  // "abc" is the second history row and would never be reached under the cap, so its presence
  // shows that all rows are gathered when there is text to rank.
  EXPECT_EQ(Build(u"h b"), Header(u"History") + u"|abc");
}

TEST_F(ListContentTest, TagsCommandRanksPlainRows) {
  Keyword(u"tg", u"$TAGS$");
  tags = {u"alpha", u"alphabet", u"beta"};
  EXPECT_EQ(Build(u"tg"), Header(u"Tags") + u"|alpha|alphabet|beta");
  EXPECT_EQ(rows.Objects(1), nullptr);
  EXPECT_EQ(Build(u"tg al"), Header(u"Tags") + u"|alpha|alphabet");
  // The first build had no text to rank, so the three come from the second one alone: tags are
  // wrapped in plain items for the ranking, and the checks below make sure that the wrappers do
  // not stay in the list.
  EXPECT_EQ(port.rankedPlainItems, 3);
  EXPECT_EQ(rows.Objects(1), nullptr);
  EXPECT_EQ(rows.Objects(2), nullptr);
}

TEST_F(ListContentTest, ForcedFolderIsHeadedByTheInputFolder) {
  FakeTools tools;
  tools.folders = {u"c:\\docs"};
  ScopedTools scoped(tools);
  // Keyed by the forced folder with its trailing backslash, because the port looks names up
  // exactly. The header comes from the input instead, so the two may differ.
  TShellItemList& folder = port.folders[u"c:\\docs\\"];
  folder.Add(u"a.txt", Shell(u"a.txt", u"c:\\docs\\a.txt"));
  folder.Add(u"secret.txt", Shell(u"secret.txt", u"c:\\docs\\secret.txt"));
  folder.Add(u"A.TXT", Shell(u"A.TXT", u"c:\\docs\\a.txt"));  // the same file again
  Exclude(u"secret");
  History(u"a.txt");
  struct Case {
    const char16_t* input;
    const char16_t* header;
  };
  // Quote marks are stripped and variables expanded before the folder test. Text that yields no
  // folder, such as "Notes", is used as the header itself.
  const Case cases[] = {
      {u"c:\\docs\\file.txt", u"c:\\docs\\"},  // not a folder: its folder part
      {u"\"c:\\docs\"", u"c:\\docs"},
      {u"%docs%", u"c:\\docs"},
      {u"Notes", u"Notes"},
  };
  TListRequest request;
  request.matchall = true;
  request.forceinput = u"c:\\docs\\";
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.input));
    EXPECT_EQ(Build(c.input, -1, request), Header(c.header) + u"|a.txt");
  }
  // Nothing follows the "|" because a forced folder is requested without a mask, unlike the recent
  // documents with ".lnk".
  EXPECT_EQ(port.cacheRequests.back(), u"c:\\docs\\|");
  EXPECT_EQ(dynamic_cast<TMyShellItem*>(rows.Objects(1))->path, u"c:\\docs\\a.txt");

  // With the special section not alone the search text is the folder.
  settings.specialsolo = false;
  // Lets the file system section show which search text it was given; the path recorded by the
  // port is checked below.
  port.folderListing.Add(u"c:\\docs\\sub");
  EXPECT_EQ(Build(u"c:\\docs\\file.txt", -1, request),
            Header(u"c:\\docs\\") + u"|a.txt|" + Header(u"File system") + u"|c:\\docs\\sub");
  EXPECT_EQ(port.listedPaths.back(), u"c:\\docs\\");
}

namespace {

// Lets a matcher be built without a window: queries answer empty or false and actions do nothing.
class QuietInput : public LauncherInputPort {
 public:
  String InputText() override { return {}; }
  bool IsIdleInfoShown() override { return false; }
  bool CommandWindowVisible() override { return false; }
  void SetNewWord(const String&, bool, bool) override {}
  void SetInputText(const String&) override {}
  void SelectInput(int, int) override {}
  void SetIconForCurrentWord(const String&, const TListObject*, bool) override {}
  void SetLastSetText(const String&) override {}
  void ProcessMessages() override {}
  String SearchExePath(const String&) override { return {}; }
  bool IsCalcInput(const String&) override { return false; }
};

// The program's matcher behind the ranking; no folders or windows.
class MatcherPort : public TMatcherListPort {
 public:
  using TMatcherListPort::TMatcherListPort;
  const TItemList& ListFolderForCompletion(const String&) override { return empty_; }
  const TShellItemList* RefreshFolderCache(const String&, const String&) override { return nullptr; }
  void EnumOpenWindows(TWindowList&) override {}

 private:
  // A member because ListFolderForCompletion returns a reference, which has to stay valid after
  // the call.
  TItemList empty_;
};

}  // namespace

TEST_F(ListContentTest, RanksWithTheFuzzyMatcher) {
  Keyword(u"clip", u"$CLIPBOARD$");
  for (const char16_t* text : {u"email draft", u"one", u"mail me", u"xyz"})
    clips.Add(text, std::make_unique<TMyClipItem>());
  // Points the matcher at the fixture's rows, so ranking works only for builds that write into
  // that list. The matcher, the input and this data must all live until the last build.
  const FuzzyData fuzzyData = MatcherData();
  QuietInput input;
  TFuzzyMatcher matcher(fuzzyData, input);
  MatcherPort matcherPort(matcher);

  TListInput typed;
  typed.text = u"clip mail";
  typed.selStart = 9;
  const TListData data{settings, order,   incognito,   exclude,     keywords,        history,
                       pinned,   tags,    clips,       index.get(), scanItems.get()};
  BuildListContent(rows, state, typed, {}, data, matcherPort);
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows.Strings(0), Header(u"Clipboard"));
  EXPECT_EQ(rows.Strings(1), u"mail me");  // the whole word outranks "email"
  EXPECT_EQ(rows.Strings(2), u"email draft");
  EXPECT_NE(dynamic_cast<TMyClipItem*>(rows.Objects(1)), nullptr);

  // Rows other than the matcher's own cannot be ranked and stay as built.
  TItemList other;
  BuildListContent(other, state, typed, {}, data, matcherPort);
  // The header and all four clips, among them "one" and "xyz", which do not match "mail".
  EXPECT_EQ(other.Count(), 5);
}

// The search folds the text as it reads it: it finds exactly what folding
// the text first finds, from any position, whether few or many characters
// fold to a needle's character (here, under a mapping that also folds the
// accented a's to A), in a text of 16 bits and in one of bytes (where a
// needle character only characters beyond a byte fold to is never found).
TEST(FoldedSearch, FindsWhatFoldingTheTextFinds) {
  // Puts the built-in mapping in force before the table below is filled from UpperChar.
  SetPlatformCaseMapping(nullptr, nullptr);
  // Static because a lambda without captures, as the function pointer needs, can use only
  // variables with static storage. The table also saves the mapping from calling UpperChar while
  // it is itself the installed mapping.
  static std::vector<char16_t> builtin(0x10000);
  for (uint32_t c = 0; c < 0x10000; ++c) builtin[c] = UpperChar(static_cast<char16_t>(c));
  const CaseMapFn accentsToA = [](char16_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      const char16_t c = text[i];
      text[i] = (c >= 0xC0 && c <= 0xC5) || (c >= 0xE0 && c <= 0xE5) ? u'A' : builtin[c];
    }
  };
  // Chosen for characters that share an upper case across the byte border: the long s folds to S
  // and the dotless i to I, while the upper case of the y with diaeresis lies beyond a byte. The
  // three sigmas fold together.
  const String alphabet = u"aAbsS-\u0131\u017f\u00e4\u00c4\u03c3\u03c2\u03a3\u0444\u00ff";
  String narrowAlphabet;
  for (const char16_t c : alphabet)
    if (c < 0x100) narrowAlphabet += c;
  // A fixed seed gives the same texts and needles on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (const CaseMapFn upper : {CaseMapFn{}, accentsToA}) {
    SCOPED_TRACE(upper ? "accents folded to A" : "built-in mapping");
    SetPlatformCaseMapping(upper, nullptr);
    for (const bool bytes : {false, true}) {
      SCOPED_TRACE(bytes ? "bytes" : "16 bits");
      // Only the text is limited to bytes; needles still come from the full alphabet, so some hold
      // characters that cannot occur in it.
      const String& letters = bytes ? narrowAlphabet : alphabet;
      String text;
      for (int i = 0; i < 300; ++i) text += letters[rng() % letters.size()];
      std::string narrow;
      for (const char16_t c : text) narrow += static_cast<char>(c);
      int hits = 0;
      for (int n = 0; n < 400; ++n) {
        String needle;
        for (size_t k = 1 + rng() % 4; k > 0; --k) needle += alphabet[rng() % alphabet.size()];
        // Folded after the mapping under test is installed, since the search expects a needle
        // already in upper case under that same mapping.
        const String folded = UpperCase(needle);
        const size_t from = rng() % 40;
        size_t expected = StringView::npos;
        // The plain reference: try each start from "from" on and stop at the first hit. The bound
        // on i keeps text[i + k] inside the text.
        for (size_t i = from; i + folded.size() <= text.size() && expected == StringView::npos; ++i) {
          size_t k = 0;
          while (k < folded.size() && UpperChar(text[i + k]) == folded[k]) ++k;
          if (k == folded.size()) expected = i;
        }
        const TFoldedSearch search(folded);
        if (bytes) {
          ASSERT_EQ(search.Find(std::string_view(narrow), from), expected) << ToUtf8(needle) << " from " << from;
          // A prefix of the rest of the text is the same as a first hit exactly at "from", so one
          // reference result checks both methods.
          ASSERT_EQ(search.IsPrefixOf(std::string_view(narrow).substr(from)), expected == from) << ToUtf8(needle);
        } else {
          ASSERT_EQ(search.Find(text, from), expected) << ToUtf8(needle) << " from " << from;
        }
        hits += expected != StringView::npos;
      }
      // Guards against an empty proof: without enough real hits the loop would mostly compare "not
      // found" with "not found".
      EXPECT_GT(hits, 100);
    }
  }
  // The mapping is global to the program, so the built-in one is put back for the tests that
  // follow.
  SetPlatformCaseMapping(nullptr, nullptr);
}

// The indexed-items section searches the index's names, one block of text,
// instead of every item; it must find exactly the names the item test finds,
// also where a match would run from one name into the next.
TEST_F(ListContentTest, IndexNameBlockFindsWhatTheItemTestFinds) {
  std::mt19937 rng(5);
  // Joined at random with the separators, the pieces give words that start inside names, plus
  // characters such as the sharp s, the dotless i and the sigmas, where folding is most likely to
  // go wrong.
  const char16_t* pieces[] = {u"Note", u"pad", u"SET", u"up", u"W\u00efn", u"dow", u"\u00c4R", u"ger",
                              u"stra\u00dfe", u"inst", u"read", u"me", u"Tool", u"help", u"x", u"AB",
                              u"D\u0131sk", u"\u03a3\u03bf\u03c2"};
  const char16_t* separators[] = {u"", u" ", u"-", u"."};
  for (int i = 0; i < 600; ++i) {
    String name;
    for (size_t n = 1 + rng() % 4; n > 0; --n) {
      name += pieces[rng() % std::size(pieces)];
      name += separators[rng() % std::size(separators)];
    }
    if (i % 40 == 0) name = u"==" + name;
    // Entries without an item are spread among the others, so positions in the index must keep
    // counting them.
    indexItems.push_back(i % 25 == 0 ? nullptr : Shell(name, u"c:\\apps\\" + name));
  }
  for (const char16_t* name : {u"xab", u"cdx", u"Paint.exe", u"Paint.exe"})  // 'abcd' runs from xab into cdx
    indexItems.push_back(Shell(name, u"c:\\apps\\" + String(name)));
  Reindex();

  const char16_t* searches[] = {u"note",  u"NOTE", u"e",   u"abcd",  u"xab",     u"\u00e4r",
                                u"ger st", u"inst", u"help", u"up tool", u"p",      u"zz",
                                u"stra\u00dfe", u"==", u"-",    u"paint",  u"me.x",  u"win",
                                u"disk", u"\u03c3", u"\u03c3\u03bf\u03c3"};
  int found = 0;
  for (const bool containsMode : {true, false}) {
    for (const char16_t* search : searches) {
      SCOPED_TRACE(ToUtf8(search) + (containsMode ? " contains" : " starts"));
      std::vector<size_t> expected, visited;
      for (size_t i = 0; i < index->Count(); ++i)
        if (index->HasItem(i) && MatchListEntryWords(search, index->Name(i), containsMode)) expected.push_back(i);
      for (size_t c = 0; c < index->Chunks(); ++c) {
        // The callback gets a position within its chunk, so the chunk's start is added to get the
        // index entry. Returning true goes on to the next match.
        ForEachFoldedMatch(index->Names(c), search, containsMode, [&](size_t k) {
          const size_t i = index->ChunkStart(c) + k;
          // The block holds nothing but names, so empty entries and header-like names have to be
          // dropped after the search.
          if (index->HasItem(i) && !StartsWith(index->Name(i), u"==")) visited.push_back(i);
          return true;
        });
      }
      // Compares the order too: the matches must come in index order across chunks, with no entry
      // reported twice.
      EXPECT_EQ(visited, expected);
      found += static_cast<int>(expected.size());
    }
  }
  EXPECT_GT(found, 400);

  // Through the list: nothing for the text that only runs across two names,
  // the duplicate listed once, and a new index seen at the next build.
  const FuzzyData fuzzyData = MatcherData();
  QuietInput input;
  TFuzzyMatcher matcher(fuzzyData, input);
  MatcherPort folding(matcher);
  const auto build = [&](StringView search) {
    TListInput typed;
    typed.text = String(search);
    typed.selStart = static_cast<int>(search.size());
    // Built inside the lambda because Reindex replaces the store between calls, and a pointer kept
    // from before would dangle.
    const TListData data{settings, order, incognito, exclude, keywords, history,
                         pinned,   tags,  clips,     index.get(), nullptr};
    BuildListContent(rows, state, typed, {}, data, folding);
    String listed;
    for (const auto& row : rows) {
      listed += row.text;
      // The path is added so that the result shows which item a row carries, not just its name.
      if (const auto* item = dynamic_cast<const TMyShellItem*>(row.obj.get())) listed += u"@" + item->path;
      listed += u"|";
    }
    return listed;
  };
  settings.searchtype = 1;
  EXPECT_EQ(build(u"abcd"), u"");
  EXPECT_EQ(build(u"paint.exe"), Header(u"Indexed items") + u"|Paint.exe@c:\\apps\\Paint.exe|");
  indexItems[1] = Shell(u"Renamed Tool", u"c:\\apps\\renamed");
  // The store is made from the items at this moment, so replacing an entry in indexItems has no
  // effect until this call.
  Reindex();
  EXPECT_EQ(build(u"renamed t"), Header(u"Indexed items") + u"|Renamed Tool@c:\\apps\\renamed|");
}

TEST(ListContentGlobals, BuildUpdatesTheProgramWideState) {
  // The globals are shared with the other tests in the program, so the settings are copied here
  // and put back at the end.
  const TSettings saved = Settings;
  Settings = TSettings();
  // The source order is derived from the settings and does not follow them by itself, so it is
  // parsed again after each change, here and at the end.
  ParseSourceOrders();
  HistoryList.Add(u"calc");
  FakePort port;
  TListInput input;
  input.text = u"a || ca";
  // The caret stands at the end of the 7 characters; the prefix "a || " takes 5 of them and leaves
  // "ca".
  input.selStart = 7;
  BuildListContent(input, {}, port);
  ASSERT_EQ(ListContent.Count(), 2);
  EXPECT_EQ(ListContent.Strings(1), u"calc");
  EXPECT_EQ(ListPrefix, u"a || ");
  EXPECT_EQ(ListPrefixLength, 5);
  EXPECT_EQ(ListSearchText, u"ca");
  EXPECT_FALSE(PinnedShown);

  // A build that ends before the list command keeps the last search text.
  Settings.incognito = true;
  Settings.incognitoconfig = u"3";
  input.text.clear();
  input.selStart = 0;
  BuildListContent(input, {}, port);
  EXPECT_EQ(ListContent.Count(), 0);
  EXPECT_EQ(ListSearchText, u"ca");
  // Unlike the search text, the prefix has been updated, so it is set before the point where this
  // build ends.
  EXPECT_EQ(ListPrefix, u"");

  HistoryList.Clear();
  Settings = saved;
  ParseSourceOrders();
}
