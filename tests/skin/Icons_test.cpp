/*
 * Checks how a typed text or a list item gets its title and icon, and how the launcher's badges,
 * colours and extra windows follow from the settings. Lookups run against FakeWorld, which answers
 * from small tables, so no real file or program is needed; the fixture fills it and Look passes
 * the call on. Results are compared as icon requests, not loaded pictures. The last tests use
 * fakes that log each window action, because there the order of the actions is what counts.
 */
#include "skin/Icons.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qx {
namespace {

// A small world of files, programs, keywords and tags; every file-system
// question it is asked is recorded, so that tests can tell what was touched.
struct FakeWorld : IconLookupPort {
  // Names are matched exactly, letter case included, so a lookup succeeds only if it asks for the
  // path just as it is stored here.
  std::set<String> files, dirs, tags;
  std::map<String, String> onPath, registered;
  std::map<String, TExeWord> keywords;
  std::vector<String> touched;
  int shellIconLoads = 0;

  // This and DirectoryExists record the path before answering, so a question about a missing path
  // counts as a touch too. The searches below answer without a record.
  bool FileExists(const String& p) override {
    touched.push_back(p);
    return files.count(p) > 0;
  }
  bool DirectoryExists(const String& p) override {
    touched.push_back(p);
    return dirs.count(p) > 0;
  }
  String SearchExePath(const String& n) override {
    auto it = onPath.find(n);
    // An empty text means not found.
    return it == onPath.end() ? String() : it->second;
  }
  String GetAppPath(const String& n) override {
    auto it = registered.find(n);
    return it == registered.end() ? String() : it->second;
  }
  String ExpandEnvVars(const String& t) override {
    // Only these two spellings are known; other text comes back unchanged. The home drive is D:,
    // which turns the typed "\Data" into "D:\Data".
    if (t == u"%SYSTEMROOT%") return u"C:\\Windows";
    if (t == u"%homedrive%") return u"D:";
    return t;
  }
  String ExpandPathVariables(const String& t) override { return ReplaceAll(t, u"%app%", u"C:\\Apps"); }
  String BuildCommandLine(const String& command, const String& text) override {
    return ReplaceAll(command, u"{q}", AfterFirstWordOf(text));
  }
  const TExeWord* FindKeyword(const String& name, bool) override {
    auto it = keywords.find(name);
    // The pointer leads into the map itself and stays valid as long as the entry is not erased.
    return it == keywords.end() ? nullptr : &it->second;
  }
  bool IsTag(const String& t) override { return tags.count(t) > 0; }
  void LoadShellItemIcons(TMyShellItem& item) override {
    // The count shows whether an item is looked up again; the different ids 7 and 8 show whether
    // the small or the large icon was taken.
    ++shellIconLoads;
    item.siconid = 7;
    item.liconid = 8;
  }
  String MinusCommandHint(const String& t) override { return t == u"-v" ? u"Show the version" : String(); }
  bool Calculate(const String& t, String& result) override {
    if (t == u"2+3") {
      result = u"5";
      return true;
    }
    // On failure result keeps its old value, so callers must go by the returned flag.
    return false;
  }
  bool IsCalcInput(const String& t) override { return t == u"2+3"; }

