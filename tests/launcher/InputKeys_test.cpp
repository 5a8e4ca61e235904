// Keys, characters and key-ups of the input line and the input dispatcher.
#include "launcher/InputKeys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "matching/FuzzyFakes.h"

namespace {

using namespace qx;

std::string U8(const String& s) { return ToUtf8(s); }

// The edit, the window, the list, the browser, matching and the item actions
// as one recording fake, handed to the line as each of its ports.
struct FakeLine : LineEditPort,
                  LineWindowPort,
                  LineListPort,
                  LineBrowserPort,
                  LineMatchingPort,
                  LineItemActionsPort {
  String text;
  int selStart = 0;
  int selLength = 0;
  bool focus = true;
  bool commandWindow = true;
  bool startPage = false;
  bool commandVisible = true;
  bool browserFocus = false;
  bool launcherHidden = false;
  int rows = 0;
  String itemPath;  // GetPathFromItem answers
  // SetAutoCompletion: completes a word that starts it to this text.
  String completeTo;
  std::vector<std::string> log;

  bool Has(const std::string& call) const {
    return std::find(log.begin(), log.end(), call) != log.end();
  }
  size_t CountOf(const std::string& call) const {
    return static_cast<size_t>(std::count(log.begin(), log.end(), call));
  }
  void Put(const String& t, int start, int length) {
    text = t;
    selStart = start;
    selLength = length;
  }
  TInputLinePorts Ports() {
    return {.edit = *this, .window = *this, .list = *this, .browser = *this, .matching = *this, .actions = *this};
  }

  String Text() override { return text; }
  int SelStart() override { return selStart; }
  int SelLength() override { return selLength; }
  void SetSel(int s, int l) override { selStart = s; selLength = l; }
  void SetText(const String& t) override { text = t; log.push_back("SetText " + U8(t)); }
  bool LineHasFocus() override { return focus; }
  void FocusLine() override { log.push_back("FocusLine"); }
  void RestoreTextColor() override {}
  void ScrollBackIfNarrow() override {}
  bool CaretNearRightEdge() override { return false; }
  bool Closing() override { return false; }
  bool IsLauncherHidden() override { return launcherHidden; }
  void ShowMainAndFocusLine() override { log.push_back("ShowMain"); }
  void HideLauncher() override { log.push_back("Hide"); }
  void CloseMainWindow() override { log.push_back("Close"); }
  void FitOnScreen(bool f) override { log.push_back(f ? "Fit forced" : "Fit"); }
  void CenterLauncher(int m) override { log.push_back("Center " + std::to_string(m)); }
  void Toast(const String& t) override { log.push_back("Toast " + U8(t)); }
  void ActivatePreviousWindow() override { log.push_back("ActivatePrev"); }
  void ShowItemContextMenu() override { log.push_back("ContextMenu"); }
  void CopyFullPathOfInput(bool) override { log.push_back("CopyPath"); }
  void StartInputAssist(bool infoShown) override { log.push_back(infoShown ? "Assist on info" : "Assist"); }
  void OpenEditWindowWithInput() override { log.push_back("Expand"); }
  void ShowEditWindow() override { log.push_back("ShowEdit"); }
  void DismissListCustomElements(bool, bool) override { log.push_back("Dismiss"); }
  bool ListElementVisible() override { return false; }
  void RefreshIconAndTitle() override {}
  void SetIconForCurrentWord(const String&, bool) override {}
  void RestartListTimer(int ms) override { log.push_back("Timer " + std::to_string(ms)); }
  bool idleInfo = false;
  bool IsIdleInfoShown() override { return idleInfo; }
  void ExecuteLine(const String& l, bool runas, bool browser) override {
    log.push_back("Execute " + U8(l) + (runas ? " runas" : "") + (browser ? " browser" : ""));
  }
  String GetPathFromItem(bool) override { return itemPath; }
  bool CommandWindowExists() override { return commandWindow; }
  bool StartPageShown() override { return startPage; }
  bool CommandWindowVisible() override { return commandVisible; }
  void HideCommandWindow() override { log.push_back("HideCmd"); }
  void TakeNumberedRow(int d) override { log.push_back("Row " + std::to_string(d)); }
  bool BrowserVisibleWithFocus() override { return browserFocus; }
  void FocusBrowser() override { log.push_back("FocusBrowser"); }
  void DismissBrowser(bool safe) override { log.push_back(safe ? "DismissBrowser safe" : "DismissBrowser"); }
  void RemoveBrowser() override { log.push_back("RemoveBrowser"); }
  void ToggleStartPage() override { log.push_back("StartPage"); }
  bool EditorPanelVisible() override { return false; }
  bool EditorPanelHasFocusFree() override { return false; }
  void BrowserUpdateInput(const String&) override {}
  void SetMultiText(const String&, int) override {}
  void BuildListContent(const TListRequest& r) override {
    log.push_back(std::string("Build") + (r.matchall ? " all" : "") + (r.reverse ? " reverse" : "") +
                  (!r.forceinput.empty() ? " path " + U8(r.forceinput) : ""));
  }
  void DisplayList(bool f, bool) override { log.push_back(f ? "Display focus" : "Display"); }
  void ClearList() override { log.push_back("ClearList"); }
  int ListRowCount() override { return rows; }
  bool SetAutoCompletion(int typ, bool calccount, const String& word, int, bool fwd,
                         bool& isshell) override {
    log.push_back("Complete " + std::to_string(typ) + (calccount ? " count" : "") +
                  (fwd ? " fwd " : " back ") + U8(word));
    isshell = false;
    if (completeTo.empty() || !StartsText(word, completeTo)) return false;
    text = completeTo;
    selStart = static_cast<int>(word.size());
    selLength = static_cast<int>(completeTo.size() - word.size());
    return true;
  }
  bool FuzzyCoversKeywords() override { return false; }
  bool FuzzyMatch(const String& t, bool) override { log.push_back("Fuzzy " + U8(t)); return false; }
  void ClearCurrentItem(bool) override {}
  bool CompleteFromList(bool) override { log.push_back("CompleteFromList"); return false; }
  bool FallbackToOpenText() override { log.push_back("FallbackOpen"); return false; }
  bool IsCalcInput(const String&) override { return false; }
};

struct InputFixture : ::testing::Test {
  TSettings settings;
  TCompletionState completion;
  std::unique_ptr<TListObject> current;
  TKeywordList keywords;
  FakeLine line;
  std::unique_ptr<TInputLine> input;

