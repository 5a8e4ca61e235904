// The launcher as the program puts it together, inside this test process:
// the program's own start-up (TRunningInstance), with only the roaming
// application-data folder answered by the test, so that the data folder is a
// temporary one. The checks are about what the assembled program decides:
// what start-up sets up, and how its windows reach each other.
//
// One instance serves every test: a program builds its windows once per
// process. Each test leaves the launcher shown and the settings dialog closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "common/WinTest.h"
#include "engine/DashCommands.h"
#include "engine/Hotkeys.h"
#include "cmdwindow/win/CmdForm.h"
#include "support/win/JvBMPListBox.h"
#include "launcher/win/MainForm.h"
#include "launcher/win/ProgramEntry.h"
#include "settings/win/SetupForm.h"
#include "store/Setup.h"
#include "store/SettingsFile.h"
#include "support/tools.h"
#include "support/win/PlatformText.h"
#include "ui/Application.h"
#include "ui/ComboBox.h"
#include "ui/WinText.h"

namespace {

namespace fs = std::filesystem;
using namespace qx;
using qxtest::Patient;
using qxtest::PumpUntil;

// Auto-hide with the hotkey that hides, no indexing at all (so that only a
// change of the settings can start the idle watch), and no wizard: the
// settings file exists.
constexpr char kIni[] =
    "[Setup]\r\n"
    "hide=1\r\n"
    "hotkey=90\r\n"
    "hotkeyadd=12\r\n"
    "hotkeyhide=1\r\n"
    "autoindex=0\r\n"
    "indexidle=15\r\n"
    "\r\n"
    "[W]\r\n"
    "keywords=zqxkeyword\r\n"
    "command=notepad\r\n";

fs::path g_roaming;

String TestRoamingFolder() { return FromW(g_roaming.wstring()); }

String ThisProgramFile() {
  wchar_t buf[MAX_PATH * 2] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  return FromW(buf, n);
}

// Runs fn on the main thread from a helper thread and waits until it ran;
// false when the main thread did not get to it in time.
bool OnMain(std::function<void()> fn) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  Application().Post([fn = std::move(fn), done] {
    fn();
    *done = true;
  });
  return qxtest::WaitFor([&] { return done->load(); }, 10000);
}

// Everything the main thread was given before this call has been handled:
// a call posted behind it has run.
bool MainCaughtUp() {
  return OnMain([] {});
}

// The settings dialog's window once it is shown, read on the main thread.
HWND ShownDialog() {
  HWND h = nullptr;
  OnMain([&] { h = SetupForm && SetupForm->Handle() && ::IsWindowVisible(SetupForm->Handle()) ? SetupForm->Handle() : nullptr; });
  return h;
}

// Opens the settings dialog on its settings pages as the menu does. The
// dialog's modal loop runs inside the call on the main thread, so the helper
// does not wait for it to return.
void OpenDialog(TMainForm& form) {
  Application().Post([&form] { form.SettingsDialog().Open({int(TSettingsTask::Settings), {}, {}}); });
}

bool WaitForDialog() {
  return qxtest::WaitFor([] { return ShownDialog() != nullptr; }, 20000);
}

// Closes the settings dialog as its close box does; the dialog takes its
// settings and the main window its steps after it.
bool CloseDialog() {
  HWND dialog = ShownDialog();
  if (dialog) ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  return qxtest::WaitFor([] { return !ShownDialog() && MainCaughtUp(); }, 20000);
}

class ProgramTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process's text rules, as the program's entry sets them first.
    InstallPlatformText();
    g_roaming = fs::temp_directory_path() / (L"qxprogram-" + std::to_wstring(::GetCurrentProcessId()));
    std::error_code ec;
    fs::remove_all(g_roaming, ec);
    fs::create_directories(g_roaming / L"Quorelix");
    std::ofstream(g_roaming / L"Quorelix" / L"quorelix.ini", std::ios::binary) << "\xEF\xBB\xBF" << kIni;
    TInstanceEdges edges;
    edges.roamingAppData = &TestRoamingFolder;
    run_ = new TRunningInstance(::GetModuleHandleW(nullptr), OwnArguments{}, edges);
  }

  static void TearDownTestSuite() {
    if (run_ && run_->Running()) {
      ::PostMessageW(run_->Main()->Handle(), WM_CLOSE, 0, 0);
      PumpUntil([] { return Application().Terminated(); }, 30000);
    }
    delete run_;
    run_ = nullptr;
    std::error_code ec;
    fs::remove_all(g_roaming, ec);
  }

  void SetUp() override {
    ASSERT_TRUE(run_ && run_->Running()) << "start-up did not reach the message loop";
    main_ = run_->Main();
    ASSERT_TRUE(PumpUntil([&] { return main_->Visible(); }, 10000));
  }

  // Runs steps on a helper thread while this thread handles its messages as
  // the program's loop does, also inside the modal loop of a dialog the steps
  // open. The steps wait for what they need with bounds and always close
  // what they opened, so they end.
  static void Drive(const std::function<void()>& steps) {
    std::atomic<bool> done{false};
    std::thread helper([&] {
      steps();
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 120000));
    helper.join();
  }

  // The launcher shown again, as the tray or the hotkey shows it.
  void ShowLauncher() {
    main_->ShowHide().ManageShowHide(true, false, 0);
    ASSERT_TRUE(PumpUntil([&] { return main_->Visible(); }, 10000));
  }

  static TRunningInstance* run_;
  TMainForm* main_ = nullptr;
};

TRunningInstance* ProgramTest::run_ = nullptr;

// Start-up puts the data folder where the settings file is, and makes the
// path variables stand for the running program's drive and folder.
TEST_F(ProgramTest, StartUpSetsTheDataFolderAndThePathVariables) {
  EXPECT_TRUE(SameText(GetAppDataFolder(), TestRoamingFolder() + u"\\Quorelix\\")) << ToUtf8(GetAppDataFolder());

  const String file = ThisProgramFile();
  const String folder = file.substr(0, file.find_last_of(u'\\'));
  ASSERT_GE(file.size(), 3u);
  ASSERT_EQ(file[1], u':');
  const String drive = file.substr(0, 2);

  struct Case {
    const char16_t* text;
    String expanded;
  };
  const Case cases[] = {
      {u"$D$\\tools\\x.exe", drive + u"\\tools\\x.exe"},
      {u"$d$\\tools", drive + u"\\tools"},
      {u"$H$\\skins\\blue.skn", folder + u"\\skins\\blue.skn"},
      {u"$h$", folder},
      {u"\"$H$\" $D$", u"\"" + folder + u"\" " + drive},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(ExpandPathTokens(c.text)), ToUtf8(c.expanded)) << ToUtf8(c.text);
  EXPECT_NE(ExpandPathTokens(u"$H$").back(), u'\\');
}

// With auto-hide and "hotkeyhide" on, the main hotkey hides the visible
// launcher, except while the settings dialog is open and not in front: then
// it brings the launcher up. With the dialog in front it hides it.
TEST_F(ProgramTest, TheMainHotkeyFollowsTheOpenSettingsDialog) {
  ASSERT_EQ(Settings.hide, true);
  ASSERT_EQ(Settings.hotkeyhide, true);
  HWND mainWindow = main_->Handle();
  bool visibleWithOtherInFront = false;
  bool visibleWithDialogInFront = true;
  bool dialogStayed = false;
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(other, nullptr);

  // The hotkey once the lock against repeated show requests has passed; true
  // when the main thread has handled it.
  auto pressHotkey = [&] {
    bool past = false;
    qxtest::WaitFor(
        [&] {
          OnMain([&] { past = main_->ShowHide().MsSinceShowHide() > kHotkeyRepeatMs; });
          return past;
        },
        5000);
    ::PostMessageW(mainWindow, WM_HOTKEY, kMainHotkeyId, MAKELPARAM(MOD_SHIFT | MOD_WIN, 'Z'));
    return MainCaughtUp();
  };

  Drive([&] {
    OpenDialog(*main_);
    if (!WaitForDialog()) return;
    HWND dialog = ShownDialog();

    // The dialog in front: the hotkey hides the launcher.
    OnMain([&] { ::SetForegroundWindow(dialog); });
    if (qxtest::WaitFor([&] { return ::GetForegroundWindow() == dialog; }, 5000) && pressHotkey()) {
      OnMain([&] {
        visibleWithDialogInFront = main_->Visible();
        dialogStayed = ::IsWindowVisible(dialog) != FALSE;
        // Shown again; showing brings it to the front.
        main_->ShowHide().ManageShowHide(true, false, 0);
      });
    }

    // Another window in front of the open dialog: the hotkey keeps the
    // launcher (the launcher taking the front meanwhile changes nothing, as
    // the dialog stays behind either way).
    OnMain([&] { ::SetForegroundWindow(other); });
    if (qxtest::WaitFor([&] { return ::GetForegroundWindow() == other; }, 5000) && pressHotkey())
      OnMain([&] { visibleWithOtherInFront = main_->Visible(); });
    CloseDialog();
  });
  ::DestroyWindow(other);
  EXPECT_TRUE(visibleWithOtherInFront) << "the hotkey hid the launcher while the open dialog was behind another window";
  EXPECT_FALSE(visibleWithDialogInFront) << "the hotkey kept the launcher while the dialog was in front";
  EXPECT_TRUE(dialogStayed);
  ShowLauncher();
}