  static String AfterFirstWordOf(const String& t) {
    const size_t p = t.find(u' ');
    return p == String::npos ? String() : t.substr(p + 1);
  }
  // Looks for part anywhere in the recorded paths, so a server name finds each path below it.
  bool Touched(StringView part) const {
    for (const String& t : touched)
      if (t.find(part) != String::npos) return true;
    return false;
  }
};

// With the defaults the keyword has no icon file of its own, and its icon has to come from the
// command.
TExeWord Keyword(String command, String comment, String iconpath = u"", int iconidx = 0) {
  TExeWord w;
  w.command = std::move(command);
  w.comment = std::move(comment);
  w.iconpath = std::move(iconpath);
  w.iconidx = iconidx;
  return w;
}

class IconsTest : public ::testing::Test {
 protected:
  IconsTest() {
    world.files = {u"C:\\Tools\\notepad.exe", u"C:\\Q\\defaulticon.ico", u"C:\\Apps\\mail.ico",
                   u"C:\\Windows\\system32\\services.msc", u"C:\\Links\\app.lnk"};
    // The drive is stored with its backslash, so the typed "e:" is found only after one has been
    // added.
    world.dirs = {u"c:\\windows", u"D:\\Data", u"e:\\"};
    world.onPath = {{u"calc", u"C:\\Windows\\calc.exe"}, {u"control.exe", u"C:\\Windows\\control.exe"}};
    world.keywords = {
        {u"note", Keyword(u"C:\\Tools\\notepad.exe", u"Edit notes")},
        {u"mail", Keyword(u"mailto:{q}", u"Write mail", u"%app%\\mail.ico", 3)},
        {u"web", Keyword(u"https://example.org/?q={q}", u"Search")},
        {u"svc", Keyword(u"services.msc", u"Services")},
        {u"lnk", Keyword(u"whatever", u"Link", u"C:\\Links\\app.lnk")},
        {u"share", Keyword(u"\\\\server\\share\\tool.exe", u"Shared")},
        {u"gone", Keyword(u"C:\\Nowhere\\x.exe", u"Missing")},
    };
    world.tags = {u"work"};
  }
  TItemTitleAndIcon Look(const String& text, TListObject* ob = nullptr, bool isInput = true, int size = 1,
                         bool allowNetwork = true) {
    // The context is made anew for each call but refers to the fixture's settings and world, so a
    // test may change them between calls.
    TIconLookupContext ctx{settings, world, u"C:\\Q\\"};
    ctx.fuzzyCoversKeywords = true;
    // The caret is put at the end of the text, which makes the command after the last separator
    // the one that counts.
    return GetItemTitleAndIcon(text, static_cast<int>(text.size()), true, isInput, ob, allowNetwork, size, ctx);
  }
  TSettings settings;
  FakeWorld world;
};

// Fields not set here keep their defaults, so a whole request can be compared at once and an
// unexpected window or kind shows as a difference.
TIconRequest PathReq(String path, int index = 0, int size = 1) {
  TIconRequest r;
  r.kind = TIconKind::Path;
  r.path = std::move(path);
  r.index = index;
  r.size = size;
  return r;
}

// Each text stops at a different rule of the lookup, from keywords and tags through paths and
// addresses to programs and hints. A title and a found icon are separate results: "-v" has a title
// without being found, and "e:" is found without a title.
TEST_F(IconsTest, RuleChainForTypedTexts) {
  struct Case {
    String text;
    bool found;
    String title;
    TIconRequest icon;
  };
  // Some rows take several steps. "svc" has the command services.msc, which is found in system32
  // below the expanded system root. "lnk" has a command that does not exist, so its icon comes
  // from its own icon path. "calc 2" is no keyword; its first word is found on the search path. A
  // row with found false expects an untouched default request.
  const Case cases[] = {
      {u"note", true, u"Edit notes", PathReq(u"C:\\Tools\\notepad.exe")},
      // The keyword's own icon file with its index; index 0 means the first icon.
      {u"mail someone@example.org", true, u"Write mail", PathReq(u"C:\\Apps\\mail.ico", 3)},
      {u"lnk", true, u"Link", PathReq(u"C:\\Links\\app.lnk", 0)},
      {u"web cats", true, u"Search", PathReq(kWebTypeMarker)},
      {u"svc", true, u"Services", PathReq(u"C:\\Windows\\system32\\services.msc")},
      // A keyword whose program is gone falls back to the default icon.
      {u"gone", true, u"Missing", PathReq(u"C:\\Q\\defaulticon.ico")},
      {u"work", true, u"Tag", PathReq(u"C:\\Q\\defaulticon.ico")},
      {u"c:\\\\windows", true, u"", PathReq(u"c:\\windows")},
      {u"C:\\Nothing\\here.txt", false, u"", {}},
      {u"\\Data", true, u"", PathReq(u"D:\\Data")},  // root-relative paths take the home drive
      {u"https://example.org", true, u"Web address", PathReq(kWebTypeMarker)},
      {u"example.org", true, u"Web address", PathReq(kWebTypeMarker)},
      {u"mailto:a@b.c", true, u"Email", PathReq(kMailTypeMarker)},
      {u"e:", true, u"", PathReq(u"e:\\")},
      {u"calc 2", true, u"", PathReq(u"C:\\Windows\\calc.exe")},
      {u"#2+3", true, u"", PathReq(u"C:\\Q\\defaulticon.ico")},
      {u"-v", false, u"Show the version", {}},
      {u"->notice", false, u"", {}},
      {u"plain words", false, u"", {}},
      // Only the command after the last separator counts.
      {u"gone || note", true, u"Edit notes", PathReq(u"C:\\Tools\\notepad.exe")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    const TItemTitleAndIcon r = Look(c.text);
    EXPECT_EQ(r.found, c.found);
    // Both sides are turned into UTF-8 so that a failure prints readable text.
    EXPECT_EQ(ToUtf8(r.title), ToUtf8(c.title));
    EXPECT_EQ(r.icon, c.icon);
  }
}

TEST_F(IconsTest, SeparatorAfterCaretKeepsWholeText) {
  // With the caret at 2 the separator lies behind it, so "note" is looked up. At the end of the
  // text it would be "gone", with the title "Missing".
  TIconLookupContext ctx{settings, world, u"C:\\Q\\"};
  // The caret stands before the separator: the first word decides.
  const auto r = GetItemTitleAndIcon(u"note || gone", 2, true, true, nullptr, true, 1, ctx);
  EXPECT_EQ(ToUtf8(r.title), "Edit notes");
}

TEST_F(IconsTest, BlockedNetworkPathsAreNeverTouched) {
  settings.ignorenetwork = true;
  // The server is reached once by a typed path and once through a keyword whose command lies on
  // it; both must be recognised from the text alone.
  for (const String& text : {String(u"\\\\server\\share"), String(u"share")}) {
    SCOPED_TRACE(ToUtf8(text));
    // Paths recorded in the round before would otherwise count against this one.
    world.touched.clear();
    const auto r = Look(text);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.icon, PathReq(kNetworkMarker));
    EXPECT_FALSE(world.Touched(u"\\\\server"));
  }
  // Allowed network access asks the file system.
  settings.ignorenetwork = false;
  // Without this entry the program would be missing, and the keyword would not give its path even
  // with the network allowed.
  world.files.insert(u"\\\\server\\share\\tool.exe");
  EXPECT_EQ(Look(u"share").icon, PathReq(u"\\\\server\\share\\tool.exe"));
  // A list row without network permission stays blocked.
  world.touched.clear();
  EXPECT_EQ(Look(u"share", nullptr, false, 1, false).icon, PathReq(kNetworkMarker));
  EXPECT_FALSE(world.Touched(u"\\\\server"));
}

TEST_F(IconsTest, ShellItems) {
  TMyShellItem item;
  item.path = u"C:\\Data\\report.pdf";
  item.title = u"PDF document";
  // The item decides here, not the typed text: "report" is no keyword, yet title and icon are
  // found.
  auto r = Look(u"report", &item, true, 2);
  EXPECT_EQ(world.shellIconLoads, 1);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.icon.kind, TIconKind::SystemImage);
  EXPECT_EQ(r.icon.index, 8);  // the large icon for size 2
  EXPECT_EQ(ToUtf8(r.icon.path), "C:\\Data\\report.pdf");  // a program would take its icon from here
  EXPECT_EQ(ToUtf8(r.title), "PDF document");

