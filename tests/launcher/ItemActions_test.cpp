// The file behind the input line, copying it, new keywords from the line,
// context-menu choice and the small input-line tests.
#include "launcher/ItemActions.h"

#include <gtest/gtest.h>

#include "matching/FuzzyFakes.h"

namespace {

using namespace qx;
using qxtest::FakeSystem;
using qxtest::ScopedSystem;

// Prefixing the item's name with "shell:" shows that an expected path came through this port and
// not from the item's own path field, as in "shell:Printers" below.
struct ShellPaths : ShellPathPort {
  String GetShellItemPath(const TMyShellItem& item) override { return u"shell:" + item.name; }
};

// The member order matters: scoped is built with a reference to sys, so sys has to be declared
// first and is destroyed last. googletest makes a new fixture for each test, so keywords added or
// files changed in one test don't reach another.
struct ItemFixture : ::testing::Test {
  FakeSystem sys;
  ScopedSystem scoped{sys};
  TKeywordList keywords;
  ShellPaths shell;

  // The fake system knows one file and one folder, and the tests use other paths when they need
  // something that doesn't exist. The keywords cover a file, two system programs, a web address
  // and a command that joins two paths with "||".
  void SetUp() override {
    sys.files = {u"c:\\tools\\app.exe"};
    sys.folders = {u"c:\\tools"};
    AddKeyword(u"ed", u"c:\\tools\\app.exe", u"");
    AddKeyword(u"cp", u"control.exe", u"");
    AddKeyword(u"pr", u"explorer.exe", u"::{2227A280-3AEA-1069-A2DE-08002B30309D}");
    AddKeyword(u"web", u"https://example.org", u"");
    AddKeyword(u"multi", u"c:\\tools\\app.exe||c:\\tools", u"");
  }
  void AddKeyword(const char16_t* name, const char16_t* command, const char16_t* params) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = name;
    w->command = command;
    w->parameters = params;
    keywords.Add(std::move(w));
  }
  // The caller owns the returned item. Tests keep the pointer in a local variable and pass get(),
  // so the item outlives the call that looks at it.
  static std::unique_ptr<TMyShellItem> Shell(const char16_t* name, const char16_t* path) {
    auto item = std::make_unique<TMyShellItem>();
    item->name = name;
    item->path = path;
    return item;
  }
};

// The incl flag decides whether the file name stays: with false, "c:\tools\app.exe" is cut to
// "c:\tools\". Blanks and quotes around the line are dropped, and a keyword is first replaced by
// its command, so "ed" gives the same two results as the path itself.
TEST_F(ItemFixture, PathFromItem) {
  const struct { const char16_t* line; bool incl; const char16_t* expected; } cases[] = {
      {u"c:\\tools\\app.exe", true, u"c:\\tools\\app.exe"},
      {u"c:\\tools\\app.exe", false, u"c:\\tools\\"},
      {u"  c:\\tools ", true, u"c:\\tools\\"},        // an existing folder gets its backslash
      {u"\"c:\\tools\\app.exe\"", true, u"c:\\tools\\app.exe"},
      {u"ed", true, u"c:\\tools\\app.exe"},           // a keyword's command
      {u"ed", false, u"c:\\tools\\"},
      {u"cp", true, u"rfControlPanel"},
      {u"pr", true, u"::{2227A280-3AEA-1069-A2DE-08002B30309D}"},
      {u"plain words", true, u"plain words"},
      {u"plain words", false, u""},                   // no folder behind plain text
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPathFromItem(keywords, nullptr, c.line, c.incl, shell), c.expected)
        << ToUtf8(c.line) << " " << c.incl;

  // A selected item beats the typed line: "whatever" plays no part in the result. The blanks
  // around the item's path are there to show that it is trimmed before the folder is cut out.
  auto local = Shell(u"App", u" c:\\tools\\app.exe ");
  EXPECT_EQ(GetPathFromItem(keywords, local.get(), u"whatever", false, shell), u"c:\\tools\\");
  // A path starting with "::" is no file system path, so the port is asked for it with the item
  // itself.
  auto virt = Shell(u"Printers", u"::{xyz}");
  EXPECT_EQ(GetPathFromItem(keywords, virt.get(), u"x", true, shell), u"shell:Printers");

  TMyFuzzyItem fuzzy;  // a suggestion for a keyword stands for it
  // The typed line is only "e" and the TExeWord in obj is left blank, so the expected path can
  // come only from looking up "ed", the first word of the suggestion's name, in the keyword list.
  fuzzy.name = u"ed more";
  fuzzy.obj = std::make_unique<TExeWord>();
  EXPECT_EQ(GetPathFromItem(keywords, &fuzzy, u"e", true, shell), u"c:\\tools\\app.exe");
}

