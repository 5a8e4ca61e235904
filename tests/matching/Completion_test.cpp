#include "matching/Completion.h"

#include <gtest/gtest.h>

#include "matching/FuzzyFakes.h"

using namespace qx;
using qxtest::LauncherFixture;

namespace {

std::string U(const String& s) { return ToUtf8(s); }
std::vector<std::string> Texts(const TItemList& list) {
  std::vector<std::string> out;
  for (const auto& row : list) out.push_back(ToUtf8(row.text));
  return out;
}

// Typing: the word is the line up to the caret, which stands at its end.
// Typing starts again from the first match.
bool Type(LauncherFixture& f, const String& word, bool* isshell = nullptr) {
  f.state.CompletionIndex = 0;
  f.line.text = word;
  bool shell = false;
  const bool done =
      f.completion.SetAutoCompletion(kCompleteTyping, false, word, static_cast<int>(word.size()), true, shell);
  if (isshell) *isshell = shell;
  return done;
}

// Tab or Shift+Tab: the whole line, the caret where the typed text ends. The
// key handler drops the current item first.
bool Step(LauncherFixture& f, int index, int caret, bool calccount = false) {
  f.matcher.ClearCurrentItem(true);
  f.state.CompletionIndex = index;
  bool shell = false;
  return f.completion.SetAutoCompletion(kCompleteStepping, calccount, f.line.text, caret, true, shell);
}

void AddFolderTree(LauncherFixture& f) {
  f.folders.tree[u"c:\\"] = {{u"Windows", true}, {u"win.ini", false}, {u"users", true},
                             {u"winnt.log", false}, {u"WinApps", true}};
  f.system.folders = {u"c:", u"c:\\Windows", u"c:\\WinApps", u"c:\\users"};
}

}  // namespace

TEST(SourceOrder, ParsesPositions) {
  struct Case {
    const char16_t* order;
    int history, keywords, fileSystem, indexed;
  };
  const Case cases[] = {
      {u"Keywords,\"Indexed items\",History,\"File system\"", 2, 0, 3, 1},
      {u"History,Keywords", 0, 1, -1, -1},
      {u"history keywords", 0, 1, -1, -1},         // a blank separates too
      {u"File system,History", 2, -1, -1, -1},     // unquoted names with blanks fall apart
      {u"\"FILE SYSTEM\",History,History", 1, -1, 0, -1},
      {u"", -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    const TSourcePositions p = ParseSourceOrder(c.order);
    EXPECT_EQ(p.history, c.history) << U(c.order);
    EXPECT_EQ(p.keywords, c.keywords) << U(c.order);
    EXPECT_EQ(p.fileSystem, c.fileSystem) << U(c.order);
    EXPECT_EQ(p.indexedItems, c.indexed) << U(c.order);
  }
}

TEST(SetAutoCompletion, TypingCompletesFromTheFirstSource) {
  struct Case {
    const char16_t* autoorder;
    const char16_t* word;
    const char* line;      // nullptr: nothing completes
    const char* selected;
  };
  const Case cases[] = {
      {nullptr, u"no", "notepad", "tepad"},
      {nullptr, u"NO", "notepad", "tepad"},                   // names come in lower case
      {nullptr, u"ed", "editor", "itor"},                     // any of a keyword's names
      {nullptr, u"go", "google ", "ogle "},                   // a keyword that takes text
      {u"History,Keywords", u"no", "notes.txt", "tes.txt"},
      {u"Keywords", u"notes", nullptr, nullptr},              // history not in the order
      {nullptr, u"a ||no", "a ||notepad", "tepad"},           // only the text after the separator
      {nullptr, u"a || no", nullptr, nullptr},                // ... taken unchanged
      {nullptr, u"->no", nullptr, nullptr},                   // a notice
      {nullptr, u"xyz", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    LauncherFixture f;
    if (c.autoorder) {
      f.settings.autoorder = c.autoorder;
      f.ApplyOrders();
    }
    f.AddKeyword(u"Notepad", u"notepad.exe");
    f.AddKeyword(u"gone", u"", true);
    f.AddKeyword(u"write,editor", u"write.exe");
    f.AddKeyword(u"google", u"https://www.google.com/search?q=$U$");
    f.history.Add(u"notes.txt");
    const bool done = Type(f, c.word);
    EXPECT_EQ(done, c.line != nullptr) << U(c.word);
    if (!c.line) {
      EXPECT_EQ(U(f.line.text), U(c.word));
      continue;
    }
    EXPECT_EQ(U(f.line.text), c.line) << U(c.word);
    EXPECT_EQ(U(f.line.Selected()), c.selected) << U(c.word);
    EXPECT_EQ(f.line.selStart + f.line.selLength, static_cast<int>(f.line.text.size()));
  }
}

TEST(SetAutoCompletion, IncognitoAndSettingsSwitchSourcesOff) {
  LauncherFixture f;
  f.AddKeyword(u"notepad");
  f.history.Add(u"notes.txt");
  f.tags = {u"notebooks"};
  f.settings.autoorder = u"History,Keywords";
  f.ApplyOrders();
  f.settings.incognito = true;

  f.settings.incognitoconfig = u"8";  // no completion at all
  EXPECT_FALSE(Type(f, u"no"));
  f.settings.incognitoconfig = u"2,6";  // no history, no tags
  ASSERT_TRUE(Type(f, u"no"));
  EXPECT_EQ(U(f.line.text), "notepad");

  f.settings.incognito = false;
  f.settings.autohistory = false;
  f.settings.autowords = false;
  ASSERT_TRUE(Type(f, u"no"));
  EXPECT_EQ(U(f.line.text), "notebooks");  // tags always come first
}

TEST(SetAutoCompletion, HistoryHonoursExcludesAndTakesItsItem) {
  LauncherFixture f;
  f.settings.autoorder = u"History";
  f.ApplyOrders();
  f.ApplyExclude(u"secret", kExcludeCompleteOnly);
  f.history.Add(u"notes secret");
  auto item = std::make_unique<TMyShellItem>();
  item->path = u"c:\\docs\\notes.txt";
  f.history.Add(u"notes.txt", std::move(item));
  f.fuzzyResults = std::make_unique<TItemList>();
  f.fuzzyResults->Add(u"old suggestion");

  bool isshell = false;
  ASSERT_TRUE(Type(f, u"no", &isshell));
  EXPECT_EQ(U(f.line.text), "notes.txt");
  EXPECT_TRUE(isshell);
  const auto* current = dynamic_cast<const TMyShellItem*>(f.currentItem.get());
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, f.history.Objects(1));
  EXPECT_EQ(U(current->path), "c:\\docs\\notes.txt");
  EXPECT_TRUE(f.fuzzyResults->IsEmpty());
}

TEST(SetAutoCompletion, StepsThroughAllSourcesAndCountsThem) {
  LauncherFixture f;
  f.settings.autoprograms = true;
  f.tags = {u"Notebooks"};
  f.AddKeyword(u"notepad");
  f.AddIndexed(u"Notes.lnk");
  f.history.Add(u"notes.txt");
  f.line.text = u"no";

  // Default order: tags, then keywords, indexed items, history.
  const char* expected[] = {"Notebooks", "notepad", "Notes.lnk", "notes.txt"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Step(f, i, 2)) << i;
    EXPECT_EQ(U(f.line.text), expected[i]);
    EXPECT_EQ(f.line.selStart, 2);  // from the caret to the end
    EXPECT_EQ(f.line.selStart + f.line.selLength, static_cast<int>(f.line.text.size()));
    EXPECT_EQ(f.currentItem != nullptr, i == 2) << i;  // the indexed item becomes current
  }
  EXPECT_FALSE(Step(f, 4, 2));  // past the last match: the caller wraps
  EXPECT_EQ(U(f.line.text), "notes.txt");

  // Shift+Tab from the first match: the counting pass finds the last index.
  EXPECT_FALSE(Step(f, -1, 2, true));
  EXPECT_EQ(f.state.CompletionCount, 3);
  EXPECT_EQ(U(f.line.text), "notes.txt");  // counting changes nothing
}