  settings.fullpathmain = true;
  // The same item gives its path as title for the input but its own title for a list row, since
  // each has its own setting.
  EXPECT_EQ(ToUtf8(Look(u"report", &item).title), "C:\\Data\\report.pdf");
  EXPECT_EQ(ToUtf8(Look(u"report", &item, false).title), "PDF document");  // rows follow fullpathlist
  // Three lookups were made for this item, yet the shell was asked once, because the ids are kept
  // in the item.
  EXPECT_EQ(world.shellIconLoads, 1);  // looked up once

  item.siconid = -1;  // no icon
  EXPECT_FALSE(Look(u"report", &item).found);

  TMyShellItem net;
  net.path = u"x";
  // Only the root names the server; the path "x" alone would not show that the item lies on the
  // network.
  net.root = u"\\\\nas\\files";
  EXPECT_EQ(Look(u"x", &net).icon, PathReq(kNetworkMarker));

  // Through a fuzzy match the title names the match.
  TMyFuzzyItem fuzzy;
  fuzzy.name = u"rep";
  auto inner = std::make_unique<TMyShellItem>();
  inner->path = u"C:\\r.txt";
  inner->title = u"Text";
  // An id set beforehand counts as already looked up, which is why the result below is 4 and not
  // the 7 the fake would store.
  inner->siconid = 4;
  // The fuzzy item owns the shell item from here on; inner is empty after the move.
  fuzzy.obj = std::move(inner);
  r = Look(u"rep", &fuzzy, false);
  EXPECT_EQ(ToUtf8(r.title), "[rep] - Text");
  EXPECT_EQ(r.icon.index, 4);
}