// Line, clipboard and toast calls share one log, so a test can compare their order as well as
// their text. SetClipboardText logs before it returns clipboardWorks, which means a failed attempt
// is recorded too.
struct FakeCopy : CopyPathPort {
  bool clipboardWorks = true;
  std::vector<std::string> log;
  void SetNewWord(const String& t, bool) override { log.push_back("Line " + ToUtf8(t)); }
  bool SetClipboardText(const String& t) override {
    log.push_back("Clip " + ToUtf8(t));
    return clipboardWorks;
  }
  void Toast(const String& t) override { log.push_back("Toast " + ToUtf8(t)); }
};

TEST_F(ItemFixture, CopyFullPath) {
  // The words after the keyword are dropped: "ed some.txt" gives the path of ed's command alone.
  EXPECT_EQ(FullPathOfInput(keywords, nullptr, u"ed some.txt", shell), u"c:\\tools\\app.exe");
  // x.txt is not among the fake system's files, so a full path is accepted here without the file
  // having to exist.
  EXPECT_EQ(FullPathOfInput(keywords, nullptr, u"c:\\tools\\x.txt", shell), u"c:\\tools\\x.txt");
  auto item = Shell(u"App", u"c:\\tools\\app.exe");
  EXPECT_EQ(FullPathOfInput(keywords, item.get(), u"ed", shell), u"c:\\tools\\app.exe");

  const String plain = FullPathOfInput(keywords, nullptr, u"hello there", shell);
  EXPECT_EQ(plain, u"");
  // The second argument picks the target, true for the input line and false for the clipboard.
  // With an empty path neither target is touched; the only effect is a toast, whose wording
  // depends on that flag.
  FakeCopy shifted, unshifted, ok, broken;
  CopyFullPathOfInput(plain, true, shifted);
  CopyFullPathOfInput(plain, false, unshifted);
  CopyFullPathOfInput(u"c:\\a", false, ok);
  // A clipboard that refuses the text ends in the same toast as a missing path, so the success
  // toast must wait for the result of SetClipboardText.
  broken.clipboardWorks = false;
  CopyFullPathOfInput(u"c:\\a", false, broken);
  EXPECT_EQ(shifted.log, (std::vector<std::string>{"Toast Current input does not have a file/folder path"}));
  EXPECT_EQ(unshifted.log, (std::vector<std::string>{"Toast Copy path to clipboard failed, no path detected"}));
  EXPECT_EQ(ok.log, (std::vector<std::string>{"Clip c:\\a", "Toast Path copied to clipboard"}));
  EXPECT_EQ(broken.log.back(), "Toast Copy path to clipboard failed, no path detected");

  // Sending the path to the input line writes nothing to the clipboard and shows no toast, as the
  // exact one-entry log proves.
  FakeCopy toLine;
  CopyFullPathOfInput(u"c:\\a", true, toLine);
  EXPECT_EQ(toLine.log, (std::vector<std::string>{"Line c:\\a"}));
}