// The idle watch of the index follows "autoindex": off at start with 0, and
// on once the settings dialog has taken "Only on XX minutes of idle".
TEST_F(ProgramTest, TheIdleIndexWatchFollowsAChangedSetting) {
  EXPECT_FALSE(main_->IndexTriggers().IdleTimerRunning());
  bool changed = false;
  Drive([&] {
    OpenDialog(*main_);
    if (!WaitForDialog()) return;
    OnMain([&] {
      if (auto* box = SetupForm->ControlAs<TComboBox>(u"AutoIndexComboBox")) {
        box->SetItemIndex(4);
        changed = box->ItemIndex() == 4;
      }
    });
    CloseDialog();
  });
  ASSERT_TRUE(changed);
  EXPECT_EQ(Settings.autoindex, 4);
  EXPECT_TRUE(main_->IndexTriggers().IdleTimerRunning()) << "the changed setting did not start the idle watch";

  // And back: "Never" stops it.
  Drive([&] {
    OpenDialog(*main_);
    if (!WaitForDialog()) return;
    OnMain([&] {
      if (auto* box = SetupForm->ControlAs<TComboBox>(u"AutoIndexComboBox")) box->SetItemIndex(0);
    });
    CloseDialog();
  });
  EXPECT_EQ(Settings.autoindex, 0);
  EXPECT_FALSE(main_->IndexTriggers().IdleTimerRunning());
  ShowLauncher();
}

// Ctrl+S on the result list opens the settings dialog on its settings pages:
// the key goes from the command window's list to the launcher, which opens
// the dialog.
// The line's text and selection, read once and kept, follow every change
// the edit goes through, whoever makes it.
TEST_F(ProgramTest, TheLineReadsWhatTheEditHolds) {
  TLauncherInput& line = main_->Input();
  HWND edit = main_->WordEdit();
  auto editText = [&] {
    wchar_t buf[256] = {};
    ::GetWindowTextW(edit, buf, 256);
    return FromW(buf);
  };
  auto editSel = [&] {
    DWORD from = 0, to = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return std::pair<int, int>(static_cast<int>(from), static_cast<int>(to - from));
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"text set from outside", [&] { ::SetWindowTextW(edit, L"zqxalpha"); }},
      {"selection set", [&] { ::SendMessageW(edit, EM_SETSEL, 2, 5); }},
      {"selection replaced", [&] { ::SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"Q")); }},
      {"caret moved to the start", [&] { ::SendMessageW(edit, EM_SETSEL, 0, 0); }},
      {"text emptied", [&] { ::SetWindowTextW(edit, L""); }},
  };
  for (const Step& step : steps) {
    // A reading before the change, so that a kept one would show.
    (void)line.Edit().Text();
    (void)line.Edit().SelStart();
    step.change();
    EXPECT_EQ(line.Edit().Text(), editText()) << step.what;
    EXPECT_EQ((std::pair<int, int>(line.Edit().SelStart(), line.Edit().SelLength())), editSel()) << step.what;
  }
  EXPECT_EQ(line.Edit().Text(), u"");
}