TEST_F(IconsTest, WindowItems) {
  TMyWindowItem w;
  w.hand = 42;
  // The program's path is taken from the "Filename: " line among the others, without the line
  // break that follows it.
  w.moreinfo = u"PID: 1\r\nFilename: C:\\Prog\\app.exe\r\n";
  auto r = Look(u"App window", &w);
  EXPECT_EQ(ToUtf8(r.title), "Application");
  EXPECT_EQ(r.icon, PathReq(u"C:\\Prog\\app.exe", kFirstFileIcon));
  // The shell's windows carry no useful process icon: ask the window.
  w.moreinfo = u"Filename: C:\\Windows\\Explorer.EXE";
  r = Look(u"Folder", &w, true, 2);
  EXPECT_EQ(r.icon.kind, TIconKind::Window);
  EXPECT_EQ(r.icon.window, 42u);
  EXPECT_EQ(r.icon.size, 2);
  // The request names the window and also carries the default icon's path.
  EXPECT_EQ(ToUtf8(r.icon.path), "C:\\Q\\defaulticon.ico");
}

TEST_F(IconsTest, InputIconTitleRules) {
  // One context serves the whole test; it refers to the settings, so the switches changed further
  // down take effect through it.
  TIconLookupContext ctx{settings, world, u"C:\\Q\\"};
  auto st = ComputeInputIcon(u"#2+3", 4, nullptr, false, 4, ctx);
  EXPECT_TRUE(st.update);
  EXPECT_EQ(ToUtf8(st.look.title), "5");

  // A bare calculation borrows the icon of the calculator-marked text.
  st = ComputeInputIcon(u"2+3", 3, nullptr, false, 4, ctx);
  EXPECT_TRUE(st.look.found);
  EXPECT_EQ(ToUtf8(st.look.title), "5");
  // An icon was found through the calculation, so the skin's icon is not needed; the two-line text
  // below finds none and uses it.
  EXPECT_FALSE(st.useSkinIcon);

  st = ComputeInputIcon(u"first line\r\nsecond", 3, nullptr, false, 4, ctx);
  // The text has a line break and no calculated result, so the mark stands with nothing after it,
  // and the hint repeats it.
  EXPECT_EQ(ToUtf8(st.look.title), "[=] ");
  EXPECT_EQ(st.hint, st.look.title);
  EXPECT_TRUE(st.useSkinIcon);

  st = ComputeInputIcon(u"note", 4, nullptr, false, 4, ctx);
  EXPECT_FALSE(st.useSkinIcon);
  EXPECT_TRUE(st.showTitle);

  settings.showwordicon = settings.autoshowhint = false;
  // With both the icon and the hint switched off there is nothing to update. The fourth argument,
  // true in the next call, overrides that and shows the title as well.
  EXPECT_FALSE(ComputeInputIcon(u"note", 4, nullptr, false, 4, ctx).update);
  st = ComputeInputIcon(u"note", 4, nullptr, true, 4, ctx);
  EXPECT_TRUE(st.update && st.showTitle);
}

