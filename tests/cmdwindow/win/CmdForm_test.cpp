/*
 * Drives a real TCmdForm over a real popup launcher and checks both what it shows and what it asks
 * of its hosts. Tests fill the global ListContent, call DisplayList, then send keys or mouse
 * messages straight to the windows. FakeHost takes all the host roles, logs the requests and, for
 * the editor, calls back into the form as a launcher would. Settings, SkinState, the lists and
 * CurrentItem are globals shared with the form, so the fixture resets them before it creates the
 * form.
 */
#include "cmdwindow/win/CmdForm.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "matching/ListContent.h"
#include "support/win/JvBMPListBox.h"
#include "skin/Skin.h"
#include "store/GlobalLists.h"
#include "support/win/JvBMPListBox.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {
namespace {

// Records what the command window asks of the launcher.
struct FakeHost : CmdInputLineHost, CmdElementsHost, CmdLauncherWindowHost, CmdRowActionsHost, CmdRowTitleHost {
  HWND launcher = nullptr;
  // Not owned. SetUp fills it in before the form is created, because OpenEditWindowWithInput calls
  // back through it.
  TCmdForm* form = nullptr;
  std::vector<String> elements;  // the element rules the window asked for
  String input;
  // Kept apart from "input", so a test can tell text typed in the editor from text taken from a
  // row.
  String fromEditor;
  // -1 means that no selection has arrived yet. SetInputFromEditor sets the start alone, so
  // selLength then still holds what the last taken row left.
  int selStart = -1, selLength = -1;
  int focusInput = 0;
  bool killHistResult = false;
  struct Run {
    String line;
    bool elevated, browser;
  };
  std::vector<Run> runs;
  std::vector<TInputAction> processInput;
  std::vector<String> killed;
  std::vector<HWND> closedWindows, killedWindows;
  std::vector<CmdKeyAction> launcherActions;  // what the list asked the launcher to do
  std::vector<String> designs;
  std::vector<int> menus;
  std::vector<String> toasts;

  // The one object fills five roles, so requests made through different interfaces can be checked
  // in the same place.
  TCmdFormHosts Hosts() { return {*this, *this, *this, *this, *this}; }

  // Empties the call logs and nothing else: input, fromEditor, the selection, killHistResult and
  // preloads keep their values, so a test that depends on one of them has to set it itself.
  void ClearLog() {
    focusInput = 0;
    elements.clear();
    runs.clear();
    processInput.clear();
    killed.clear();
    closedWindows.clear();
    killedWindows.clear();
    launcherActions.clear();
    designs.clear();
    menus.clear();
    toasts.clear();
  }

  String InputText() override { return input; }
  void SetInputFromList(const String& text, int start, int length) override {
    input = text;
    selStart = start;
    selLength = length;
  }
  void SetInputFromEditor(const String& text, int caret) override {
    fromEditor = text;
    selStart = caret;
  }
  void RestoreInputColor() override {}
  void FocusInput() override { ++focusInput; }
  void SetIconForCurrentWord() override {}
  bool CheckListAuto() override { return false; }
  void ResetCurrentSearch() override {}
  void ProcessInput(TInputAction action) override { processInput.push_back(action); }
  void ExecuteLine(const String& line, bool elevated, bool browser) override {
    runs.push_back({line, elevated, browser});
  }
  // Plays the launcher's part of opening the editor. The text goes in first, with -2 putting the
  // caret at its end, and the focus is asked for last, when the panel is already shown and laid
  // out.
  void OpenEditWindowWithInput() override {
    elements.push_back(u"open");
    form->SetMultiText(input, -2);
    form->ShowEditPanel();
    form->LayoutForCustomElement();
    form->FocusEditor();
  }
  // The two ways of closing leave different log entries, so a test that expects "close" also
  // proves that keepList was false.
  void CloseEditWindow(bool keepList) override {
    elements.push_back(keepList ? u"close keep" : u"close");
    form->HideEditPanel();
  }
  // Hides nothing itself: when a text output has vanished after this call, the form has hidden it.
  void DismissACustomElement() override { elements.push_back(u"dismiss"); }
  bool Closing() override { return false; }
  bool IsLauncherHidden() override { return false; }
  // Reads the real window at each call, so a test can move the launcher with SetWindowPos and the
  // next display works from the new place.
  RECT LauncherBounds() override {
    RECT r{};
    ::GetWindowRect(launcher, &r);
    return r;
  }
  int ElementsPanelWidth() override { return 416; }
  int SkinImageHeight() override { return 62; }
  void ShareListPicture(HBITMAP, const TPictureDraw&, bool) override {}
  // The edge dragging test counts on this 10: the new width is the pointer's x less this left
  // edge.
  int InputLineLeft() override { return 10; }
  int InputLineWidth() override { return 380; }
  void DrawArrowButton(bool) override {}
  void ApplyDesign(const String& sender) override { designs.push_back(sender); }
  void RepaintLauncher() override {}
  void FitOnScreen(bool) override {}
  void CenterLauncher(int) override {}
  void Toast(const String& text) override { toasts.push_back(text); }
  // The answer is chosen by the test through killHistResult; with true the form is expected to ask
  // for a refresh of the list.
  bool KillHist(const String& row) override {
    killed.push_back(row);
    return killHistResult;
  }
  void CloseWindowRow(HWND w) override { closedWindows.push_back(w); }
  void KillWindowRow(HWND w) override { killedWindows.push_back(w); }
  void CopyFullPathOfInput(bool) override {}
  void ShowRowContextMenu(int row, POINT) override { menus.push_back(row); }
  void RunListAction(CmdKeyAction a) override { launcherActions.push_back(a); }
  int preloads = 0;
  void PreloadBrowser() override { ++preloads; }
  String MinusCommandHint(const String&) override { return {}; }
  bool Calculate(const String&, String&) override { return false; }
};

// Writes the calling thread's key table, which GetKeyState reads; the key messages sent by the
// tests do not change it. The state stays until it is set again, so each use is followed by a call
// that releases the keys.
void SetModifiers(bool ctrl, bool shift, bool alt) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The general and the left-hand code are set together, so a handler gets the same answer
  // whichever of the two it asks for. 0x80 is the "key is down" bit.
  for (int vk : {VK_CONTROL, VK_LCONTROL}) keys[vk] = ctrl ? 0x80 : 0;
  for (int vk : {VK_SHIFT, VK_LSHIFT}) keys[vk] = shift ? 0x80 : 0;
  for (int vk : {VK_MENU, VK_LMENU}) keys[vk] = alt ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

String ClassOf(HWND h) {
  wchar_t name[64] = {};
  ::GetClassNameW(h, name, 64);
  return FromW(name);
}

String TextOf(HWND h) {
  wchar_t text[256] = {};
  ::GetWindowTextW(h, text, 256);
  return FromW(text);
}

// Members are destroyed in reverse order: the form goes first, while the host it calls and the
// launcher window that owns it still exist.
struct CmdFormTest : ::testing::Test {
  TForm launcher;
  FakeHost host;
  TCmdForm form;