// With "autodelay" the list waits for the launcher's timer, which hands the
// refresh back to the line: the list then comes for the line's text.
TEST_F(ProgramTest, TheDelayedRefreshListsTheLinesText) {
  ASSERT_NE(CmdForm, nullptr);
  const TSettings before = Settings;
  Settings.autodropdown = true;
  Settings.autodelay = 40;
  TLauncherInput& input = main_->Input();
  input.Line().SetInputText(u"zqxkey");
  input.List().ClearList();
  ListContent.Clear();
  input.Line().RefreshListSoon();
  EXPECT_EQ(ListContent.Count(), 0);  // not before the timer
  const auto listed = [] {
    for (int i = 0; i < ListContent.Count(); ++i)
      if (ListContent.Strings(i) == u"zqxkeyword") return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil(listed, 5000));
  EXPECT_TRUE(PumpUntil([] { return CmdForm->Visible(); }, 5000));
  input.Line().ResetCurrentSearch(true);
  Settings = before;
}

TEST_F(ProgramTest, CtrlSInTheListOpensTheSettingsDialog) {
  int row = -1;
  bool listFocused = false;
  bool opened = false;
  bool settingsPages = false;
  Drive([&] {
    OnMain([&] {
      ::SetForegroundWindow(main_->Handle());
      ::SetWindowTextW(main_->WordEdit(), L"zqx");
    });
    qxtest::WaitFor(
        [&] {
          OnMain([&] {
            if (!CmdForm || !::IsWindowVisible(CmdForm->Handle())) return;
            for (int i = 0; i < CmdForm->RowCount(); ++i)
              if (CmdForm->RowText(i) == u"zqxkeyword") row = i;
          });
          return row >= 0;
        },
        10000);
    if (row < 0) return;
    OnMain([&] {
      CmdForm->FocusListAndSelect(row);
      listFocused = CmdForm->ListHasFocus();
    });
    if (!listFocused) return;
    // The keys as the keyboard gives them, to the window with the focus.
    INPUT keys[4] = {};
    const WORD vks[4] = {VK_CONTROL, 'S', 'S', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
      keys[i].type = INPUT_KEYBOARD;
      keys[i].ki.wVk = vks[i];
      keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    ::SendInput(4, keys, sizeof(INPUT));
    opened = WaitForDialog();
    if (!opened) return;
    OnMain([&] { settingsPages = ::IsWindowVisible(SetupForm->SettingsPages().Handle()) != FALSE; });
    CloseDialog();
  });
  ASSERT_GE(row, 0) << "the typed line did not list the keyword";
  ASSERT_TRUE(listFocused) << "the list did not take the focus";
  EXPECT_TRUE(opened) << "Ctrl+S in the list did not open the settings dialog";
  EXPECT_TRUE(settingsPages) << "the dialog did not open on its settings pages";
  ::SetWindowTextW(main_->WordEdit(), L"");
  ShowLauncher();
}

}  // namespace

// A window token forgets the window that was in front before the launcher
// once it is gone, so that "$WINFO$" then finds no previous window.
TEST_F(ProgramTest, AClosedPreviousWindowIsForgotten) {
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ::SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == other; }, 5000));
  main_->ShowHide().RememberForegroundWindow();
  ASSERT_EQ(main_->ShowHide().PrevForeground(), other);
  ::DestroyWindow(other);

  TExeWord keyword;
  keyword.keywords = u"maxit";
  keyword.command = u"$WMAXIMIZE$";
  DoExecuteArgs args;
  args.forcedexeword = &keyword;
  args.mycmdline = u"maxit";
  args.forcenohist = true;
  main_->DoExecute(args);
  EXPECT_EQ(main_->ShowHide().PrevForeground(), nullptr);
  ShowLauncher();
}

// With "startautoshow" the command window is made with its list hidden (the
// start page may take its place); a show of the launcher brings the list back.
TEST_F(ProgramTest, AShowWithTheAutomaticStartPageMakesTheListVisible) {
  ASSERT_NE(CmdForm, nullptr);
  const TSettings before = Settings;
  Settings.startautoshow = true;
  Settings.listbehaveslikedropdown = true;  // no list brought back for its rows
  HWND list = CmdForm->EntryList().Handle();
  ::ShowWindow(list, SW_HIDE);
  main_->ShowHide().ManageShowHide(false, false, 0);
  ASSERT_TRUE(PumpUntil([&] { return !main_->Visible(); }, 10000));
  ShowLauncher();
  EXPECT_NE(::GetWindowLongPtrW(list, GWL_STYLE) & WS_VISIBLE, 0);
  Settings = before;
}