  void SetUp() override { settings.autodropdown = false; }
  TInputLine& In() {
    if (!input) input = std::make_unique<TInputLine>(
        InputLineData{&settings, &completion, &current, &keywords}, line.Ports());
    return *input;
  }
  // Key-down; answers whether the key was consumed.
  bool Down(int key, unsigned shift = 0) {
    int k = key;
    In().KeyDown(k, shift);
    EXPECT_EQ(k == 0, In().State().KeyHandled);
    return k == 0;
  }
};

// --- pure line edits -----------------------------------------------------------------

TEST(InputLineEdits, DeleteLastWord) {
  const struct { const char16_t* line; const char16_t* expected; } cases[] = {
      {u"c:\\tools\\bin", u"c:\\tools\\"},
      {u"c:\\tools\\", u"c:\\"},  // the trailing delimiter itself is ignored
      {u"g foo bar", u"g foo "},
      {u"a&b", u"a&"},
      {u"abc", u""},
      {u"abc ", u""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(DeleteLastWord(c.line), c.expected) << U8(c.line);
}

TEST(InputLineEdits, WordMoves) {
  const String l = u"abc def ghi";
  EXPECT_EQ(WordRight(l, {0, 0}, false), (TLineSel{4, 0}));
  EXPECT_EQ(WordRight(l, {0, 0}, true), (TLineSel{0, 3}));   // selects "abc"
  EXPECT_EQ(WordRight(l, {4, 0}, false), (TLineSel{8, 0}));
  EXPECT_EQ(WordRight(l, {8, 0}, false), (TLineSel{11, 0}));  // no delimiter: the end
  EXPECT_EQ(WordRight(l, {0, 3}, true), (TLineSel{0, 7}));    // grows over "def"
  EXPECT_EQ(WordRight(u"a::b", {0, 0}, false), (TLineSel{3, 0}));  // over a run of delimiters

  EXPECT_EQ(WordLeft(l, {11, 0}, false), (TLineSel{8, 0}));
  EXPECT_EQ(WordLeft(l, {8, 0}, false), (TLineSel{4, 0}));   // skips the blank before the caret
  EXPECT_EQ(WordLeft(l, {2, 0}, false), (TLineSel{0, 0}));
  EXPECT_EQ(WordLeft(l, {8, 3}, true), (TLineSel{4, 7}));    // reaches the old selection end
  EXPECT_EQ(WordLeft(u"c:\\a\\b", {6, 0}, false), (TLineSel{5, 0}));
}

TEST(InputLineEdits, PathSegments) {
  const String p = u"c:\\program files\\tool";
  EXPECT_EQ(NextPathSegment(p, 0), (TLineSel{3, 18}));
  EXPECT_EQ(NextPathSegment(p, 3), (TLineSel{17, 4}));  // the blank inside the path is no separator
  EXPECT_EQ(NextPathSegment(p, 17), (TLineSel{21, 0}));
  EXPECT_EQ(NextPathSegment(u"kw c:\\x", 0), (TLineSel{3, 4}));  // blank before the path counts
  EXPECT_EQ(NextPathSegment(u"one two", 0), (TLineSel{4, 3}));

  EXPECT_EQ(PreviousPathSegment(p, 21), (TLineSel{17, 4}));
  EXPECT_EQ(PreviousPathSegment(p, 17), (TLineSel{11, 10}));  // the blank is nearer
  EXPECT_EQ(PreviousPathSegment(u"c:\\x", 3), (TLineSel{0, 0}));
}

TEST(InputLineEdits, KeypadTest) {
  TSettings s;
  s.calcchar = u"#";
  EXPECT_FALSE(KeypadLaunchAllowed(s, u"#1+2", {0, 0}));
  EXPECT_TRUE(KeypadLaunchAllowed(s, u"kw 1", {4, 0}));
  s.numlockallow = true;
  EXPECT_FALSE(KeypadLaunchAllowed(s, u"kw 1", {4, 0}));  // digits typed after a keyword
  EXPECT_TRUE(KeypadLaunchAllowed(s, u"kw 1", {0, 4}));   // unless all is selected
  EXPECT_TRUE(KeypadLaunchAllowed(s, u"kw", {2, 0}));
}

// --- key-down -----------------------------------------------------------------------

TEST_F(InputFixture, NumberedRowKeys) {
  settings.launchusingalt = true;
  settings.launchfromkeypad = true;
  EXPECT_FALSE(Down(vk::Digit0, kAltDown));  // Alt+0 is no launch key
  EXPECT_TRUE(Down(vk::Digit0 + 3, kAltDown));
  EXPECT_TRUE(Down(vk::Numpad0));            // keypad 0 takes row 1
  EXPECT_TRUE(Down(vk::Numpad0 + 7, kShiftDown));
  EXPECT_EQ(line.log, (std::vector<std::string>{"Row 3", "Row 1", "Row 7"}));

  settings.numlockallow = true;
  line.Put(u"kw 5", 4, 0);
  EXPECT_FALSE(Down(vk::Numpad0 + 5));  // types the digit
  line.Put(u"kw 5", 0, 4);
  EXPECT_TRUE(Down(vk::Numpad0 + 5));
}

TEST_F(InputFixture, EnterRule) {
  line.Put(u"", 0, 0);
  EXPECT_FALSE(Down(vk::Return));
  EXPECT_TRUE(line.log.empty());

  line.Put(u"-> notice", 3, 0);
  EXPECT_TRUE(Down(vk::Return));
  EXPECT_EQ(line.selStart, 0);
  EXPECT_EQ(line.selLength, 9);
  EXPECT_TRUE(line.log.empty());

  settings.unknownlaunchtype = 2;
  line.Put(u"notepad x", 9, 0);
  EXPECT_TRUE(Down(vk::Return, kShiftDown | kAltDown));
  EXPECT_EQ(line.log, (std::vector<std::string>{"FallbackOpen", "Execute notepad x runas browser"}));

  line.log.clear();
  In().State().InfoTextInInput = true;
  EXPECT_TRUE(Down(vk::Return));
  EXPECT_EQ(line.text, u"");
  EXPECT_FALSE(line.Has("Execute notepad x"));
  EXPECT_FALSE(In().State().InfoTextInInput);
}

TEST_F(InputFixture, EscRule) {
  const struct {
    bool stayontop, hide, fastesc;
    const char16_t* text;
    int selStart, selLength;
    bool consumed, hidden, cleared, activated;
  } cases[] = {
      {false, true, false, u"abc", 1, 1, true, false, true, false},  // first Esc clears
      {false, true, false, u"abc", 0, 3, true, true, true, false},   // whole line selected: hides
      {false, true, false, u"", 0, 0, true, true, true, false},      // second Esc hides
      {false, true, true, u"abc", 3, 0, true, true, true, false},    // fastesc hides at once
      {true, false, false, u"", 0, 0, false, false, false, true},    // stays, previous window in front
      {true, true, false, u"", 0, 0, true, true, true, false},
  };
  for (const auto& c : cases) {
    settings.stayontop = c.stayontop;
    settings.hide = c.hide;
    settings.fastesc = c.fastesc;
    line.log.clear();
    line.Put(c.text, c.selStart, c.selLength);
    SCOPED_TRACE(U8(c.text) + " " + std::to_string(c.selStart));
    EXPECT_EQ(Down(vk::Escape), c.consumed);
    EXPECT_EQ(line.Has("Hide"), c.hidden);
    EXPECT_EQ(line.Has("SetText "), c.cleared);
    EXPECT_EQ(line.Has("ActivatePrev"), c.activated);
    EXPECT_TRUE(line.Has("Dismiss"));
  }
}

TEST_F(InputFixture, CtrlBackspaceAndWordKeys) {
  line.Put(u"c:\\tools\\bin", 4, 0);  // the caret position does not matter
  EXPECT_TRUE(Down(vk::Back, kCtrlDown));
  EXPECT_EQ(line.text, u"c:\\tools\\");
  EXPECT_EQ(line.selStart, 9);
  EXPECT_EQ(line.selLength, 0);

  line.Put(u"abc", 3, 0);
  EXPECT_TRUE(Down(vk::Back, kCtrlDown));
  EXPECT_EQ(line.text, u"");

  line.Put(u"abc def ghi", 0, 0);
  EXPECT_TRUE(Down(vk::Right, kCtrlDown | kShiftDown));
  EXPECT_EQ(line.selLength, 3);
  EXPECT_FALSE(Down(vk::Right));  // a plain arrow is the edit's
}

TEST_F(InputFixture, TableRowsReachTheirActions) {
  const struct { int key; unsigned shift; const char* call; bool consumed; } cases[] = {
      {vk::R, kCtrlDown, "Build reverse", true},
      {vk::Return, kCtrlDown, "Expand", true},
      {vk::F2, kShiftDown, "RemoveBrowser", true},
      {vk::F4, kAltDown, "Close", true},
      {vk::F11, kCtrlDown | kShiftDown, "Center -1", true},
      {vk::F11, kShiftDown, "Center -2", true},
      {vk::Down, kShiftDown, "Build all", true},
      {vk::F5, kCtrlDown, "Build all", true},
      {vk::F10, 0, "Expand", true},
      {vk::Up, kAltDown, "Build", true},
      {vk::Escape, kShiftDown, "Hide", true},
      {vk::Apps, kAltDown, "ContextMenu", false},
      {vk::Space, kCtrlDown, "Assist", true},
      {vk::F8, kShiftDown, "CopyPath", true},
  };
  settings.expandf4 = false;
  for (const auto& c : cases) {
    line.log.clear();
    line.Put(u"abc", 3, 0);
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Down(c.key, c.shift), c.consumed);
    EXPECT_TRUE(line.Has(c.call));
  }
  // The assist learns whether the line holds the idle information, whatever
  // else the program put there to be read.
  line.log.clear();
  In().State().InfoTextInInput = true;
  EXPECT_TRUE(Down(vk::Space, kCtrlDown));
  EXPECT_TRUE(line.Has("Assist"));
  EXPECT_FALSE(In().State().InfoTextInInput);
  line.log.clear();
  line.idleInfo = true;
  EXPECT_TRUE(Down(vk::Space, kCtrlDown));
  EXPECT_TRUE(line.Has("Assist on info"));
  line.idleInfo = false;
  line.log.clear();
  EXPECT_TRUE(Down(vk::P, kCtrlDown));  // left to the menu shortcut
  EXPECT_TRUE(line.log.empty());
}

// --- characters ---------------------------------------------------------------------

TEST_F(InputFixture, TypingOverSuggestionStepsOverTheCharacter) {
  In().State().CompletionSuggestion = u"notepad";
  line.Put(u"notepad", 3, 4);  // "not" typed, "epad" suggested
  char16_t ch = u'E';          // case does not matter
  In().KeyPress(ch);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(line.text, u"notepad");
  EXPECT_EQ(line.selStart, 4);
  EXPECT_EQ(line.selLength, 3);
  EXPECT_TRUE(In().State().ListRefreshWanted);
}

TEST_F(InputFixture, TypingCompletes) {
  line.completeTo = u"notepad";
  line.Put(u"no", 2, 0);
  char16_t ch = u't';
  In().KeyPress(ch);
  EXPECT_EQ(ch, 0);  // the completion already holds the character
  EXPECT_TRUE(line.Has("Complete 0 fwd not"));
  EXPECT_EQ(In().State().LastSetText, u"notepad");
  EXPECT_EQ(In().State().CompletionSuggestion, u"notepad");

  line.completeTo.clear();
  line.Put(u"xy", 2, 0);
  ch = u'z';
  In().KeyPress(ch);
  EXPECT_EQ(ch, u'z');  // nothing matched: the edit types it
}

TEST_F(InputFixture, DroppedCharactersAndPathJump) {
  for (char16_t c : {char16_t(13), char16_t(27), char16_t(9), char16_t(5), char16_t(127)}) {
    char16_t ch = c;
    In().KeyPress(ch);
    EXPECT_EQ(ch, 0) << int(c);
  }
  EXPECT_TRUE(line.log.empty());

  line.Put(u"c:\\tools", 3, 0);  // a backslash typed inside the last segment jumps to the end
  char16_t ch = u'\\';
  In().KeyPress(ch);
  EXPECT_EQ(line.selStart, 8);
  EXPECT_FALSE(line.Has("Complete 0 fwd c:\\\\"));
  EXPECT_EQ(ch, u'\\');
}

TEST_F(InputFixture, ExternalText) {
  settings.externaltext = true;
  In().State().UserTyping = false;
  line.Put(u"ab", 2, 0);
  char16_t ch = u'c';
  In().KeyPress(ch);  // injected: completion leaves it alone
  EXPECT_EQ(ch, u'c');
  EXPECT_TRUE(line.log.empty());

  In().NoteForeignPaste();
  EXPECT_EQ(In().State().ProgramSetText, kExternalPasteMarker);
  line.Put(u"pasted text", 11, 0);
  In().TextChanged();  // handled like a new word
  EXPECT_TRUE(line.Has("SetText pasted text"));
  EXPECT_TRUE(In().State().UserTyping);
  EXPECT_EQ(In().State().ProgramSetText, u"pasted text");

  In().NoteCharMessage(false);
  EXPECT_FALSE(In().State().UserTyping);
  In().NoteKeyMessage();
  EXPECT_TRUE(In().State().UserTyping);
}

// A change the edit makes on its own (paste, cut, undo, the menu's "Paste",
// another program's text) goes the way typing goes; a typed key's change and
// the program's own text are left to their paths.
TEST_F(InputFixture, ChangeWithoutKeyTakesTheTypingPath) {
  settings.autodropdown = true;
  line.completeTo = u"notepad";
  // Ctrl+V arrives as a character: the edit's command, no typed text.
  char16_t ch = 0x16;
  In().KeyPress(ch);
  EXPECT_EQ(ch, 0x16);
  EXPECT_TRUE(line.log.empty());
  line.Put(u"no", 2, 0);
  In().TextChanged();
  EXPECT_TRUE(line.Has("Complete 0 fwd no"));
  EXPECT_EQ(line.text, u"notepad");
  EXPECT_EQ(In().State().LastSetText, u"notepad");
  EXPECT_EQ(line.CountOf("Build"), 1u);
  // The key-up of V that follows finds nothing more to do.
  line.log.clear();
  In().KeyUp('V', kCtrlDown);
  EXPECT_TRUE(line.log.empty());

  // Pasted free text that completes nothing still gets the fuzzy step of
  // typing and the list.
  line.completeTo.clear();
  line.log.clear();
  line.Put(u"notepad tbd", 11, 0);
  In().TextChanged();
  EXPECT_TRUE(line.Has("Complete 0 fwd notepad tbd"));
  EXPECT_EQ(In().State().LastSetText, u"notepad tbd");
  EXPECT_EQ(line.CountOf("Build"), 1u);

  // Cut: text taken away completes nothing, as Backspace; cut to empty resets.
  line.log.clear();
  line.Put(u"notepad", 7, 0);
  In().TextChanged();
  EXPECT_FALSE(line.Has("Complete 0 fwd notepad"));
  EXPECT_EQ(In().State().LastSetText, u"notepad");
  EXPECT_EQ(line.CountOf("Build"), 1u);
  line.Put(u"", 0, 0);
  In().TextChanged();
  EXPECT_EQ(In().State().LastSetText, u"");

  // A typed character's change belongs to its key-up.
  line.log.clear();
  line.Put(u"x", 1, 0);
  ch = u'y';
  In().KeyPress(ch);
  EXPECT_EQ(ch, u'y');
  line.log.clear();
  line.Put(u"xy", 2, 0);
  In().TextChanged();
  EXPECT_TRUE(line.log.empty());

  // The program's own text is no typing.
  line.log.clear();
  In().SetInputText(u"from the program");
  In().TextChanged();  // the edit's notice, as inside SetText
  EXPECT_FALSE(line.Has("Complete 0 fwd from the program"));
}

// --- key-up -------------------------------------------------------------------------

TEST_F(InputFixture, KeyUpRefreshesOnceAndHonoursHotkey) {
  settings.autodropdown = true;
  line.Put(u"ab", 2, 0);
  In().KeyUp('B', 0);
  EXPECT_EQ(line.CountOf("Build"), 1u);
  EXPECT_EQ(In().State().LastSetText, u"ab");

  line.log.clear();
  line.Put(u"abc", 3, 0);
  In().State().HotkeyKeyUpPending = true;
  In().KeyUp('C', 0);
  EXPECT_TRUE(line.log.empty());
  EXPECT_FALSE(In().State().HotkeyKeyUpPending);

  settings.autodelay = 150;
  In().KeyUp('C', 0);
  EXPECT_EQ(line.log, (std::vector<std::string>{"Timer 150"}));
}

TEST_F(InputFixture, BackspaceToEmptyResetsSearch) {
  In().State().LastSetText = u"a";
  line.Put(u"", 0, 0);
  In().KeyUp(vk::Back, 0);
  EXPECT_EQ(In().State().LastSetText, u"");
  EXPECT_FALSE(line.Has("SetText "));  // the search is reset without clearing
}

TEST_F(InputFixture, TabKeysFollowSwitchTab) {
  line.Put(u"c:\\a\\b", 0, 0);
  settings.switchtab = true;
  In().KeyUp(vk::Tab, 0);  // path segment
  EXPECT_EQ(line.selStart, 3);
  EXPECT_FALSE(line.Has("Complete 1 fwd c:\\a\\b"));

  settings.switchtab = false;
  line.selStart = 0;
  In().KeyUp(vk::Tab, kShiftDown);
  EXPECT_TRUE(line.Has("Complete 1 count back c:\\a\\b"));
}

// --- dispatcher ---------------------------------------------------------------------

TEST_F(InputFixture, DispatcherCases) {
  line.Put(u"-> notice", 0, 0);
  In().ProcessInput(TInputAction::ListForText);
  EXPECT_EQ(line.log, (std::vector<std::string>{"ClearList"}));

  line.log.clear();
  line.Put(u"plain", 5, 0);
  In().ProcessInput(TInputAction::ListFolderOfItem);
  EXPECT_EQ(line.log, (std::vector<std::string>{"Toast Could not detect a folder path from current input"}));

  line.log.clear();
  line.itemPath = u"c:\\tools\\";
  In().ProcessInput(TInputAction::ListFolderOfItem);
  EXPECT_EQ(line.log, (std::vector<std::string>{"Build all path c:\\tools\\", "Display focus"}));

  line.log.clear();
  line.browserFocus = true;
  In().ProcessInput(TInputAction::ListAll);
  EXPECT_EQ(line.log, (std::vector<std::string>{"FocusBrowser"}));

  // The start page in front: a list request leaves the browser for the list
  // and the page goes; Tab (3) still moves to the browser.
  line.log.clear();
  line.startPage = true;
  In().ProcessInput(TInputAction::ListAll);
  EXPECT_FALSE(line.Has("FocusBrowser"));
  EXPECT_TRUE(line.Has("DismissBrowser"));
  line.log.clear();
  In().ProcessInput(TInputAction::ListForText);
  EXPECT_EQ(line.log, (std::vector<std::string>{"FocusBrowser"}));
}

TEST_F(InputFixture, CompletionStepWrapsToFirstMatch) {
  line.Put(u"no", 2, 0);
  completion.CompletionIndex = 4;
  In().ProcessInput(TInputAction::CompleteForward);
  EXPECT_EQ(line.CountOf("Complete 1 fwd no"), 2u);  // nothing at index 5: from the start again
  EXPECT_EQ(completion.CompletionIndex, 0);
  EXPECT_EQ(completion.CompletionCount, -1);

  line.log.clear();
  completion.CompletionIndex = 0;
  completion.CompletionCount = -1;
  In().ProcessInput(TInputAction::CompleteBackward);  // back from the first: counting pass, then the last match
  EXPECT_EQ(line.log.front(), "Complete 1 count back no");
  EXPECT_EQ(completion.CompletionIndex, -1);
}

TEST_F(InputFixture, RefreshWithoutRows) {
  line.Put(u"x", 1, 0);
  line.rows = 0;
  In().ProcessInput(TInputAction::Refresh);  // autodropdown off: the empty list is hidden
  EXPECT_TRUE(line.Has("HideCmd"));
  EXPECT_TRUE(line.Has("ShowMain"));

  line.log.clear();
  line.rows = 3;
  line.launcherHidden = true;
  In().ProcessInput(TInputAction::Refresh, kSenderAfterCommand);
  EXPECT_EQ(line.log, (std::vector<std::string>{"Build", "Display"}));

  line.log.clear();
  settings.autodropdown = true;
  settings.listbehaveslikedropdown = true;
  line.Put(u"", 0, 0);
  In().ProcessInput(TInputAction::Refresh);
  EXPECT_TRUE(line.Has("HideCmd"));
  line.log.clear();
  In().ProcessInput(TInputAction::Refresh, kSenderRefreshPinned);  // the pinned rows keep the list
  EXPECT_FALSE(line.Has("HideCmd"));
}

}  // namespace