  void SetUp() override {
    // The settings come first because the skin state is derived from them, and both must be in
    // place before the form is created.
    Settings = TSettings{};
    SkinState = DefaultSkinState(Settings);
    ListContent.Clear();
    PinnedList.Clear();
    ClipHistory.Clear();
    CurrentItem.reset();
    ListPrefix.clear();
    PinnedShown = false;
    ASSERT_TRUE(launcher.CreateHandle(L"QxCmdTestLauncher", u"", WS_POPUP, 0, nullptr, 100, 100, 420, 40));
    host.launcher = launcher.Handle();
    host.form = &form;
    ASSERT_TRUE(form.Create(launcher.Handle(), host.Hosts()));
    // Drops whatever the form asked for during its creation, so a test's log begins with its own
    // actions.
    host.ClearLog();
  }
  // A failed ASSERT can leave a test while modifier keys are still set. They belong to the thread
  // and would leak into the next test, so they are released here too.
  void TearDown() override {
    SetModifiers(false, false, false);
    ListContent.Clear();
    ClipHistory.Clear();
    CurrentItem.reset();
  }

  HWND List() { return form.EntryList().Handle(); }
  // Selects without activating the window: keys are sent to the list
  // directly, and Wine without a window manager waits seconds whenever an
  // activated window hides.
  void Select(int row) { ::SendMessageW(List(), LB_SETCURSEL, row, 0); }
  // Replaces the content with rows that carry no item object. The window does not change until the
  // next DisplayList.
  void Fill(std::initializer_list<const char16_t*> rows) {
    ListContent.Clear();
    for (const char16_t* r : rows) ListContent.Add(r);
  }
  // Asks the list control itself, not ListContent, so it shows what has really reached the window.
  std::vector<String> ListRows() {
    std::vector<String> out;
    const int n = static_cast<int>(::SendMessageW(List(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT takes no buffer size, so rows used with this helper must stay shorter than 256
      // characters.
      wchar_t text[256] = {};
      ::SendMessageW(List(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back(FromW(text));
    }
    return out;
  }
  // SendMessage returns after the handler has run, so results can be checked at once. No WM_CHAR
  // follows, as nothing translates the message. The key-up value sets the two top bits, "was down"
  // and "is being released", over a repeat count of 1.
  void Key(HWND target, int vk) {
    ::SendMessageW(target, WM_KEYDOWN, vk, 1);
    ::SendMessageW(target, WM_KEYUP, vk, 0xC0000001);
  }
  RECT Bounds() {
    RECT r{};
    ::GetWindowRect(form.Handle(), &r);
    return r;
  }
  // A client rectangle starts at 0, so its bottom is the height.
  int ClientHeight() {
    RECT r{};
    ::GetClientRect(form.Handle(), &r);
    return r.bottom;
  }
};

TEST_F(CmdFormTest, WindowIsBorderlessToolPopupWithColourKey) {
  EXPECT_EQ(ClassOf(form.Handle()), u"TCmdForm");
  const LONG_PTR style = ::GetWindowLongPtrW(form.Handle(), GWL_STYLE);
  const LONG_PTR ex = ::GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // One mask for three styles: a single bit of them is enough to fail.
  EXPECT_FALSE(style & (WS_BORDER | WS_CAPTION | WS_THICKFRAME));
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_EQ(::GetWindow(form.Handle(), GW_OWNER), launcher.Handle());
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(form.Handle(), &key, nullptr, &flags));
  EXPECT_EQ(key, RGB(255, 0, 255));
  EXPECT_TRUE(flags & LWA_COLORKEY);
  // The rows must be readable from outside the process.
  EXPECT_TRUE(::GetWindowLongPtrW(List(), GWL_STYLE) & LBS_HASSTRINGS);
}

TEST_F(CmdFormTest, DisplayNumbersRowsAfterHeaders) {
  ListContent.Add(u"===== History =====");
  for (int i = 1; i <= 10; ++i) ListContent.Add(u"e" + IntToStr(i));
  ListContent.Add(u"===== Keywords =====");
  ListContent.Add(u"f1");
  ListContent.Add(u"f2");
  form.DisplayList(false, true);
  EXPECT_TRUE(form.Visible());
  const std::vector<String> rows = ListRows();
  ASSERT_EQ(rows.size(), 14u);
  // The rows must equal the bare ListContent strings, so a number painted beside a row may not
  // become part of its text.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(rows[static_cast<size_t>(i)], ListContent.Strings(i));
  // Shown without the focus: the input line keeps it.
  EXPECT_EQ(form.SelectedRow(), -1);
}

// The digit keys take the numbered rows: the first nine that are no header.
TEST_F(CmdFormTest, DigitTakesTheRowOfItsNumber) {
  // Headers take no number: e1 to e3 get 1 to 3, the second header is passed over, and f1 to f6
  // get 4 to 9. Digit 4 therefore means "f1", although that row has index 5.
  ListContent.Add(u"===== History =====");
  for (int i = 1; i <= 3; ++i) ListContent.Add(u"e" + IntToStr(i));
  ListContent.Add(u"===== Keywords =====");
  for (int i = 1; i <= 8; ++i) ListContent.Add(u"f" + IntToStr(i));
  form.DisplayList(false, true);
  const struct {
    int digit;
    const char16_t* text;
  } cases[] = {{1, u"e1"}, {3, u"e3"}, {4, u"f1"}, {9, u"f6"}};
  for (const auto& c : cases) {
    // Cleared for each case, so the text of the case before cannot pass for this one.
    host.input.clear();
    form.TakeNumberedRow(c.digit);
    EXPECT_EQ(host.input, c.text) << c.digit;
  }
  // "f7" and "f8" have no number; 0 numbers nothing.
  host.input.clear();
  form.TakeNumberedRow(0);
  EXPECT_EQ(host.input, u"");
}

// The rows the list paints, as the item drawing reaches the list's parent.
// The rows the list draws on its screen picture, seen through its row painter.
struct PaintedRows {
  // Puts itself in front of the list's present painter and still calls it, so the rows look as
  // before. The handler holds "this": the object must stay where it is and must not outlive the
  // list.
  explicit PaintedRows(TBmpListBox& list) : list(list), inner(list.OnDrawItem) {
    list.OnDrawItem = [this](TBmpListBox& sender, HDC dc, int index, const RECT& rect, UINT state) {
      // A row may be offered for drawing although it lies outside the area being repainted; the
      // clip region of the dc tells, and such a row is not counted.
      if (::RectVisible(dc, &rect)) rows.push_back(index);
      if (inner) inner(sender, dc, index, rect, state);
    };
  }
  // Puts the old painter back, as the handler would otherwise point to a destroyed object.
  ~PaintedRows() { list.OnDrawItem = inner; }
  // Paints what is pending now and gives the rows that painted.
  std::vector<int> Take() {
    ::RedrawWindow(list.Handle(), nullptr, nullptr, RDW_UPDATENOW);
    // The swap empties the log, so each call reports the rows painted since the last one. Sorting
    // removes the paint order from the comparison; a row painted twice still appears twice and
    // fails it.
    std::vector<int> out;
    out.swap(rows);
    std::sort(out.begin(), out.end());
    return out;
  }
  TBmpListBox& list;
  TBmpListBox::TDrawItemEvent inner;
  std::vector<int> rows;
};

TEST_F(CmdFormTest, RefillsOnlyWhenTheRowsChange) {
  Fill({u"a", u"b"});
  form.DisplayList(false, true);
  ASSERT_TRUE(form.Visible());
  PaintedRows painted(form.EntryList());
  // Throws away the painting of the first display, which would otherwise be counted for the
  // second.
  painted.Take();
  // A display of the same rows paints none of them...
  form.DisplayList(false, true);
  EXPECT_EQ(painted.Take(), std::vector<int>{});
  // ...a refill paints the row that changed and leaves the one that stays...
  Fill({u"a", u"c"});
  form.DisplayList(false, true);
  EXPECT_EQ(ListRows(), (std::vector<String>{u"a", u"c"}));
  EXPECT_EQ(painted.Take(), std::vector<int>{1});
  // ...and rows that come, go or move are painted at their new places.
  Fill({u"x", u"y", u"a"});
  form.DisplayList(false, true);
  EXPECT_EQ(ListRows(), (std::vector<String>{u"x", u"y", u"a"}));
  // "a" was at index 0 and is now at 2, so not one row is the same as what stood in its place.
  EXPECT_EQ(painted.Take(), (std::vector<int>{0, 1, 2}));
  Fill({u"x", u"y"});
  form.DisplayList(false, true);
  EXPECT_EQ(ListRows(), (std::vector<String>{u"x", u"y"}));
  // The two rows that stay keep their text and place, so removing the third one behind them must
  // not repaint them.
  EXPECT_EQ(painted.Take(), std::vector<int>{});

  // ClearList leaves one empty row and forgets what was shown.
  form.ClearList();
  EXPECT_EQ(ListRows(), std::vector<String>{u""});
  form.DisplayList(false, true);
  EXPECT_EQ(ListRows(), (std::vector<String>{u"x", u"y"}));
  Fill({});
  form.DisplayList(false, true);
  // Empty content is shown as one blank row, not as a list of zero rows.
  EXPECT_EQ(ListRows(), std::vector<String>{u""});
}

TEST_F(CmdFormTest, FixedSizeKeepsRoomForMaxVisibleRows) {
  Fill({u"a", u"b", u"c"});
  form.DisplayList(false, true);
  const int row = ScaleDpi(Settings.listrowheight);
  // Each length is scaled by itself, because scaling the sum of 5 in one go could round
  // differently.
  const int frame = 2 * ScaleDpi(2) + ScaleDpi(1);
  // Twelve rows of room although three are filled: with the fixed size the content does not
  // matter.
  EXPECT_EQ(ClientHeight(), frame + row * 12);

  Settings.listfixedsize = false;
  form.DisplayList(false, true);
  EXPECT_EQ(ClientHeight(), frame + row * 3);

  // With no rows and nothing else to show, the free-size list goes away.
  Fill({});
  form.DisplayList(false, true);
  EXPECT_FALSE(form.Visible());
}

TEST_F(CmdFormTest, OpensAboveTheLauncherWhenTheMonitorEndsFirst) {
  Fill({u"a"});
  // The structure's size has to be filled in, or GetMonitorInfoW fails.
  MONITORINFO mi{sizeof mi};
  ::GetMonitorInfoW(::MonitorFromWindow(launcher.Handle(), MONITOR_DEFAULTTONEAREST), &mi);
  const int screenBottom = mi.rcMonitor.bottom;
  // The launcher is 40 high, so 60 pixels remain between it and the monitor's bottom edge. The
  // list is checked below to be higher than 100, so it cannot fit there.
  const int launcherTop = screenBottom - 100;
  ::SetWindowPos(launcher.Handle(), nullptr, 100, launcherTop, 420, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  form.DisplayList(false, true);
  const RECT above = Bounds();
  ASSERT_GT(above.bottom - above.top, 100);
  // The list's bottom edge ends one pixel above the launcher; its height is measured, not assumed.
  EXPECT_EQ(above.top, launcherTop - (above.bottom - above.top) - 1);
  EXPECT_EQ(above.left, 100);

  ::SetWindowPos(launcher.Handle(), nullptr, 100, 50, 420, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  form.DisplayList(false, true);
  // The launcher's bottom edge is at 50 + 40 = 90, and the list follows after a gap of one scaled
  // pixel: 91 without scaling.
  EXPECT_EQ(Bounds().top, 50 + 40 + ScaleDpi(1));
}

TEST_F(CmdFormTest, ListKeys) {
  struct Case {
    const char* what;
    int selected;
    int key;
    bool ctrl;
    bool keypad;
    int wantSelected;  // -2: not checked
    // Null means that the input line must still hold "typed", the text put there before the key.
    const char16_t* wantInput;
    bool wantRun;
    CmdKeyAction wantLauncherAction;
  };
  using A = CmdKeyAction;
  // Rows: 0 header, 1 "a1", 2 "a2", 3 header, 4 "b1" (numbers 1, 2 and 3).
  const Case cases[] = {
      {"Down over a header", 2, VK_DOWN, false, false, 4, nullptr, false, A::None},
      {"Down without a header moves as usual", 1, VK_DOWN, false, false, 2, nullptr, false, A::None},
      {"Up over a header", 4, VK_UP, false, false, 2, nullptr, false, A::None},
      {"Up onto the top header stays below it", 1, VK_UP, false, false, 1, nullptr, false, A::None},
      {"Esc gives the focus back", 2, VK_ESCAPE, false, false, -1, nullptr, false, A::None},
      {"Enter takes and runs the row", 2, VK_RETURN, false, false, -1, u"a2", true, A::None},
      {"a header selected by the mouse is never taken", 3, VK_RETURN, false, false, 3, nullptr, false, A::None},
      {"keypad 0 takes row number 1", 4, VK_NUMPAD0, false, true, -1, u"a1", true, A::None},
      {"keypad 3 takes row number 3", 1, VK_NUMPAD3, false, true, -1, u"b1", true, A::None},
      {"Ctrl+K takes the row, then asks for the keyword list", 4, 'K', true, false, -2, u"b1", false,
       A::KeywordList},
      {"Ctrl+P asks for pinning", 4, 'P', true, false, -2, nullptr, false, A::PinToggle},
      {"Ctrl+S asks for the settings dialog", 4, 'S', true, false, -2, nullptr, false, A::Settings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings.launchfromkeypad = c.keypad;
    // Built anew for each case, because a key may have changed the selection or handed the focus
    // back in the one before.
    Fill({u"===== A =====", u"a1", u"a2", u"===== B =====", u"b1"});
    form.DisplayList(false, true);
    Select(c.selected);
    host.ClearLog();
    host.input = u"typed";
    SetModifiers(c.ctrl, false, false);
    Key(List(), c.key);
    SetModifiers(false, false, false);
    if (c.wantSelected != -2) {
      EXPECT_EQ(form.SelectedRow(), c.wantSelected);
    }
    EXPECT_EQ(host.input, c.wantInput ? String(c.wantInput) : String(u"typed"));
    // An ASSERT, since runs[0] is read next and must exist.
    ASSERT_EQ(host.runs.size(), c.wantRun ? 1u : 0u);
    if (c.wantRun) {
      // The line that runs is the one just taken into the input line, so taking must come before
      // running.
      EXPECT_EQ(host.runs[0].line, host.input);
    }
    // The whole log is compared: a key without an action must leave it empty, and a key with one
    // must ask exactly once.
    const std::vector<A> wantLauncherAction =
        c.wantLauncherAction == A::None ? std::vector<A>{} : std::vector<A>{c.wantLauncherAction};
    EXPECT_EQ(host.launcherActions, wantLauncherAction);
    if (c.key == VK_ESCAPE) {
      EXPECT_EQ(host.focusInput, 1);
    }
  }
}

TEST_F(CmdFormTest, DeleteKeyRemovesHistoryClipboardAndWindowRows) {
  // The object attached to a row decides what Delete does: without one the row belongs to the
  // history, a TMyClipItem to the clipboard, and a TMyWindowItem stands for an open window.
  ListContent.Add(u"history entry");
  auto clip = std::make_unique<TMyClipItem>();
  clip->clipb = u"copied";
  clip->ts = 45000.5;
  // The row gets a clone and the clipboard history the original, so the two share text and time
  // but not their address. The clone must be made before the original is moved away.
  ListContent.Add(u"copied", clip->Clone());
  ClipHistory.Add(u"copied", std::move(clip));
  auto window = std::make_unique<TMyWindowItem>();
  // A real window handle, yet nothing is closed by it: the fake host merely records the request.
  window->hand = reinterpret_cast<WindowHandle>(launcher.Handle());
  ListContent.Add(u"a window", std::move(window));
  // Shown with the focus: the list takes it, on the row under the first header.
  form.DisplayList(true, true);
  EXPECT_TRUE(form.ListHasFocus());
  EXPECT_EQ(form.SelectedRow(), 1);

  host.killHistResult = true;
  Select(0);
  Key(List(), VK_DELETE);
  EXPECT_EQ(host.killed, std::vector<String>{u"history entry"});
  EXPECT_EQ(host.processInput, std::vector<TInputAction>{TInputAction::Refresh});  // the list is built again
  // The fake host does not rebuild the list on Refresh, so the selection can be seen to stay where
  // the deleted row was.
  EXPECT_EQ(form.SelectedRow(), 0);

  host.ClearLog();
  host.killHistResult = false;
  Select(1);
  Key(List(), VK_DELETE);
  EXPECT_EQ(ClipHistory.Count(), 0);

  host.ClearLog();
  Select(2);
  Key(List(), VK_DELETE);
  EXPECT_EQ(host.closedWindows, std::vector<HWND>{launcher.Handle()});
  // The fake host left the row in place, so the same selected row now gets Shift+Delete, which
  // must kill the window instead of closing it.
  SetModifiers(false, true, false);
  Key(List(), VK_DELETE);
  SetModifiers(false, false, false);
  EXPECT_EQ(host.killedWindows, std::vector<HWND>{launcher.Handle()});
  EXPECT_TRUE(host.killed.empty());  // window rows never touch the history
}

TEST_F(CmdFormTest, TakingARowPutsThePrefixInFrontAndClonesTheItem) {
  // With this off, taking a row must fill the input line without running it; the check for empty
  // runs further down relies on it.
  Settings.itemquicklaunch = false;
  ListPrefix = u"a || ";
  auto shell = std::make_unique<TMyShellItem>();
  shell->path = u"c:\\tools\\x.exe";
  // Remembered before the object is moved into the list, and used for comparing addresses, not for
  // access.
  const TListObject* original = shell.get();
  ListContent.Add(u"c:\\tools\\x.exe", std::move(shell));
  auto word = std::make_unique<TExeWord>();
  word->keywords = u"note";
  ListContent.Add(u"note", std::move(word));
  form.DisplayList(false, true);

  Select(0);
  EXPECT_TRUE(form.GetListWord(false, false, 0));
  EXPECT_EQ(host.input, u"a || c:\\tools\\x.exe");
  EXPECT_EQ(host.selStart, 0);  // with an item the whole line is selected
  EXPECT_EQ(host.selLength, static_cast<int>(host.input.size()));
  auto* current = dynamic_cast<TMyShellItem*>(CurrentItem.get());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->path, u"c:\\tools\\x.exe");
  EXPECT_NE(CurrentItem.get(), original);
  // CurrentItem must be an object of its own, neither the one given to ListContent nor the one
  // RowObject returns, so that refilling the list cannot pull it away.
  EXPECT_NE(CurrentItem.get(), form.RowObject(0));
  EXPECT_TRUE(host.runs.empty());

  // A keyword row carries no item; with isarrow the caret goes to the end.
  Select(1);
  EXPECT_TRUE(form.GetListWord(true, false, 0));
  EXPECT_EQ(CurrentItem, nullptr);
  // Just the beginning is compared, so more text may follow the keyword; the caret is then checked
  // against the real length.
  EXPECT_TRUE(StartsWith(host.input, u"a || note"));
  EXPECT_EQ(host.selStart, static_cast<int>(host.input.size()));
  EXPECT_EQ(host.selLength, 0);

  // A right click selects the row under the mouse and asks for its menu.
  RECT second{};
  ::SendMessageW(List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  ::SendMessageW(List(), WM_RBUTTONUP, 0, MAKELPARAM(20, second.top + 3));
  EXPECT_EQ(form.SelectedRow(), 1);
  EXPECT_EQ(host.menus, std::vector<int>{1});

  // Nothing selected: no row is taken, the focus still goes back.
  host.ClearLog();
  // LB_SETCURSEL with -1 removes the selection.
  Select(-1);
  EXPECT_FALSE(form.GetListWord(false, false, 0));
  EXPECT_EQ(host.focusInput, 1);
}

TEST_F(CmdFormTest, SelectedRowIsPaintedInTheFocusColour) {
  Fill({u"===== A =====", u"alpha", u"beta"});
  form.DisplayList(false, true);
  Select(1);
  RECT client{};
  ::GetClientRect(List(), &client);
  // The list paints itself into a bitmap of its own client size, so the colours do not depend on
  // what covers the window on screen.
  qxtest::MemoryBitmap canvas(client.right, client.bottom);
  ::SendMessageW(List(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT | PRF_ERASEBKGND);
  RECT selected{}, other{};
  ::SendMessageW(List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&selected));
  ::SendMessageW(List(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&other));
  // Close to the right edge and just below the row's top, where the short texts do not reach and
  // the bare background shows.
  const int x = client.right - 3;
  EXPECT_EQ(canvas.At(x, selected.top + 2), static_cast<COLORREF>(SkinState.listFocusBgColor));
  EXPECT_EQ(canvas.At(x, other.top + 2), static_cast<COLORREF>(Settings.textbackcolor));
}

// A 24-bit bitmap file of w x h pixels.
void WriteBitmap(const String& path, int w, int h) {
  // Bitmap rows are padded to a multiple of 4 bytes: 24 pixels take (72 + 3) & ~3 = 72, while 3
  // pixels would take (9 + 3) & ~3 = 12.
  const int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{sizeof ih, w, h, 1, 24, BI_RGB};
  fh.bfType = 0x4D42;
  // A 24-bit bitmap has no colour table, so the pixels follow right after the two headers. For 24
  // x 20 the file is 14 + 40 + 72 * 20 = 1494 bytes long.
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
  std::string bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
  bytes.append(reinterpret_cast<const char*>(&ih), sizeof ih);
  bytes.append(static_cast<size_t>(stride * h), '\x40');
  FILE* f = _wfopen(W(path), L"wb");
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

TEST_F(CmdFormTest, PinPictureShowsPicturesAndSaysOnceWhatItCannotLoad) {
  qxtest::TempDir dir;
  WriteBitmap(dir.file(u"pin.bmp"), 24, 20);
  WriteBitmap(dir.file(u"pin.png"), 24, 20);  // bitmap bytes under a PNG name: damaged
  Fill({u"a"});
  Settings.pin = true;
  // Looks through the list's sibling windows for a visible one of the given size. The test
  // pictures differ in size, 24 x 20 against 3 x 2, so the size also tells which one is shown.
  auto findPin = [&](int w, int h) -> HWND {
    for (HWND c = ::GetWindow(::GetParent(List()), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      ::GetWindowRect(c, &r);
      if (::IsWindowVisible(c) && r.right - r.left == w && r.bottom - r.top == h) return c;
    }
    return nullptr;
  };

  // A picture that cannot be read is not shown, and the user hears it once.
  Settings.pinfile = dir.file(u"pin.png");
  form.DisplayList(false, true);
  form.DisplayList(false, true);
  EXPECT_EQ(findPin(24, 20), nullptr);
  ASSERT_EQ(host.toasts.size(), 1u);
  EXPECT_NE(host.toasts[0].find(u"pin.png"), String::npos);

  // A real PNG shows at its own size.
  Settings.pinfile = qxtest::TestData(u"pictures/alpha.png");
  form.DisplayList(false, true);
  EXPECT_NE(findPin(3, 2), nullptr);

  // A new picture file takes the shown one's place.
  Settings.pinfile = dir.file(u"pin.bmp");
  form.SetPinImage(false, {});
  form.DisplayList(false, true);
  const HWND pin = findPin(24, 20);
  ASSERT_NE(pin, nullptr);
  RECT list{}, picture{};
  ::GetWindowRect(List(), &list);
  ::GetWindowRect(pin, &picture);
  EXPECT_EQ(picture.bottom, list.bottom);  // in the list's bottom right corner
  // Still the single notice from the damaged file: the two good pictures have added none.
  EXPECT_EQ(host.toasts.size(), 1u);
}

TEST_F(CmdFormTest, TextOutputShowsAndEscHidesIt) {
  Fill({u"a"});
  form.DisplayList(false, true);
  form.SetMemoText(u"one\ntwo");
  form.ShowMemo();
  form.LayoutForCustomElement();
  EXPECT_TRUE(form.FocusMemo());
  EXPECT_TRUE(form.TextMemoVisible());
  EXPECT_TRUE(form.AnyCustomElementVisible());
  // The text output is reached through the focus, which FocusMemo has just moved there.
  HWND memo = ::GetFocus();
  ASSERT_EQ(ClassOf(memo), u"Edit");
  // An Edit control breaks lines at CR LF, so the lone LF of the given text must have been
  // converted.
  EXPECT_EQ(TextOf(memo), u"one\r\ntwo");
  EXPECT_TRUE(::GetWindowLongPtrW(memo, GWL_STYLE) & ES_READONLY);
  Key(memo, VK_ESCAPE);
  EXPECT_FALSE(form.TextMemoVisible());
  EXPECT_EQ(host.elements, std::vector<String>{u"dismiss"});  // the launcher's rule decides about the window
  EXPECT_EQ(host.focusInput, 1);
}

TEST_F(CmdFormTest, EditorKeys) {
  struct Case {
    const char* what;
    const char16_t* text;
    int key;
    bool ctrl, shift;
    bool wantOpen;
    bool wantRun;
  };
  const Case cases[] = {
      {"Ctrl+Enter runs the text", u"abc", VK_RETURN, true, false, false, true},
      {"Shift+Enter runs it elevated", u"abc", VK_RETURN, false, true, false, true},
      {"Enter alone is a line break", u"abc", VK_RETURN, false, false, true, false},
      {"a text beginning with -> never runs", u"->abc", VK_RETURN, true, false, true, false},
      {"Esc closes", u"abc", VK_ESCAPE, false, false, false, false},
      {"Backspace on an empty editor closes", u"", VK_BACK, false, false, false, false},
      {"Backspace with text edits", u"abc", VK_BACK, false, false, true, false},
  };
  Fill({u"a"});
  form.DisplayList(false, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.ClearLog();
    host.input = c.text;
    // Leaves "open" as the first log entry. The last entry then shows the outcome: "close" if the
    // key shut the editor, otherwise still "open".
    host.OpenEditWindowWithInput();
    ASSERT_TRUE(form.EditorPanelVisible());
    ASSERT_TRUE(form.EditorHasFocus());
    SetModifiers(c.ctrl, c.shift, false);
    Key(::GetFocus(), c.key);
    SetModifiers(false, false, false);
    EXPECT_EQ(form.EditorPanelVisible(), c.wantOpen);
    ASSERT_EQ(host.runs.size(), c.wantRun ? 1u : 0u);
    if (c.wantRun) {
      EXPECT_EQ(host.runs[0].line, c.text);
      // Among the cases that run, Shift alone separates the elevated one, so the flag must follow
      // it exactly.
      EXPECT_EQ(host.runs[0].elevated, c.shift);
    }
    EXPECT_EQ(host.elements.back(), c.wantOpen ? u"open" : u"close");
    // A case that leaves the editor open would otherwise hand it on to the next one.
    if (form.EditorPanelVisible()) form.HideEditPanel();
  }

  // Typing in the editor copies its text into the input line, caret included.
  host.input = u"ab\r\nc";
  host.OpenEditWindowWithInput();
  ::SendMessageW(::GetFocus(), WM_CHAR, 'x', 1);
  // The new letter lands at the end because opening the editor put the caret there. The caret
  // value counts a, b, CR, LF, c and x, which makes 6.
  EXPECT_EQ(host.fromEditor, u"ab\r\ncx");
  EXPECT_EQ(host.selStart, 6);  // the line counts CR LF as two
}

TEST_F(CmdFormTest, EditorCtrlSAsksForTheSettingsDialog) {
  Fill({u"a"});
  form.DisplayList(false, true);
  host.input = u"abc";
  host.OpenEditWindowWithInput();
  ASSERT_TRUE(form.EditorHasFocus());
  SetModifiers(true, false, false);
  Key(::GetFocus(), 'S');
  SetModifiers(false, false, false);
  // The editor's request arrives in the same log as those of the list keys, and "abc" must not be
  // run on the way.
  EXPECT_EQ(host.launcherActions, std::vector<CmdKeyAction>{CmdKeyAction::Settings});
  EXPECT_TRUE(host.runs.empty());
}

// F7 switches the editor's spell checking: the setting, the toast, the rich
// edit's own checking (where the system has a checker it marks the words),
// and the text put in again with the caret where it was.
TEST_F(CmdFormTest, F7SwitchesSpellCheckingAndKeepsTheText) {
  Fill({u"a"});
  form.DisplayList(false, true);
  host.input = u"teh wrod\r\nsecnod";
  host.OpenEditWindowWithInput();
  HWND editor = ::GetFocus();
  ASSERT_TRUE(form.EditorHasFocus());
  wchar_t cls[64] = {};
  ::GetClassNameW(editor, cls, 64);
  // Compares the first 8 letters without regard to case, so the different versions of the rich
  // edit class match; anything else counts as the plain edit control.
  const bool rich = _wcsnicmp(cls, L"RICHEDIT", 8) == 0;
  ::SendMessageW(editor, EM_SETSEL, 2, 5);
  // On comes first because the reset settings start with spell checking off. The selection from 2
  // to 5 lies in the first line, so it means the same whether a control counts a line break as one
  // or two.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    // This does not touch fromEditor, which is still empty from its construction, so the check at
    // the end of the loop covers both key presses.
    host.ClearLog();
    Key(editor, VK_F7);
    EXPECT_EQ(Settings.spellcheckedit, on);
    // Without the rich edit nothing checks spelling, and the toast says so.
    const String told = !on  ? String(u"Spell checking turned off")
                        : rich ? String(u"Spell checking turned on")
                               : String(u"Spell checking turned on; it needs the rich text editor, which is not "
                                        u"available on this system.");
    EXPECT_EQ(host.toasts, std::vector<String>{told});
    EXPECT_EQ(form.MultiText(), u"teh wrod\r\nsecnod");
    DWORD start = 0, end = 0;
    ::SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
    // A rich edit without a checker (Wine's) drops the flag; switched off it
    // is gone everywhere.
    if (rich && !on) {
      EXPECT_EQ(::SendMessageW(editor, EM_GETLANGOPTIONS, 0, 0) & IMF_SPELLCHECKING, 0);
    }
    // Re-rendering is no typing: the input line is left alone.
    EXPECT_EQ(host.fromEditor, u"");
  }
  // Text put in while checking is on arrives whole, caret at the end.
  Settings.spellcheckedit = true;
  form.SetMultiText(u"new text", -2);
  EXPECT_EQ(form.MultiText(), u"new text");
  DWORD start = 0;
  ::SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  // "new text" has 8 characters, so a caret at the end starts at 8.
  EXPECT_EQ(start, 8u);
}

TEST_F(CmdFormTest, DraggingTheEdgesSetsWidthAndRows) {
  Fill({u"a", u"b"});
  form.DisplayList(false, true);
  RECT rc{};
  ::GetClientRect(form.Handle(), &rc);
  // Moves are sent without the button flag, so the form has to remember the drag from the button
  // press. The coordinates are relative to the form's client area.
  auto mouse = [&](UINT msg, int x, int y) {
    ::SendMessageW(form.Handle(), msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  };
  // Right edge: the launcher's width follows the pointer, never below 30.
  mouse(WM_LBUTTONDOWN, rc.right - 2, 50);
  mouse(WM_MOUSEMOVE, rc.right + 40, 50);
  // The pointer's x less the input line's left edge: with a client width of 420 this is 420 + 40 -
  // 10 = 450.
  EXPECT_EQ(Settings.width, rc.right + 40 - 10);
  EXPECT_EQ(host.designs, std::vector<String>{u"resize"});
  mouse(WM_LBUTTONUP, rc.right + 40, 50);

  // The old right edge is still valid here, because the fake host logs the design request without
  // resizing a window.
  mouse(WM_LBUTTONDOWN, rc.right - 2, 50);
  mouse(WM_MOUSEMOVE, 20, 50);
  mouse(WM_LBUTTONUP, 20, 50);
  // The pointer at 20 would give 20 - 10 = 10, which is raised to the minimum.
  EXPECT_EQ(Settings.width, 30);

  // Bottom edge: the new height becomes "maxvisible" on release.
  const int row = ScaleDpi(Settings.listrowheight);
  const int height = ClientHeight();
  mouse(WM_LBUTTONDOWN, 50, height - 2);
  mouse(WM_MOUSEMOVE, 50, height - 2 * row);
  // The height follows the pointer exactly while dragging; the 2 pixels between the grab point and
  // the edge are not added.
  EXPECT_EQ(ClientHeight(), height - 2 * row);
  mouse(WM_LBUTTONUP, 50, height - 2 * row);
  // Taking two row heights off the twelve rows leaves ten. With rows of 20 and a frame of 5, the
  // height goes from 245 to 205, and (205 - 5) / 20 = 10.
  EXPECT_EQ(Settings.maxvisible, 10);
}

}  // namespace
}  // namespace qx