TEST(SetAutoCompletion, CompletesFolderEntries) {
  LauncherFixture f;
  AddFolderTree(f);

  ASSERT_TRUE(Type(f, u"c:\\win"));
  EXPECT_EQ(Texts(f.fileSystemList),
            (std::vector<std::string>{"c:\\WinApps", "c:\\Windows", "c:\\win.ini", "c:\\winnt.log"}));
  EXPECT_EQ(U(f.state.FolderPrefix), "c:\\");
  EXPECT_FALSE(f.state.FolderListStale);
  EXPECT_EQ(U(f.line.text), "c:\\WinApps\\");
  EXPECT_EQ(U(f.line.Selected()), "Apps\\");

  // Tab selects the entry's whole name and does not read the folder again.
  ASSERT_TRUE(Step(f, 1, 6));
  EXPECT_EQ(U(f.line.text), "c:\\Windows\\");
  EXPECT_EQ(U(f.line.Selected()), "Windows\\");
  EXPECT_EQ(f.folders.patterns, (std::vector<String>{u"c:\\win*.*"}));

  // Shift+Tab from the first entry after the text changed: the count holds the
  // matches only, so the wrap lands on the last entry.
  f.state.FolderListStale = true;
  EXPECT_FALSE(Step(f, -1, 6, true));
  EXPECT_EQ(f.state.CompletionCount, 3);
  ASSERT_TRUE(Step(f, f.state.CompletionCount, 6));
  EXPECT_EQ(U(f.line.text), "c:\\winnt.log");

  // A first word before a path stays in front.
  f.state.FolderListStale = true;
  ASSERT_TRUE(Type(f, u"cd c:\\win"));
  EXPECT_EQ(U(f.line.text), "cd c:\\WinApps\\");
  EXPECT_EQ(U(f.line.Selected()), "Apps\\");

  // Folder entries can be excluded when the setting asks for it.
  f.settings.excludefilesystem = true;
  f.exclude = TExcludeList(TExcludeSettings{u"apps", kExcludeListAndComplete, true});
  f.settings.excludelist = u"apps";
  f.state.FolderListStale = true;
  ASSERT_TRUE(Type(f, u"c:\\win"));
  EXPECT_EQ(U(f.line.text), "c:\\Windows\\");
}