TEST_F(ItemFixture, NewKeywordFromLine) {
  std::vector<String> asked;
  // Stands in for the program search: it finds "calc" alone and returns an empty string for any
  // other name. The requested names are collected in asked, which all calls in this test share.
  auto search = [&](const String& name) {
    asked.push_back(name);
    return name == u"calc" ? String(u"c:\\win\\calc.exe") : String();
  };
  const struct { const char16_t* line; const char16_t* command; } cases[] = {
      {u"c:\\tools\\app.exe", u"c:\\tools\\app.exe"},
      {u"https://x.org/a", u"https://x.org/a"},
      {u" calc 1+2", u"c:\\win\\calc.exe"},
      {u"example.org", u"https://example.org"},
      {u"nothing here", u""},
  };
  for (const auto& c : cases) {
    // For " calc 1+2" the search gets just "calc", because the fake compares the whole name; the
    // arithmetic behind it is not part of the program's name. A line that leads nowhere still
    // yields a request, with an empty command and the name "new...".
    const TNewKeywordRequest r = NewKeywordFromLine(c.line, nullptr, search);
    EXPECT_EQ(r.command, c.command) << ToUtf8(c.line);
    EXPECT_EQ(r.name, u"new...");
    EXPECT_TRUE(r.dropPath.empty());
  }
  // This count has to stay above the calls below, which use the same search callback and could add
  // to asked.
  EXPECT_EQ(asked.size(), 3u);  // paths and web addresses need no search

  // An item whose file exists is handed on as a dropped path. If the file is gone, the request is
  // filled in directly instead: the path becomes the command, and "My App" becomes "myapp", in
  // lower case and without its blank.
  auto existing = Shell(u"My App", u"c:\\tools\\app.exe");
  EXPECT_EQ(NewKeywordFromLine(u"x", existing.get(), search).dropPath, u"c:\\tools\\app.exe");
  auto missing = Shell(u"My App", u"c:\\gone\\app.exe");
  const TNewKeywordRequest r = NewKeywordFromLine(u"x", missing.get(), search);
  EXPECT_EQ(r.name, u"myapp");
  EXPECT_EQ(r.command, u"c:\\gone\\app.exe");
  EXPECT_TRUE(r.dropPath.empty());
}

TEST_F(ItemFixture, ContextMenuChoice) {
  // Fixes what the cases share: three pinned entries and "||" as the separator of multi-commands.
  // A pinned index of -1 means the entry is not pinned.
  auto choose = [&](TItemMenu menu, const char16_t* text, const TListObject* obj, int pinned = -1) {
    return ChooseItemContextMenu(keywords, menu, pinned, 3, text, obj, u"||");
  };
  TMyClipItem clip;
  TMyWindowItem window;
  auto file = Shell(u"App", u"c:\\tools\\app.exe");
  TMyFuzzyItem fuzzy;
  fuzzy.obj = Shell(u"App", u"c:\\tools\\app.exe");

  EXPECT_EQ(choose(TItemMenu::ListMenu, u"x", &clip).choice, TMenuChoice::ClipMenu);
  EXPECT_EQ(choose(TItemMenu::ListMenu, u"x", &window).choice, TMenuChoice::WindowMenu);
  EXPECT_EQ(choose(TItemMenu::ListMenu, u"x", file.get()).choice, TMenuChoice::ShellItem);
  // A suggestion is looked through to the item it holds. The plan points at that inner item, which
  // fuzzy still owns, so the plan must not be used after fuzzy is gone.
  const TContextMenuPlan viaFuzzy = choose(TItemMenu::ListMenu, u"x", &fuzzy);
  EXPECT_EQ(viaFuzzy.choice, TMenuChoice::ShellItem);
  EXPECT_EQ(viaFuzzy.object, fuzzy.obj.get());

  const TContextMenuPlan path = choose(TItemMenu::InputItemMenu, u"c:\\tools\\", nullptr);
  EXPECT_EQ(path.choice, TMenuChoice::ShellPath);
  // The trailing backslash is taken off: "c:\tools\" is planned as "c:\tools".
  EXPECT_EQ(path.path, u"c:\\tools");
  EXPECT_TRUE(path.pinFromInputMenu);
  EXPECT_EQ(choose(TItemMenu::InputItemMenu, u"ed", nullptr).path, u"c:\\tools\\app.exe");

  const TContextMenuPlan multi = choose(TItemMenu::InputItemMenu, u"multi", nullptr);
  EXPECT_EQ(multi.choice, TMenuChoice::Menu);  // a multi-command is no path
  // The line is the name of a keyword, so the menu offers to edit it; the free text further down
  // gets no such entry.
  EXPECT_TRUE(multi.editKeyword);
  EXPECT_TRUE(multi.pinItem);

  EXPECT_EQ(choose(TItemMenu::InputItemMenu, u"  ", nullptr).choice, TMenuChoice::None);

  // With three pinned entries the valid indexes are 0 to 2. The first can't move up, the last
  // can't move down, and the middle one can do both. Pin and unpin exclude each other in each row.
  const struct { int pinned; bool pin, unpin, up, down; } rows[] = {
      {-1, true, false, false, false},
      {0, false, true, false, true},
      {1, false, true, true, true},
      {2, false, true, true, false},
  };
  for (const auto& r : rows) {
    const TContextMenuPlan p = choose(TItemMenu::ListMenu, u"free text", nullptr, r.pinned);
    EXPECT_EQ(p.choice, TMenuChoice::Menu);
    EXPECT_FALSE(p.pinFromInputMenu);
    EXPECT_FALSE(p.editKeyword);
    EXPECT_EQ(p.pinItem, r.pin) << r.pinned;
    EXPECT_EQ(p.unpinItem, r.unpin) << r.pinned;
    EXPECT_EQ(p.moveUp, r.up) << r.pinned;
    EXPECT_EQ(p.moveDown, r.down) << r.pinned;
  }
}