TEST(IconsText, CollapseBackslashes) {
  // A run of backslashes becomes one, except at the start: two or more there become exactly two,
  // because they mark a server path. Four before "server" give two, while the single one in "\one"
  // stays.
  const std::pair<String, String> cases[] = {
      {u"c:\\\\windows\\\\\\system32", u"c:\\windows\\system32"},
      {u"\\\\server\\\\share", u"\\\\server\\share"},
      {u"\\\\\\\\server", u"\\\\server"},
      {u"\\one", u"\\one"},
      {u"", u""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(ToUtf8(CollapseBackslashes(in)), ToUtf8(want));
}

TEST(IconsText, SkinIcon) {
  TSettings s;
  // The skin's icon applies at 3 but not at 2, and an empty name rules it out even at 4.
  EXPECT_TRUE(SkinIconApplies(u"a.ico", s, 3));
  EXPECT_FALSE(SkinIconApplies(u"a.ico", s, 2));
  EXPECT_FALSE(SkinIconApplies(u"", s, 4));
}

TEST(IconsBadges, SideBySideAndSizes) {
  TSettings s;
  s.reminder = u"12:00 tea";
  s.browserdot = true;
  const TBox icon{10, 14, 32, 32};
  auto b = LayoutBadges(icon, 4, s, true, true, true);
  EXPECT_TRUE(b.showReminder && b.showBrowser);
  // The icon ends at 10 + 32 = 42, so a badge 10 wide starts at 32. The browser badge stands 5
  // further left, at 27, and shares half its width with the reminder.
  EXPECT_EQ(b.reminder, (TBox{32, 14, 10, 10}));
  EXPECT_EQ(b.browser, (TBox{27, 14, 10, 10}));

  s.reminder.clear();
  b = LayoutBadges(icon, 1, s, true, true, true);
  EXPECT_FALSE(b.showReminder);
  // With the reminder gone the browser badge moves into the corner: 42 - 6 = 36, at the smaller
  // badge size of 6.
  EXPECT_EQ(b.browser, (TBox{36, 14, 6, 6}));

  // A missing picture shows nothing; an inactive browser hides its badge.
  b = LayoutBadges(icon, 4, s, true, true, false);
  EXPECT_FALSE(b.showBrowser);
  // Everything is as in the first browser case except the first flag, so its picture alone decides
  // here.
  EXPECT_FALSE(LayoutBadges(icon, 4, s, false, true, true).showBrowser);
}

TEST(IconsCustomElements, EditWindowStyle) {
  TSettings s;
  s.fontsize = 17;
  s.listfontsize = 9;
  s.expandf4 = true;
  auto st = EditWindowStyle(s, 600, 440);
  EXPECT_EQ(ToUtf8(st.label), "Edit text - Ctrl+Enter = Execute, Esc = Close, F4 = Toggle");
  // With no size of its own set, the editor gets one derived from the input and list fonts: 17 and
  // 9 give 13. A set size such as 20 below is taken as it stands.
  EXPECT_EQ(st.fontSize, 13);
  EXPECT_EQ(st.editorText, static_cast<uint32_t>(s.textcolor));
  s.expandf4 = false;
  s.expandfontsize = 20;
  s.expandfontcolor = u"#ff0000";
  st = EditWindowStyle(s, 440, 440);
  EXPECT_EQ(ToUtf8(st.label), "Edit text");
  EXPECT_EQ(st.fontSize, 20);
  // The text form puts red first, the number keeps it in the lowest byte, so #ff0000 becomes
  // 0x0000FF.
  EXPECT_EQ(st.editorText, 0x0000FFu);
  s.expandfontsize = 0;
  // A size of 0 counts as not set, so the derived size is used again and raised to the list size
  // of 9.
  s.fontsize = 5;
  EXPECT_EQ(EditWindowStyle(s, 0, 440).fontSize, 9);  // never below the list size
}

TEST(IconsCustomElements, DimAndNormalColors) {
  TSettings s;
  s.textcolor = 0xFFFFFF;
  s.textbackcolor = 0;
  s.titlecolor = 0x0000FF;
  s.dimamount = 50;
  // The arguments 1 and 2 are the colours now shown; getting them back means that nothing was
  // dimmed.
  EXPECT_EQ(DimColors(s, 1, 2).text, 1u);  // no dimming configured
  s.dimonexpand = true;
  auto c = DimColors(s, 1, 2);
  // Half way between 0xFF and 0 is 127.5, rounded to 0x80 in each part. The title stays at 2 until
  // diminput is on, and then 0xFF becomes 0x80 as well.
  EXPECT_EQ(c.text, 0x808080u);
  EXPECT_EQ(c.title, 2u);
  s.diminput = true;
  EXPECT_EQ(DimColors(s, 1, 2).title, 0x000080u);

  // The fail colour is kept because it carries a message; another colour, such as a dimmed one,
  // goes back to the text colour.
  EXPECT_EQ(NormalInputColors(s, static_cast<uint32_t>(s.failcolor)).text, static_cast<uint32_t>(s.failcolor));
  EXPECT_EQ(NormalInputColors(s, 0x808080).text, 0xFFFFFFu);
}

// Each action changes the state it stands for and adds a word to log, so one text shows both which
// actions ran and in what order.
struct FakeElements : CustomElementsPort {
  bool exists = true, memo = false, edit = false, browser = false, browserShown = false, cmdShown = true;
  String log;
  bool CmdWindowExists() override { return exists; }
  bool MemoVisible() override { return memo; }
  void HideMemo() override { memo = false, log += u"memo "; }
  bool EditVisible() override { return edit; }
  void HideEdit() override { edit = false, log += u"edit "; }
  bool BrowserExists() override { return browser; }
  bool BrowserVisible() override { return browserShown; }
  void DismissBrowser() override { browserShown = false, log += u"browser "; }
  void HideCmdWindow() override { cmdShown = false, log += u"cmd "; }
  void ClearListSelection() override { log += u"sel "; }
  void UpdateBadges() override { log += u"badges "; }
};

TEST(IconsCustomElements, DismissOrder) {
  TSettings s;
  s.autodropdown = false;
  struct Case {
    bool memo, edit, browser, dismissAll, dismissEdit;
    bool result;
    const char* log;
  };
  // Without dismissAll one visible element goes and the work stops there, so a memo over a browser
  // leaves the browser open. With it all of them go, followed by the command window, the selection
  // and the badges. In the last row nothing was open: the command window is hidden, yet the answer
  // is false because no element was dismissed.
  const Case cases[] = {
      // Memo and browser visible: only the memo goes.
      {true, false, true, false, true, true, "memo "},
      {false, true, false, false, true, true, "edit "},
      // The kept editor holds the command window open: only the badges update.
      {false, true, false, false, false, false, "badges "},
      {true, true, true, true, true, true, "memo edit browser cmd sel badges "},
      {false, false, true, false, false, true, "browser "},
      {false, false, false, false, false, false, "cmd sel badges "},
  };
  for (const Case& c : cases) {
    FakeElements f;
    f.memo = c.memo;
    f.edit = c.edit;
    // One value sets both flags, so here the browser exists exactly when it is visible.
    f.browser = f.browserShown = c.browser;
    const bool r = DismissListCustomElements(f, s, c.dismissAll, c.dismissEdit);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(ToUtf8(f.log), c.log);
  }
  FakeElements none;
  // Without a command window the answer is false even when everything is to be dismissed.
  none.exists = false;
  EXPECT_FALSE(DismissListCustomElements(none, s, true, true));
}

// Stands in for the launcher while the editor opens and closes. Texts, carets and colours are kept
// as plain values to compare, while window actions go to log. The memo and the browser report that
// they are not visible, so only the editor's state changes.
struct FakeHost : CustomElementsHost {
  bool exists = true, edit = false, infoText = false;
  String log, input = u"hello world", multi = u"old text", label;
  // The -1 shows that no caret has been set in the editor yet.
  int inputCaret = 5, editCaret = 0, multiCaret = -1;
  TInputColors colors{0x111111, 0x222222};
  bool CmdWindowExists() override { return exists; }
  bool MemoVisible() override { return false; }
  void HideMemo() override {}
  bool EditVisible() override { return edit; }
  void HideEdit() override { edit = false, log += u"hide "; }
  bool BrowserExists() override { return false; }
  bool BrowserVisible() override { return false; }
  void DismissBrowser() override {}
  void HideCmdWindow() override { log += u"hidecmd "; }
  void ClearListSelection() override {}
  void UpdateBadges() override { log += u"badges "; }
  int CmdWindowWidth() override { return 300; }
  void SetMemoText(const String& t) override { log += u"memo:" + t + u" "; }
  void ShowMemo() override { log += u"showmemo "; }
  // The comma keeps both steps in one expression: the word is logged, then true is returned.
  bool FocusMemo() override { return log += u"focusmemo ", true; }
  void ApplyEditStyle(const TEditWindowStyle& st) override { label = st.label; }
  void SetMultiText(const String& t, int caret) override { multi = t, multiCaret = caret; }
  void ShowEdit() override { edit = true, log += u"show "; }
  void FocusEdit() override { log += u"focus "; }
  int EditCaret() override { return editCaret; }
  void LayoutForCustomElement() override { log += u"layout "; }
  String InputText() override { return input; }
  int InputCaret() override { return inputCaret; }
  void SetInputCaret(int pos) override { inputCaret = pos; }
  void ClearInput() override { input.clear(); }
  void FocusInput() override { log += u"input "; }
  bool InputShowsInfoText() override { return infoText; }
  TInputColors InputColors() override { return colors; }
  void SetInputColors(const TInputColors& c) override { colors = c; }
  void RefreshList() override { log += u"refresh "; }
  void ClearPendingRefresh() override { log += u"clearpending "; }
};

TEST(IconsCustomElements, OpenAndCloseTheEditor) {
  TSettings s;
  s.dimonexpand = true;
  // At 100 the text colour reaches the background colour completely, so the expected value needs
  // no rounding.
  s.dimamount = 100;
  FakeHost h;
  OpenEditWindowWithInput(h, s, 440);
  EXPECT_EQ(ToUtf8(h.multi), "hello world");
  EXPECT_EQ(h.multiCaret, 5);
  EXPECT_EQ(ToUtf8(h.label), "Edit text");
  EXPECT_EQ(h.colors.text, static_cast<uint32_t>(s.textbackcolor));  // fully dimmed
  // The editor is shown and laid out before it gets the focus, and the badges come last.
  EXPECT_EQ(ToUtf8(h.log), "show layout focus badges ");

  h.log.clear();
  // The user moved the caret in the editor; closing hands it back, so the input's caret goes from
  // 5 to 3.
  h.editCaret = 3;
  CloseEditWindow(h, s, false);
  EXPECT_EQ(h.inputCaret, 3);
  EXPECT_EQ(h.colors.text, static_cast<uint32_t>(s.textcolor));
  EXPECT_EQ(ToUtf8(h.log), "hide input badges refresh clearpending ");
  h.log.clear();
  // With true the list refresh is left out; a pending refresh is cleared in both cases.
  CloseEditWindow(h, s, true);
  EXPECT_EQ(ToUtf8(h.log), "hide input badges clearpending ");

  // The idle information text is cleared and the editor keeps its text.
  FakeHost info;
  info.infoText = true;
  OpenEditWindowWithInput(info, s, 440);
  EXPECT_TRUE(info.input.empty());
  // The information text is not the user's input, so it is not copied to the editor.
  EXPECT_EQ(ToUtf8(info.multi), "old text");
  EXPECT_TRUE(info.edit);

  FakeHost none;
  none.exists = false;
  EXPECT_FALSE(ShowEditWindow(none, s, u"x", true, 0, false, 440));
  EXPECT_FALSE(ShowTextInMemo(none, u"x", true));
  // Both calls stop before the first action, so not even the badges are updated.
  EXPECT_TRUE(none.log.empty());
  EXPECT_TRUE(ShowTextInMemo(h, u"out", false));
  // The log was not cleared after the last close, so its words come first. The false passed above
  // keeps the focus where it is, and "focusmemo" is missing.
  EXPECT_EQ(ToUtf8(h.log), "hide input badges clearpending memo:out showmemo layout badges ");
}

}  // namespace
}  // namespace qx