TEST(ListFolderForCompletion, ListsAndSpecialPaths) {
  struct Case {
    const char16_t* path;
    bool ignorenetwork;
    const char* prefix;
    std::vector<std::string> patterns;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {u"c:\\us", true, "c:\\", {"c:\\us*.*"}, {"c:\\users"}},
      {u"\"c:\\us", true, "\"c:\\", {"c:\\us*.*"}, {"\"c:\\users"}},  // quotes stay in the prefix
      {u"\\us", true, "\\", {"c:\\us*.*"}, {"\\users"}},               // the home drive
      {u"c:", true, "c:", {}, {"c:"}},                                 // a bare drive lists itself
      {u"q:", true, "q:", {}, {}},                                     // ... when it exists
      {u"\\\\srv\\share\\x", true, "\\\\srv\\share\\", {}, {}},        // network left alone
      {u"\\\\srv\\share\\x", false, "\\\\srv\\share\\", {"\\\\srv\\share\\x*.*"}, {}},
  };
  for (const Case& c : cases) {
    LauncherFixture f;
    AddFolderTree(f);
    f.fileSystemList.Add(u"left over");
    f.settings.ignorenetwork = c.ignorenetwork;
    f.completion.ListFolderForCompletion(c.path);
    EXPECT_EQ(U(f.state.FolderPrefix), c.prefix) << U(c.path);
    std::vector<std::string> patterns;
    for (const String& p : f.folders.patterns) patterns.push_back(U(p));
    EXPECT_EQ(patterns, c.patterns) << U(c.path);
    EXPECT_EQ(Texts(f.fileSystemList), c.entries) << U(c.path);
    EXPECT_FALSE(f.state.FolderListStale);
  }
}

TEST(SetAutoCompletion, IndexedItemsPreferTheShortestRest) {
  LauncherFixture f;
  f.settings.autoprograms = true;
  f.AddIndexed(u"Paint Shop Pro.exe");
  f.AddIndexed(u"Paint.exe");
  bool isshell = false;
  ASSERT_TRUE(Type(f, u"pai", &isshell));
  EXPECT_EQ(U(f.line.text), "Paint.exe");
  EXPECT_EQ(U(f.line.Selected()), "nt.exe");
  EXPECT_TRUE(isshell);
  const auto* current = dynamic_cast<const TMyShellItem*>(f.currentItem.get());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(U(current->name), "Paint.exe");
  EXPECT_EQ(f.state.ShortestMatchIndex, 1);

  // Every occurrence of the typed text counts as removed.
  f.AddIndexed(u"PaiPaiPai.exe");
  ASSERT_TRUE(Type(f, u"pai"));
  EXPECT_EQ(U(f.line.text), "PaiPaiPai.exe");
  EXPECT_EQ(f.state.ShortestMatchIndex, 2);

  // Stepping takes the matches in index order instead.
  f.line.text = u"pai";
  ASSERT_TRUE(Step(f, 0, 3));
  EXPECT_EQ(U(f.line.text), "Paint Shop Pro.exe");

  // Case is ignored beyond ASCII too; a row without item is never taken.
  f.AddIndexed(u"\u00e4rger", false);
  f.AddIndexed(u"\u00c4RGER.exe");
  f.state.CompletionIndex = 0;
  ASSERT_TRUE(Type(f, u"\u00e4rg"));
  EXPECT_EQ(f.line.text, u"\u00c4RGER.exe");
}

TEST(SetAutoCompletion, FuzzySuggestionWhenNothingMatchesByPrefix) {
  LauncherFixture f;
  f.AddKeyword(u"notepad");
  EXPECT_FALSE(Type(f, u"ntpd"));
  EXPECT_EQ(U(f.line.text), "ntpd");
  const auto* suggestion = dynamic_cast<const TMyFuzzyItem*>(f.currentItem.get());
  ASSERT_NE(suggestion, nullptr);
  EXPECT_EQ(U(suggestion->name), "notepad");

  // Prefix matches that do not complete drop the suggestion again.
  f.line.text = u"note";
  f.state.CompletionIndex = 5;
  bool isshell = false;
  EXPECT_FALSE(f.completion.SetAutoCompletion(kCompleteStepping, false, u"note", 4, true, isshell));
  EXPECT_EQ(f.currentItem, nullptr);
  EXPECT_TRUE(f.fuzzyResults->IsEmpty());

  // Without fuzzy matching nothing is suggested.
  f.settings.autoshort = 0;
  EXPECT_FALSE(Type(f, u"ntpd"));
  EXPECT_EQ(f.currentItem, nullptr);
  EXPECT_TRUE(f.fuzzyResults->IsEmpty());
}