// With the drop-down setting on, an empty line or a true third argument lets the list open by
// itself, while typed text alone does not. With the setting off, even the empty line doesn't.
TEST(ItemActions, LineTestsAndHistory) {
  TSettings s;
  s.listbehaveslikedropdown = true;
  EXPECT_TRUE(CheckListAuto(s, u"", false));
  EXPECT_TRUE(CheckListAuto(s, u"info", true));
  EXPECT_FALSE(CheckListAuto(s, u"typed", false));
  s.listbehaveslikedropdown = false;
  EXPECT_FALSE(CheckListAuto(s, u"", false));

  TShellItemList history;
  history.Add(u"Notepad");
  history.Add(u"calc");
  history.Add(u"notepad");
  // The text is trimmed and compared without regard to case, so " NOTEPAD " matches "Notepad". The
  // return value tells whether an entry was removed.
  EXPECT_TRUE(KillHist(history, u" NOTEPAD "));
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Strings(0), u"calc");  // only the first equal entry goes
  EXPECT_FALSE(KillHist(history, u"paint"));
}

// The second number is taken off the first and the result is raised to 30 if it is smaller: 200 -
// 40 stays 160, while 50 - 40 = 10 becomes 30.
TEST(ItemActions, ResizeNeverBelowThirty) {
  EXPECT_EQ(ResizedWidth(10, 0), 30);
  EXPECT_EQ(ResizedWidth(200, 40), 160);
  EXPECT_EQ(ResizedWidth(50, 40), 30);
}

// Replaces real time: keys stay in held until the chosen number of Sleep calls has passed, so the
// waiting loop runs at full speed and its rounds can be counted.
struct FakeKeys : KeyStatePort {
  std::set<int> held;
  int releaseAfter = -1;  // sleeps until everything is let go; -1 never
  int sleeps = 0;
  bool KeyDown(int vk) override { return held.count(vk) > 0; }
  void Sleep(int ms) override {
    EXPECT_EQ(ms, 10);
    // The counter is raised before the comparison, so releaseAfter = 3 empties held during the
    // third call. A count that only grows from 0 never equals -1.
    if (++sleeps == releaseAfter) held.clear();
  }
};

