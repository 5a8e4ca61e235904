/*
 * Drives a real setup dialog through window messages and checks both what its handlers ask of
 * their host and what they write to the global Settings. The fixture creates the form's window,
 * then connects the handlers to a recording host that performs no system work and gives scripted
 * answers. A test typically sets the host's answers, clicks, chooses or presses a key, then
 * compares the recorded requests, the controls and Settings. Settings, ExeFolder, HistoryList and
 * KeywordList are process-wide, so the fixture restores or clears them after each test.
 */
#include "settings/win/SetupHandlers_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/ProgramFolder.h"
#include "common/WinTest.h"

#include "settings/win/KeywordPage_win.h"
#include "settings/win/SetupPages_win.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/tools.h"
#include "ui/CheckBox.h"
#include "ui/CheckListBox.h"
#include "ui/ComboBox.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// One object plays both the page host and the settings bridge host. System actions of different
// kinds share the vector calls, so a test can check their order relative to each other; prompts,
// messages, filters and links are kept apart.
struct Host : SetupPagesHost, SettingsBridgeHost {
  // What the handlers asked for, in order.
  std::vector<std::pair<int, int>> registered;  // (modifiers, key)
  // When set, RegisterMainHotkey still records the attempt but reports failure.
  bool refuseHotkey = false;
  std::vector<String> calls;
  std::vector<String> messages;
  std::vector<String> questions;
  // The reply to each Confirm; false stands for a user who declines.
  bool answer = true;
  // The reply to AskText; nullopt stands for a cancelled prompt.
  std::optional<String> typed;
  // Shared by ChoosePinFile and PickFile; nullopt stands for a cancelled file dialog.
  std::optional<String> picked;
  std::vector<String> filters;
  bool cmdWindow = false;
  std::vector<TSetupLink> links;

  bool RegisterMainHotkey(int modifiers, int key) override {
    registered.emplace_back(modifiers, key);
    return !refuseHotkey;
  }
  void StopKeyboardHooks() override { calls.push_back(u"stop"); }
  void StartKeyboardHook(int mode, int ms) override {
    calls.push_back(u"start " + IntToStr(mode) + u" " + IntToStr(ms));
  }
  void SetStartWithWindows(bool on) override { calls.push_back(on ? u"autostart on" : u"autostart off"); }
  void SetSendToShortcut(bool on) override { calls.push_back(on ? u"sendto on" : u"sendto off"); }
  void SetClipboardSniffer(bool on) override { calls.push_back(on ? u"sniffer on" : u"sniffer off"); }
  void ClearClipboardHistory() override { calls.push_back(u"clear clipboard"); }
  // Makes DeleteBrowserData report failure while the call is still recorded.
  bool deleteFails = false;
  void RemoveCommandWindowBrowser() override { calls.push_back(u"remove browser"); }
  bool DeleteBrowserData() override {
    calls.push_back(u"delete browser data");
    return !deleteFails;
  }
  void ResetSettingsToDefaults() override {
    calls.push_back(u"defaults");
    // Really resets the global, unlike most of the recorders here, because the defaults test
    // expects the dialog to be refilled with default values afterwards.
    Settings = TSettings{};
  }
  void ApplyDesign() override { calls.push_back(u"design"); }
  bool CommandWindowExists() override { return cmdWindow; }
  std::optional<String> ChoosePinFile() override { return picked; }
  void ShowPinImage(const String& previous) override { calls.push_back(u"pin image after " + previous); }
  bool Confirm(const String& q) override {
    questions.push_back(q);
    return answer;
  }
  void Inform(const String& text) override { messages.push_back(text); }
  std::optional<String> AskText(const String&, const String&, const String&) override { return typed; }
  std::optional<String> PickFile(const String& filter) override {
    filters.push_back(filter);
    return picked;
  }
  void OpenLink(TSetupLink link) override { links.push_back(link); }

  int MonitorCount() override { return 1; }
  std::optional<TNotesGeometry> NotesWindowGeometry() override { return std::nullopt; }
  void ResetStartPage(bool) override {}
};

