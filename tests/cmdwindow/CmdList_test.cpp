/*
 * Checks the rules of the command list. The key functions only decide: they take a key, modifiers,
 * a context and settings and return an action, so tables can cover them without a window.
 * GetListWord acts: through the port it takes the selected row, composes the input with prefix and
 * suffix, gives the focus back and, depending on settings and held keys, opens the editor or
 * executes. The tests of GetListWord reuse one port and state, so their counters add up from call
 * to call and the order of the steps matters.
 */
#include "cmdwindow/CmdList.h"

#include <gtest/gtest.h>

#include <set>

namespace qx {
namespace {

using A = CmdKeyAction;

// Both functions correct a plain one-row move; -1 means that no correction is needed or possible.
// Down from 1 lands on the ordinary row 2, so -1; down from 2 would land on the header at 3, so 4.
TEST(CmdListNav, HeaderSkipping) {
  const std::vector<String> rows = {u"===== A =====", u"a1", u"a2", u"===== B =====", u"b1"};
  struct Case { const char* what; bool down; int index; int want; };
  const Case cases[] = {
      {"down over a header", true, 2, 4},
      {"down without header", true, 1, -1},
      {"down at the end", true, 4, -1},
      {"up over a header", false, 4, 2},
      {"up onto the top header selects the row below", false, 1, 1},
      {"up from row 2 onto row 1", false, 2, -1},
  };
  for (const Case& c : cases) {
    const int got = c.down ? RowIndexAfterDown(rows, c.index) : RowIndexAfterUp(rows, c.index);
    EXPECT_EQ(got, c.want) << c.what;
  }
  // With nothing but a header there is no row below to fall back to, and the result is the
  // header's own index 0. An empty list gives -1 instead.
  EXPECT_EQ(RowIndexAfterUp({u"===== only ====="}, 0), 0);
  EXPECT_EQ(RowIndexAfterDown({}, 0), -1);
}

TEST(CmdListKeys, NumberKeys) {
  TSettings s;
  s.launchusingalt = true;
  s.launchfromkeypad = true;
  const std::vector<String> numbers = {u"", u"1", u"2", u"3"};
  const std::vector<String> rows = {u"===", u"x", u"y", u"z"};
  // The context holds pointers to both lists, so they must outlive it. The numbers run parallel to
  // the rows, with an empty string for the header.
  ListKeyContext ctx{&rows, &numbers, 1};
  struct Case { int key; unsigned mods; A action; int index; };
  const Case cases[] = {
      {cmdvk::Numpad0, 0, A::TakeNumbered, 1},  // keypad 0 is row "1"
      {cmdvk::Numpad0 + 1, kCmdCtrl, A::TakeNumbered, 1},
      {cmdvk::Numpad0 + 3, 0, A::TakeNumbered, 3},
      {cmdvk::Digit0 + 2, kCmdAlt, A::TakeNumbered, 2},
      {cmdvk::Digit0 + 2, kCmdAlt | kCmdShift, A::None, -1},
      {cmdvk::Digit0 + 9, kCmdAlt, A::Swallow, -1},
  };
  // The key is matched with a row's number, not with its index. Alt+9 finds no such number and is
  // swallowed with index -1, while Alt+Shift+2 is not a number key at all and gives None.
  for (const Case& c : cases) {
    const CmdKeyDecision d = DecideListKey(c.key, c.mods, ctx, s);
    EXPECT_EQ(d.action, c.action) << c.key;
    EXPECT_EQ(d.index, c.index) << c.key;
  }
  // With both settings off the same keys must give None rather than Swallow, so that they stay
  // available as ordinary typing.
  s.launchusingalt = s.launchfromkeypad = false;
  EXPECT_EQ(DecideListKey(cmdvk::Numpad0 + 1, 0, ctx, s).action, A::None);
  EXPECT_EQ(DecideListKey(cmdvk::Digit0 + 1, kCmdAlt, ctx, s).action, A::None);
}

TEST(CmdListKeys, ListTable) {
  TSettings s;
  s.expandf4 = true;
  const std::vector<String> rows = {u"===== H =====", u"a", u"b", u"===== I =====", u"c"};
  // As many empty strings as there are rows: the lists stay parallel, but no row can be reached by
  // a number.
  const std::vector<String> numbers(rows.size());
  ListKeyContext ctx{&rows, &numbers, 2};
  // Modifiers are matched as a whole for a key such as E: Ctrl+E acts, Ctrl+Shift+E does not. For
  // F8, Shift picks a different action instead of blocking it.
  struct Case { int key; unsigned mods; A want; };
  const Case cases[] = {
      {cmdvk::E, kCmdCtrl, A::TakeAndList},
      {cmdvk::E, kCmdCtrl | kCmdShift, A::None},
      {cmdvk::Up, kCmdCtrl, A::PinUp},
      {cmdvk::Down, kCmdCtrl | kCmdShift, A::PinLast},
      {cmdvk::Down, 0, A::Select},
      {cmdvk::F8, 0, A::CopyPathResetSearch},
      {cmdvk::F8, kCmdShift, A::CopyPath},
      {cmdvk::F11, kCmdShift | kCmdCtrl, A::FitForcedAndCentre},
      {cmdvk::F11, kCmdAlt, A::None},
      {cmdvk::F2, kCmdShift, A::RemoveBrowser},
      {cmdvk::F2, kCmdCtrl, A::ToggleBrowser},
      {cmdvk::Escape, 0, A::RemoveListFocus},
      {cmdvk::K, kCmdCtrl | kCmdAlt, A::AddKeyword},
      {cmdvk::O, kCmdCtrl, A::KeywordList},
      {cmdvk::Return, kCmdCtrl, A::Take},
      {cmdvk::F4, 0, A::TakeExpand},
      {cmdvk::F4, kCmdAlt, A::RemoveListFocus},
      {cmdvk::F9, 0, A::ContextMenu},
      {cmdvk::Left, 0, A::TakeArrow},
      {cmdvk::Delete, 0, A::DeleteRow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideListKey(c.key, c.mods, ctx, s).action, c.want) << c.key << "/" << c.mods;

  // Index 0 is a header. The context menu key has no item to work on there, although rows and
  // settings are the same as in the table.
  ListKeyContext header{&rows, &numbers, 0};
  EXPECT_EQ(DecideListKey(cmdvk::Apps, 0, header, s).action, A::None);
  s.simplearrownav = true;
  s.expandf4 = false;
  EXPECT_EQ(DecideListKey(cmdvk::Right, 0, ctx, s).action, A::None);
  EXPECT_EQ(DecideListKey(cmdvk::F4, 0, ctx, s).action, A::None);
}

TEST(CmdListKeys, DeleteDependsOnRowKind) {
  TSettings s;
  const std::vector<String> rows = {u"a"};
  // Without a number list the pointer is null, which the Delete decision has to accept. The two
  // flags after the index mark a pinned row and a window row.
  ListKeyContext pinned{&rows, nullptr, 0, true, false};
  EXPECT_EQ(DecideListKey(cmdvk::Delete, 0, pinned, s).action, A::Swallow);
  s.pinneddelete = true;
  EXPECT_EQ(DecideListKey(cmdvk::Delete, 0, pinned, s).action, A::UnpinSelected);
  ListKeyContext window{&rows, nullptr, 0, false, true};
  EXPECT_EQ(DecideListKey(cmdvk::Delete, 0, window, s).action, A::CloseWindowRow);
  EXPECT_EQ(DecideListKey(cmdvk::Delete, kCmdShift, window, s).action, A::KillWindowRow);
  // Index -1 means no selection, so the result is None although the list has a row.
  ListKeyContext none{&rows, nullptr, -1};
  EXPECT_EQ(DecideListKey(cmdvk::Delete, 0, none, s).action, A::None);
}

TEST(CmdListKeys, EditorAndText) {
  TSettings s;
  s.expandf4 = true;
  // The empty flag is passed apart from the input text, and the two need not agree: several rows
  // have it false with an empty input.
  struct Case { int key; unsigned mods; bool empty; const char16_t* input; A want; };
  const Case cases[] = {
      {cmdvk::Return, 0, false, u"x", A::None},  // line break
      {cmdvk::Return, kCmdCtrl, false, u"x", A::ExecuteEditor},
      {cmdvk::Return, kCmdAlt, false, u"x", A::ExecuteEditor},
      {cmdvk::Return, kCmdShift, false, u"x", A::ExecuteEditor},
      {cmdvk::Return, kCmdCtrl, false, u"->x", A::None},
      {cmdvk::Return, kCmdCtrl, true, u"", A::None},
      {cmdvk::O, kCmdCtrl, false, u"", A::KeywordList},
      {cmdvk::Back, 0, true, u"", A::CloseEditor},
      {cmdvk::Back, 0, false, u"x", A::MenuShortcut},
      {cmdvk::F4, 0, false, u"", A::CloseEditor},
      {cmdvk::Space, kCmdCtrl, false, u"", A::InputAssist},
      {cmdvk::S, kCmdCtrl | kCmdShift, false, u"", A::MenuShortcut},
  };
  // Return alone must stay None so that the editor gets its line break; one added modifier
  // executes. Input starting with "->" is held back even then. Backspace closes the editor only
  // while it is empty.
  for (const Case& c : cases)
    EXPECT_EQ(DecideEditorKey(c.key, c.mods, c.empty, c.input, s).action, c.want)
        << c.key << "/" << c.mods;
  EXPECT_EQ(DecideTextKey(cmdvk::Escape, 0).action, A::HideText);
  EXPECT_EQ(DecideTextKey(cmdvk::F2, kCmdShift).action, A::RemoveBrowser);
  EXPECT_EQ(DecideTextKey(cmdvk::Return, 0).action, A::None);
}

struct FakeListPort : CmdListPort {
  std::vector<String> rows;
  int selected = -1;
  std::set<String> folders;
  // Answer of TakeItem for whatever index it is asked about.
  bool hasItem = false;
  bool shift = false;
  String input;
  // Start values that no selection produces, so an untouched selection cannot pass for a caret at
  // 0.
  int selStart = -1, selLength = -1;
  int removed = 0, editorOpened = 0, executed = 0;
  bool elevated = false, internal = false;

  int SelectedIndex() override { return selected; }
  std::vector<String> Rows() override { return rows; }
  bool FolderExists(const String& p) override { return folders.count(p) > 0; }
  void RestoreInputColor() override {}
  void SetInput(const String& t, int st, int len) override {
    input = t;
    selStart = st;
    selLength = len;
  }
  int InputLength() override { return static_cast<int>(input.size()); }
  bool TakeItem(int) override { return hasItem; }
  void RemoveListFocus() override { ++removed; }
  void OpenExpandedEditor() override { ++editorOpened; }
  void ProcessMessages() override {}
  bool ShiftHeld() override { return shift; }
  void Execute(bool e, bool i) override {
    ++executed;
    elevated = e;
    internal = i;
  }
};

TEST(CmdListTake, ComposesInputAndSelection) {
  TSettings s;
  // Keeps GetListWord from executing, so this test sees the composed input alone.
  s.itemquicklaunch = false;
  FakeListPort p;
  p.rows = {u"C:\\Tools", u"notepad", u"two\nlines"};
  p.folders = {u"C:\\Tools"};
  TCmdListState st;

  p.selected = 0;
  ASSERT_TRUE(GetListWord(p, st, {u"cd ", u".exe", -1}, s, true, false, 0));
  EXPECT_EQ(p.input, u"cd C:\\Tools\\");  // local path: no extension
  // The prefix has 3 characters, the path 8 and the added backslash 1, so the caret lands behind
  // all 12 with nothing selected.
  EXPECT_EQ(p.selStart, 12);
  EXPECT_EQ(p.selLength, 0);

  p.selected = 1;
  GetListWord(p, st, {u"cd ", u".exe", 1}, s, false, false, 0);
  EXPECT_EQ(p.input, u"cd notepad.exe");
  EXPECT_EQ(p.selStart, 4);
  // Equals the length of "notepad" alone; neither the prefix nor the extension is counted.
  EXPECT_EQ(p.selLength, 7);

  p.hasItem = true;  // an item selects the whole input
  GetListWord(p, st, {u"cd ", u"", 1}, s, false, false, 0);
  EXPECT_EQ(p.selStart, 0);
  // "cd " and "notepad" make 3 + 7 = 10 characters. The selection start passed in no longer
  // matters.
  EXPECT_EQ(p.selLength, 10);
  EXPECT_EQ(p.editorOpened, 0);

  p.selected = 2;  // a multi-line row taken with an arrow opens the editor
  GetListWord(p, st, {}, s, true, false, 0);
  EXPECT_EQ(p.editorOpened, 1);
  // One for each of the four calls so far: the focus goes back whether or not the editor opens.
  EXPECT_EQ(p.removed, 4);
}

TEST(CmdListTake, QuickLaunchAndCtrlEnter) {
  TSettings s;
  s.itemquicklaunch = true;
  FakeListPort p;
  p.rows = {u"calc"};
  p.selected = 0;
  p.shift = true;
  TCmdListState st;
  // Alt comes from the list state while Shift is asked from the port; with both held, both flags
  // of Execute must arrive as true.
  st.AltDown = true;
  ASSERT_TRUE(GetListWord(p, st, {}, s, false, false, cmdvk::Return));
  EXPECT_EQ(p.executed, 1);
  EXPECT_TRUE(p.elevated);
  EXPECT_TRUE(p.internal);
  // The flag is used up by the take. Left set, it would still apply to the next one.
  EXPECT_FALSE(st.AltDown);

  st.CtrlDown = true;  // Ctrl+Enter opens the editor and never runs
  GetListWord(p, st, {}, s, false, false, cmdvk::Return);
  // Still 1 from the first take, although quick launch is on: Ctrl wins over it.
  EXPECT_EQ(p.executed, 1);
  EXPECT_EQ(p.editorOpened, 1);
  EXPECT_FALSE(st.CtrlDown);

  p.selected = -1;  // nothing selected: the focus still goes back
  EXPECT_FALSE(GetListWord(p, st, {}, s, false, false, cmdvk::Return));
  EXPECT_EQ(p.removed, 3);
  EXPECT_EQ(p.executed, 1);
}

// DragWidth subtracts the second value and stops at 30: 100 - 20 is 80, but 40 - 20 and -5 - 20
// both end at 30. ZoomStep moves by 10 and stays within 10 and 500.
TEST(CmdListRules, DragAndZoom) {
  EXPECT_EQ(DragWidth(100, 20), 80);
  EXPECT_EQ(DragWidth(40, 20), 30);
  EXPECT_EQ(DragWidth(-5, 20), 30);
  EXPECT_EQ(MaxVisibleAfterDrag(340, 2, 33), 10);
  EXPECT_EQ(MaxVisibleAfterDrag(354, 2, 33), 11);  // 10.6 rounds up
  // A row height of 0 must give 0 and not reach the division.
  EXPECT_EQ(MaxVisibleAfterDrag(100, 2, 0), 0);
  EXPECT_EQ(ZoomStep(100, 1), 110);
  EXPECT_EQ(ZoomStep(500, 1), 500);
  EXPECT_EQ(ZoomStep(10, -1), 10);
}

}  // namespace
}  // namespace qx