TEST(ItemActions, WaitKeysReleased) {
  FakeKeys stuck;
  stuck.held = {0x5C};  // right Windows key counts for mod 8
  EXPECT_TRUE(AnyModifierDown(8, stuck));
  EXPECT_FALSE(AnyModifierDown(1 | 2 | 4, stuck));
  EXPECT_FALSE(WaitKeysReleased(0, 8, stuck));
  // 201 sleeps of 10 ms make 2010 ms. The limit keeps a stuck key from blocking the launcher for
  // good, and the false result reports it.
  EXPECT_EQ(stuck.sleeps, 201);  // about 2 s, then it gives up

  FakeKeys released;
  // Both the key and the modifier are held, and both go during the third sleep; the next check
  // finds them up, so no fourth sleep follows.
  released.held = {'Z', 0x11};
  released.releaseAfter = 3;
  EXPECT_TRUE(WaitKeysReleased('Z', 2, released));
  EXPECT_EQ(released.sleeps, 3);

  FakeKeys other;
  other.held = {0x10};  // a modifier nobody waits for
  EXPECT_TRUE(WaitKeysReleased('Z', 2, other));
  EXPECT_EQ(other.sleeps, 0);
}

}  // namespace

namespace {

// Only actions are logged; the questions about window, memo, browser and page answer from the
// fields. The defaults describe an existing window with the memo showing, no browser and no loaded
// page.
struct FakeBrowser : qx::BrowserTogglePort {
  bool exists = true, memo = true, visible = false, loaded = false;
  std::vector<std::string> log;
  bool CommandWindowExists() override { return exists; }
  bool TextMemoVisible() override { return memo; }
  void HideTextMemo() override { log.push_back("HideMemo"); }
  bool BrowserVisible() override { return visible; }
  bool PageLoaded() override { return loaded; }
  void DismissBrowser(bool safe) override { log.push_back(safe ? "Dismiss safe" : "Dismiss"); }
  void DisplayBrowser() override { log.push_back("Display"); }
  void FocusBrowser() override { log.push_back("FocusBrowser"); }
  void FocusLine() override { log.push_back("FocusLine"); }
  void Toast(const qx::String& t) override { log.push_back("Toast " + qx::ToUtf8(t)); }
};

TEST(ItemActions, ToggleInternalBrowser) {
  FakeBrowser shown;
  shown.visible = true;
  qx::ToggleInternalBrowser(false, true, false, shown);
  EXPECT_EQ(shown.log, (std::vector<std::string>{"HideMemo", "Dismiss safe", "FocusLine"}));

  // A missing page doesn't stop the toggle: the toast explains the blank view, the browser is
  // displayed anyway and the focus goes to the input line.
  FakeBrowser empty;
  qx::ToggleInternalBrowser(false, false, true, empty);
  EXPECT_EQ(empty.log, (std::vector<std::string>{
                           "HideMemo", "Toast Toggle browser: No page loaded (auto-end is enabled)",
                           "Display", "FocusLine"}));

  // Without a command window the function returns before its first action. The memo field is still
  // true here, yet not even HideMemo is logged.
  FakeBrowser none;
  none.exists = false;
  qx::ToggleInternalBrowser(false, false, false, none);
  EXPECT_TRUE(none.log.empty());
}

TEST(ItemActions, KeywordsTaskDiffersBetweenMenus) {
  // Returns a pointer into the vector it is given, or null if the name is absent. The ASSERT_NE
  // before each task check ends the test before a null pointer could be read.
  auto find = [](const std::vector<qx::TMenuCommand>& menu, std::string_view name) -> const qx::TMenuCommand* {
    for (const qx::TMenuCommand& c : menu)
      if (name == c.name) return &c;
    return nullptr;
  };
  ASSERT_NE(find(qx::InputMenuCommands(), "Words1"), nullptr);
  EXPECT_EQ(find(qx::InputMenuCommands(), "Words1")->task, 4);
  ASSERT_NE(find(qx::TrayMenuCommands(), "Keywords"), nullptr);
  EXPECT_EQ(find(qx::TrayMenuCommands(), "Keywords")->task, 1);
}

}  // namespace