// The form holds on to the host it is built with, so host is declared first and destroyed last.
// TearDown runs before either is destroyed, which means the globals are reset while the form still
// exists.
class SetupHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings;
    savedExeFolder_ = ExeFolder;
    ExeFolder = qxtest::ProgramFolder();  // the banner picture lies beside the programs
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs; that is
    // why the globals are saved before this line.
    ASSERT_TRUE(form.CreateDialogWindow(nullptr, 0));
    // The same object is passed twice, once for each interface it implements. The window already
    // exists at this point.
    WireSetupHandlers(form, host, host);
  }
  void TearDown() override {
    Settings = saved_;
    ExeFolder = savedExeFolder_;
    // Tests count entries and rely on row numbers in these lists, so leftovers from one test would
    // break the next.
    HistoryList.Clear();
    KeywordList.Clear();
  }

  HWND Window(StringView name) {
    TControl* c = form.Control(name);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A missing control is reported by name and the caller goes on with a null handle.
    EXPECT_NE(c, nullptr) << ToUtf8(name);
    return c ? c->Handle() : nullptr;
  }
  // A mouse click in the middle of the entry of a list.
  void ClickItem(StringView list, int index, int x = -1) {
    // The click is sent, not posted, so the list has handled it when this returns. A caller passes
    // x to hit a particular spot, such as the check box at the left edge of a check list entry; a
    // negative x means the middle.
    HWND w = Window(list);
    RECT r{};
    ::SendMessageW(w, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(x >= 0 ? x : (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(w, WM_LBUTTONUP, 0, at);
  }
  // Picks an entry of a drop-down list as the user does.
  void Choose(StringView combo, int index) {
    // CB_SETCURSEL changes the selection without notifying anyone, so the CBN_SELCHANGE a real
    // choice would cause is sent to the parent by hand. Without it no handler would run.
    HWND w = Window(combo);
    ::SendMessageW(w, CB_SETCURSEL, WPARAM(index), 0);
    ::SendMessageW(::GetParent(w), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(w), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(w));
  }
  void Click(StringView name) { ::SendMessageW(Window(name), BM_CLICK, 0, 0); }
  // Leaves exactly the given entries checked. The entries are 0 Windows, 1 Alt, 2 Control and 3
  // Shift. The hotkey tests count registrations after calling this, so they rely on SetChecked not
  // registering anything by itself.
  void CheckModifiers(std::initializer_list<int> items) {
    auto* list = form.ControlAs<TCheckListBox>(u"HotKeyCheckListBox");
    for (int i = 0; i < list->Count(); ++i) list->SetChecked(i, false);
    for (int i : items) list->SetChecked(i, true);
  }
  // With sys set the key arrives as WM_SYSKEYDOWN and WM_SYSKEYUP, the way Windows delivers Alt.
  void Press(int key, bool sys = false) {
    HWND box = Window(u"HotkeyText");
    ::SendMessageW(box, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(key), 1);
    ::SendMessageW(box, sys ? WM_SYSKEYUP : WM_KEYUP, WPARAM(key), 0xC0000001);
  }

  Host host;
  TSetupForm form{host};
  TSettings saved_;
  String savedExeFolder_;
};

// --- The main hotkey ------------------------------------------------------------

TEST_F(SetupHandlersTest, HotkeyBoxRegistersTheKeyWithTheCheckedModifiers) {
  // The position in the list is not the bit in modifiers: Alt is 1, Control 2, Shift 4 and Windows
  // 8. Entries {1, 2} therefore give 1 + 2 = 3, and {0, 3} give 8 + 4 = 12.
  struct Case {
    std::initializer_list<int> items;  // Windows, Alt, Control, Shift
    int key;
    bool sys;
    int modifiers;
  };
  const Case cases[] = {
      {{1, 2}, 'Q', false, 3},     // Alt+Control
      {{0, 3}, VK_F5, false, 12},  // Windows+Shift
      {{}, VK_MENU, true, 0},      // a lone Alt press is a key too
  };
  for (const Case& c : cases) {
    host.registered.clear();
    CheckModifiers(c.items);
    Press(c.key, c.sys);
    SCOPED_TRACE(c.key);
    // Compares the whole vector, so a second registration, for instance on key release, would fail
    // as well.
    ASSERT_EQ(host.registered, (std::vector<std::pair<int, int>>{{c.modifiers, c.key}}));
    EXPECT_EQ(Settings.hotkey, c.key);
    EXPECT_EQ(Settings.hotkeyadd, c.modifiers);
    // The box shows the key without its modifiers, hence the 0; those are visible in the check
    // list.
    EXPECT_EQ(form.Control(u"HotkeyText")->Text(), HotKeyToText(0, c.key));
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SetupHandlersTest, HotkeyBoxSwallowsTypedCharacters) {
  // The key-down already puts "A" in the box. If the characters that follow reached the edit
  // control, the text would grow to something like "Aab".
  HWND box = Window(u"HotkeyText");
  ::SendMessageW(box, WM_KEYDOWN, 'A', 1);
  ::SendMessageW(box, WM_CHAR, 'a', 1);
  ::SendMessageW(box, WM_CHAR, 'b', 1);
  EXPECT_EQ(form.Control(u"HotkeyText")->Text(), u"A");
}

TEST_F(SetupHandlersTest, ARefusedHotkeyIsReportedAndCleared) {
  host.refuseHotkey = true;
  CheckModifiers({0, 1, 2, 3});
  Press('K');
  // The message names the modifiers in the order of the check list, followed by the key.
  EXPECT_EQ(host.messages, (std::vector<String>{u"Unable to assign win+alt+control+shift+K as hotkey."}));
  EXPECT_EQ(Settings.hotkey, 0);
}

TEST_F(SetupHandlersTest, ModifierClicksRegisterTheCurrentKeyAgain) {
  auto* list = form.ControlAs<TCheckListBox>(u"HotKeyCheckListBox");
  CheckModifiers({1});
  // Zero means no key is set: the click below still toggles the box, but there is nothing to
  // register.
  Settings.hotkey = 0;
  ClickItem(u"HotKeyCheckListBox", 2, 3);  // the box of "Control"
  EXPECT_TRUE(list->Checked(2));
  EXPECT_TRUE(host.registered.empty());

  Settings.hotkey = 'Z';
  ClickItem(u"HotKeyCheckListBox", 3, 3);  // "Shift"
  // Alt was checked at the start (1), Control by the first click (2) and Shift by this one (4),
  // which makes 7 together with the key that was already set.
  EXPECT_EQ(host.registered, (std::vector<std::pair<int, int>>{{1 | 2 | 4, 'Z'}}));
  EXPECT_EQ(Settings.hotkeyadd, 7);
}

// Esc in the hotkey box is a hotkey like any other and leaves the dialog open.
namespace esc {
// A timer callback gets no pointer of the caller's, so the test hands over the form and the box
// through these variables. They must be set before the timers start.
TSetupForm* form = nullptr;
HWND box = nullptr;
// Tells a dialog closed by CloseLater from one that Esc closed early.
bool closedByTimer = false;
// Killing the timer first makes it fire once. The key is posted rather than sent so that it passes
// through the dialog's own message loop, where Esc would normally be taken as Cancel.
void CALLBACK Press(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::SetFocus(box);
  ::PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
}
void CALLBACK CloseLater(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  closedByTimer = true;
  form->Close();
}
}  // namespace esc

TEST_F(SetupHandlersTest, EscInTheHotkeyBoxDoesNotCloseTheDialog) {
  esc::form = &form;
  esc::box = Window(u"HotkeyText");
  esc::closedByTimer = false;
  CheckModifiers({2});
  ::SetTimer(nullptr, 0, 100, esc::Press);
  ::SetTimer(nullptr, 0, 700, esc::CloseLater);
  // Blocks until the dialog closes; its message loop is what runs both timers. Esc comes after
  // about 100 ms and the close after about 700 ms, so if Esc closed the dialog, this would return
  // with closedByTimer still false.
  form.ShowModal(nullptr);
  EXPECT_TRUE(esc::closedByTimer);
  EXPECT_EQ(host.registered, (std::vector<std::pair<int, int>>{{2, VK_ESCAPE}}));
}

// --- Windows key, system entries, clipboard ----------------------------------------

TEST_F(SetupHandlersTest, WindowsKeyChoiceRestartsTheHook) {
  // Passed on to the hook as its time in milliseconds, next to the chosen index as its mode:
  // "start 3 420".
  Settings.presstwicetime = 420;
  Settings.gamingmode = 2;
  Choose(u"HookHotkeyCombo", 3);
  EXPECT_EQ(host.calls, (std::vector<String>{u"stop", u"start 3 420"}));
  // Choosing a hook mode switches gaming mode off, which is why it began at a nonzero value.
  EXPECT_EQ(Settings.gamingmode, 0);
  host.calls.clear();
  // Entry 0 means no hook: the old one is stopped and none is started.
  Choose(u"HookHotkeyCombo", 0);
  EXPECT_EQ(host.calls, (std::vector<String>{u"stop"}));
}

TEST_F(SetupHandlersTest, SystemBoxesActAtOnce) {
  const struct {
    const char16_t* box;
    const char16_t* on;
    const char16_t* off;
  } cases[] = {{u"AutostartBox", u"autostart on", u"autostart off"},
               {u"SendToBox", u"sendto on", u"sendto off"},
               {u"ClipSnifferBox", u"sniffer on", u"sniffer off"}};
  for (const auto& c : cases) {
    // A known starting state, so that the first click turns the box on and the second turns it
    // off. The calls are cleared afterwards, leaving just what the clicks cause.
    form.ControlAs<TCheckBox>(c.box)->SetChecked(false);
    host.calls.clear();
    Click(c.box);
    Click(c.box);
    EXPECT_EQ(host.calls, (std::vector<String>{c.on, c.off})) << ToUtf8(c.box);
  }
  // The sniffer was the last case and ended switched off. Its box also writes the setting at once,
  // without waiting for the dialog to close.
  EXPECT_FALSE(Settings.clipboardsniffer);
  Click(u"ClipSnifferBox");
  EXPECT_TRUE(Settings.clipboardsniffer);

  host.calls.clear();
  Click(u"Button21");
  EXPECT_EQ(host.calls, (std::vector<String>{u"clear clipboard"}));
}

// --- History and defaults ------------------------------------------------------------

TEST_F(SetupHandlersTest, ClearHistoryAsksFirst) {
  HistoryList.Add(u"a", std::make_unique<TMyShellItem>());
  HistoryList.Add(u"b", std::make_unique<TMyShellItem>());
  host.answer = false;
  Click(u"ClearHistoryButton");
  EXPECT_EQ(HistoryList.Count(), 2);
  host.answer = true;
  Click(u"ClearHistoryButton");
  EXPECT_EQ(HistoryList.Count(), 0);
  // One question for each of the two clicks, whatever the answer was.
  EXPECT_EQ(host.questions, (std::vector<String>(2, u"Are you sure you want to clear history ?")));
}

TEST_F(SetupHandlersTest, DefaultSettingsRefillTheDialog) {
  TSettings changed;
  changed.maxhistory = 7;
  changed.hookwin = 4;
  TSetupControls controls(form);
  // Fills the controls and not the global Settings, so the dialog shows values that differ from
  // the defaults.
  SetSettings(changed, controls, host);
  ASSERT_EQ(form.Control(u"MaxHistoryEdit")->Text(), u"7");

  host.answer = false;
  Click(u"DefaultsButton");
  EXPECT_TRUE(host.calls.empty());

  host.answer = true;
  Click(u"DefaultsButton");
  EXPECT_EQ(host.questions.back(), u"Are you sure you want to set all settings to default ?");
  // The order matters: the design is applied after the reset, so it works from the default
  // settings.
  EXPECT_EQ(host.calls, (std::vector<String>{u"defaults", u"design"}));
  EXPECT_EQ(form.Control(u"MaxHistoryEdit")->Text(), IntToStr(TSettings{}.maxhistory));
  EXPECT_EQ(form.ControlAs<TComboBox>(u"HookHotkeyCombo")->ItemIndex(), TSettings{}.hookwin);
}

// --- Edits and the boxes that follow others --------------------------------------------

TEST_F(SetupHandlersTest, NumberEditsTakeDigitsOnly) {
  // The refusal is a message box of its own; it is read and closed from aside.
  std::atomic<bool> done{false};
  // Written by the closer thread and read here after join, so it needs no lock.
  String shown;
  // Sending 'x' below does not return while the message box is open, so another thread has to
  // close it. The wait ends when the box appears, when done is set because no box came, or after
  // ten seconds.
  std::thread closer([&] {
    HWND box = nullptr;
    if (!qxtest::WaitFor([&] { return done || (box = ::FindWindowW(L"#32770", L"Quorelix")) != nullptr; }, 10000) ||
        !box)
      return;
    // Read before the box is told to close, while its text control still exists.
    shown = WindowText(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  HWND edit = Window(u"MaxHistoryEdit");
  ::SetWindowTextW(edit, L"");
  ::SendMessageW(edit, WM_CHAR, '4', 1);
  ::SendMessageW(edit, WM_CHAR, 'x', 1);
  ::SendMessageW(edit, WM_CHAR, '2', 1);
  // Releases the closer if no box ever appeared; otherwise join would wait for the full timeout.
  done = true;
  closer.join();
  EXPECT_EQ(WindowText(edit), u"42");
  EXPECT_EQ(shown, u"Invalid key");
}

TEST_F(SetupHandlersTest, DependentBoxesFollowTheirControls) {
  // Starts unchecked, so the first click checks the box and enables its dependent, and the second
  // undoes both.
  form.ControlAs<TCheckBox>(u"EnableNumKeysInCheckBox")->SetChecked(false);
  Click(u"EnableNumKeysInCheckBox");
  EXPECT_TRUE(form.Control(u"NumericAllowParamsBox")->Enabled());
  Click(u"EnableNumKeysInCheckBox");
  EXPECT_FALSE(form.Control(u"NumericAllowParamsBox")->Enabled());

  // Visits 0 both first and last, so the dependent boxes are seen being enabled and being disabled
  // again.
  for (int index : {0, 2, 1, 0}) {
    Choose(u"AutoShortCombo", index);
    EXPECT_EQ(form.Control(u"AutoShortAlwaysBox")->Enabled(), index > 0);
    EXPECT_EQ(form.Control(u"AutoShortListOnlyBox")->Enabled(), index > 0);
  }
}

TEST_F(SetupHandlersTest, UnknownInputHintNamesTheKeyword) {
  TControl* label = form.Control(u"UnknownLaunchTypeHintLabel");
  Settings.fastsearch = u"google";
  // Entry 2 is the choice that uses the keyword, so the hint appears; entry 1 at the end hides it.
  Choose(u"UnknownLaunchTypeComboBox", 2);
  EXPECT_TRUE(label->Visible());
  EXPECT_EQ(label->Text(), u"(keyword: \"google\")");

  // Cancelling the prompt must keep the old keyword, while the accepted text further down changes
  // both the setting and the label.
  host.typed = std::nullopt;
  ::SendMessageW(::GetParent(label->Handle()), WM_COMMAND, MAKEWPARAM(label->Id(), STN_CLICKED),
                 reinterpret_cast<LPARAM>(label->Handle()));
  EXPECT_EQ(Settings.fastsearch, u"google");
  host.typed = u"ddg";
  ::SendMessageW(::GetParent(label->Handle()), WM_COMMAND, MAKEWPARAM(label->Id(), STN_CLICKED),
                 reinterpret_cast<LPARAM>(label->Handle()));
  EXPECT_EQ(Settings.fastsearch, u"ddg");
  EXPECT_EQ(label->Text(), u"(keyword: \"ddg\")");

  Choose(u"UnknownLaunchTypeComboBox", 1);
  EXPECT_FALSE(label->Visible());
}

// --- Pickers and the pin image ----------------------------------------------------------

TEST_F(SetupHandlersTest, BrowseButtonsFillTheirEdits) {
  const struct {
    const char16_t* button;
    const char16_t* edit;
    const char16_t* filter;
  } cases[] = {{u"Button4", u"SuccessSoundEdit", u"*.wav, *.mp3, *.wma|*.wav;*.mp3;*.wma"},
               {u"Button5", u"FailSoundEdit", u"*.wav, *.mp3, *.wma|*.wav;*.mp3;*.wma"},
               {u"Button18", u"AlarmSoundEdit", u"*.wav, *.mp3, *.wma|*.wav;*.mp3;*.wma"},
               {u"Button14", u"BrowserEdit", u"*.exe|*.exe"},
               {u"Button15", u"ExplorerEdit", u"*.exe|*.exe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.button));
    // Gives the edit known content, so a cancelled picker can be shown to leave it alone.
    form.Control(c.edit)->SetText(u"old");
    host.filters.clear();
    host.picked = std::nullopt;
    Click(c.button);
    EXPECT_EQ(form.Control(c.edit)->Text(), u"old");
    host.picked = u"C:\\chosen\\" + String(c.edit);
    Click(c.button);
    EXPECT_EQ(form.Control(c.edit)->Text(), *host.picked);
    // Two clicks, two requests: the cancelled one and the successful one use the same filter, a
    // description and a pattern separated by a bar.
    EXPECT_EQ(host.filters, (std::vector<String>(2, c.filter)));
  }
}

TEST_F(SetupHandlersTest, PinImageNeedsTheCommandWindow) {
  Settings.pin = false;
  Settings.pinfile = u"old.png";
  host.picked = u"C:\\new.png";
  Click(u"PinButton");
  // A file is ready to be picked, yet without a command window the handler just explains itself
  // and leaves the pin settings as they were.
  EXPECT_EQ(host.messages, (std::vector<String>{u"Pin image only works with a visible list enabled."}));
  EXPECT_FALSE(Settings.pin);
  EXPECT_EQ(Settings.pinfile, u"old.png");

  host.cmdWindow = true;
  Click(u"PinButton");
  EXPECT_TRUE(Settings.pin);
  EXPECT_EQ(Settings.pinfile, u"C:\\new.png");
  EXPECT_TRUE(form.ControlAs<TCheckBox>(u"PinCheckBox")->Checked());
  EXPECT_EQ(form.Control(u"PinEdit")->Text(), u"C:\\new.png");
  // The host is given the previous file name, not the new one, which Settings already holds.
  EXPECT_EQ(host.calls, (std::vector<String>{u"pin image after old.png"}));
}

// --- The Browser page and the links ---------------------------------------------------

TEST_F(SetupHandlersTest, BrowserPageListsConnectedAndPermittedKeywords) {
  // A level of -1 means no permission was granted. Level 0 is a granted one and is listed.
  auto add = [](const char16_t* names, const char16_t* command, int level, bool disabled) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->command = command;
    w->permissionlevel = level;
    w->disabled = disabled;
    KeywordList.Add(std::move(w));
  };
  add(u"Mail,m", u"https://x/$BConnect$", -1, false);
  add(u"notes", u"notes.exe", 3, false);
  add(u"shop", u"$bclick$ buy", 0, false);
  add(u"off", u"$BCONNECT$", 2, true);  // disabled: in neither list
  form.Pages().SetActivePageIndex(1);
  form.SettingsPages().SetActivePageIndex(5);
  // A keyword is listed by its first name in lower case, so "Mail,m" becomes "mail". Both
  // $BConnect$ and $bclick$ in the command qualify it.
  EXPECT_EQ(form.ControlAs<TListBox>(u"BConnectListBox")->Items(), (StringList{u"mail", u"shop"}));
  // The permission level follows in parentheses. "mail" is absent because its level is -1, while
  // "shop" appears in both lists.
  EXPECT_EQ(form.ControlAs<TListBox>(u"PermissonGrantedListbox")->Items(), (StringList{u"notes (3)", u"shop (0)"}));

  // Shown again, the lists are built anew rather than added to.
  form.SettingsPages().SetActivePageIndex(0);
  form.SettingsPages().SetActivePageIndex(5);
  EXPECT_EQ(form.ControlAs<TListBox>(u"BConnectListBox")->Count(), 2);

  ClickItem(u"PermissonGrantedListbox", 0);
  // Clicking an entry leads to the Keywords tab, which is page 0.
  EXPECT_EQ(form.Pages().ActivePageIndex(), 0);
}

// A click in a Browser page list shows that keyword alone selected on the
// Keywords tab, ending a filter that hides it.
TEST_F(SetupHandlersTest, BrowserPageClickSelectsTheKeywordInTheList) {
  // The keyword page needs these two ports, but nothing in this test depends on what they do, so
  // they are empty.
  struct : HotkeyPort {
    void AddHotkey(TExeWord&) override {}
    void RemoveHotkey(TExeWord&) override {}
  } hotkeys;
  struct : KeywordEditorPort {
    void ShowKeyword(TExeWord*) override {}
    void EditKeyword(TExeWord*) override {}
    void ShowDisabledState() override {}
  } editor;
  // These fill rows 0 to 59, which puts "shop" at row 60.
  for (int i = 0; i < 60; ++i) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = u"plain" + IntToStr(i);
    w->command = u"p.exe";
    KeywordList.Add(std::move(w));
  }
  auto shop = std::make_unique<TExeWord>();
  shop->keywords = u"shop";
  shop->command = u"$bclick$ buy";
  shop->permissionlevel = 1;
  // The list takes ownership; the raw pointer is kept to recognise the keyword in the view's row
  // data later.
  TExeWord* shopWord = KeywordList.Add(std::move(shop));
  TSettings settings;
  TKeywordPage page(form, KeywordList, hotkeys, editor, settings);
  page.Open();
  auto* view = form.ControlAs<TListView>(u"KeyWordListView");
  auto* filter = form.ControlAs<TEdit>(u"FilterEdit");
  // A filter that hides the keyword, and another row selected.
  filter->SetText(u"plain1");
  ::SendMessageW(filter->Handle(), WM_KEYUP, 'A', 0);
  // "plain1" matches plain1 and plain10 to plain19 but not "shop". This confirms the precondition,
  // since otherwise the click would have no filter to end.
  ASSERT_TRUE(page.Editor().FilterActive());
  view->SetItemIndex(0);

  form.Pages().SetActivePageIndex(1);
  form.SettingsPages().SetActivePageIndex(5);
  for (const char16_t* list : {u"BConnectListBox", u"PermissonGrantedListbox"}) {
    SCOPED_TRACE(ToUtf8(list));
    ClickItem(list, 0);
    EXPECT_EQ(form.Pages().ActivePageIndex(), 0);
    EXPECT_FALSE(page.Editor().FilterActive());
    EXPECT_EQ(filter->Text(), u"");
    // The whole selection is compared, so row 0, selected beforehand, must have been deselected.
    ASSERT_EQ(view->SelectedRows(), std::vector<int>{60});
    EXPECT_EQ(reinterpret_cast<TExeWord*>(view->Data(60)), shopWord);
    EXPECT_EQ(view->FocusedIndex(), 60);
    // Selects another row and returns to the Settings tab, so the second list has to change the
    // selection itself too.
    view->SetItemIndex(0);
    form.Pages().SetActivePageIndex(1);
  }
}

// Choosing a palette in the open dialog repaints it in that palette's
// colours; the keyword list's column headers take the palette's shade.
TEST_F(SetupHandlersTest, APaletteChosenInTheOpenDialogRepaintsIt) {
  // Colours are read from the screen, so the dialog must be visible; it is shown without taking
  // the focus.
  form.Show(SW_SHOWNOACTIVATE);
  form.Pages().SetActivePageIndex(1);
  form.SettingsPages().SetActivePageIndex(0);
  ::UpdateWindow(form.Handle());
  // Reads one pixel near the lower left corner of the General page, after pending painting is
  // done. The page is looked up on each call because a palette change rebuilds the pages, and an
  // old handle would then be stale.
  auto pagePixel = [this] {
    TTabSheet& general = form.SettingsPages().Page(0);
    ::UpdateWindow(form.Handle());
    RECT r{};
    ::GetClientRect(general.Handle(), &r);
    HDC dc = ::GetDC(general.Handle());
    const COLORREF c = ::GetPixel(dc, 2, r.bottom - 3);
    ::ReleaseDC(general.Handle(), dc);
    return c;
  };
  // The unthemed colour, compared again once the palette is set back to 0.
  const COLORREF before = pagePixel();

  for (const int index : {1, 12}) {
    SCOPED_TRACE(index);
    Choose(u"UITemplateComboBox", index);
    // The switch may finish after the choice has returned, so messages are pumped until the form
    // reports the new palette, and a little longer for the repaint.
    ASSERT_TRUE(qxtest::PumpUntil([&] { return form.DarkMode() == index; }));
    qxtest::PumpFor(100);
    EXPECT_EQ(form.SettingsPages().ActivePageIndex(), 0) << "the pages are rebuilt on General";
    const COLORREF mainBG = static_cast<COLORREF>(ResolveColor(DialogColorsFor(index).MainBG));
    EXPECT_EQ(pagePixel(), mainBG);

    form.Pages().SetActivePageIndex(0);
    ::UpdateWindow(form.Handle());
    // Fetched again for each palette, as the control may have been recreated with its page.
    HWND header = ListView_GetHeader(form.Control(u"KeyWordListView")->Handle());
    ASSERT_NE(header, nullptr);
    ::RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT item{};
    ASSERT_TRUE(::SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
    HDC dc = ::GetDC(header);
    // Sampled close to the right edge and the top of the first header item, to read the fill
    // rather than the caption.
    const COLORREF face = ::GetPixel(dc, item.right - 4, item.top + 2);
    ::ReleaseDC(header, dc);
    EXPECT_EQ(face, static_cast<COLORREF>(ResolveColor(HeaderColors(DialogColorsFor(index)).fill)));
    // The next round chooses from a combo box and reads a page under Settings, so that tab has to
    // be in front again.
    form.Pages().SetActivePageIndex(1);
  }

  // Back to "None": the system's colours again.
  Choose(u"UITemplateComboBox", 0);
  ASSERT_TRUE(qxtest::PumpUntil([&] { return form.DarkMode() == 0; }));
  qxtest::PumpFor(100);
  EXPECT_EQ(pagePixel(), before);
}

// The browser page's flush ends the browser's data, then says so.
TEST_F(SetupHandlersTest, FlushBrowserDataEndsTheDataAndSaysSo) {
  form.Pages().SetActivePageIndex(1);
  form.SettingsPages().SetActivePageIndex(5);
  form.ControlAs<TButton>(u"FlushBrowserButton")->Click();
  // The browser must go before its data is deleted.
  EXPECT_EQ(host.calls, (std::vector<String>{u"remove browser", u"delete browser data"}));
  EXPECT_EQ(host.messages, std::vector<String>{u"Internal browser data flushed."});

  // A folder that stays is not reported as flushed.
  host.calls.clear();
  host.messages.clear();
  host.deleteFails = true;
  form.ControlAs<TButton>(u"FlushBrowserButton")->Click();
  EXPECT_EQ(host.calls, (std::vector<String>{u"remove browser", u"delete browser data"}));
  ASSERT_EQ(host.messages.size(), 1u);
  // The failure text is checked by a fragment, so the rest of its wording can change.
  EXPECT_NE(host.messages[0], u"Internal browser data flushed.");
  EXPECT_NE(host.messages[0].find(u"could not be deleted"), String::npos);
}

TEST_F(SetupHandlersTest, LinkLabelsOpenTheirPages) {
  for (const char16_t* name :
       {u"Label25", u"BrowserCommandsLabel", u"BrowserBuildingLabel", u"Label28", u"Label51", u"BannerImage"}) {
    // A static control reports a click to its parent as STN_CLICKED, so that notification is sent
    // directly.
    HWND label = Window(name);
    ::SendMessageW(::GetParent(label), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(label), STN_CLICKED),
                   reinterpret_cast<LPARAM>(label));
  }
  Click(u"HelpButton");
  // Links are recorded in click order, so this list follows the labels above one by one, with the
  // Help button last.
  EXPECT_EQ(host.links, (std::vector<TSetupLink>{TSetupLink::ParamHelp, TSetupLink::BrowserCommandsHelp,
                                                 TSetupLink::BrowserBuilding, TSetupLink::MoreSkins,
                                                 TSetupLink::SkinEditor, TSetupLink::WebSite,
                                                 TSetupLink::SettingsHelp}));
}

}  // namespace
