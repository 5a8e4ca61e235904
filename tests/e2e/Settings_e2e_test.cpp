// The settings dialog in the real program: opened with the dash command, a
// setting changed with the mouse, the dialog closed with Esc, and the value
// in the settings file and in effect.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The dialog's two tab controls: the outer one ("Keywords", "Settings", ...)
// and the settings pages under "Settings".
struct Tabs {
  HWND outer = nullptr;
  HWND inner = nullptr;
};
Tabs TabsOf(HWND dialog) {
  std::vector<HWND> found;
  ::EnumChildWindows(
      dialog,
      [](HWND w, LPARAM lp) -> BOOL {
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        if (_wcsicmp(cls, L"SysTabControl32") == 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  Tabs t;
  for (HWND w : found) (::GetParent(::GetParent(w)) == dialog || ::GetParent(w) == dialog ? t.outer : t.inner) = w;
  return t;
}

// The texts of one column of a list view in another process, top to bottom.
// The list writes into memory of its own process, so the item and its text
// buffer live there.
std::vector<std::wstring> ListViewColumn(HWND list, int column) {
  std::vector<std::wstring> rows;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(list, &pid);
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return rows;
  constexpr size_t kChars = 512;
  auto* remote = static_cast<char*>(
      ::VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  if (remote) {
    const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
      item.cchTextMax = kChars;
      SIZE_T done = 0;
      ::WriteProcessMemory(process, remote, &item, sizeof item, &done);
      const LRESULT n = ::SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(remote));
      std::wstring text(kChars, L'\0');
      ::ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(), kChars * sizeof(wchar_t), &done);
      text.resize(static_cast<size_t>(n > 0 ? n : 0));
      rows.push_back(text);
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return rows;
}

// After the dialog closes the program re-applies its design and writes the
// settings file; on a loaded machine the first of these in a run has taken
// more than 5 seconds.
constexpr DWORD kSettingsWrittenMs = 15000;

class SettingsE2e : public LauncherTest {
 protected:
  // A keyword gives the empty line a list, which tells that start-up is over.
  // The pictures that ship beside the program go with it (the pages' banner).
  void Start(const std::string& setup) {
    LaunchOptions options;
    options.artwork = true;
    // A blank line parts the keyword from the test's own sections.
    StartTyping(SettingsText().Keyword("zqxkeyword", "notepad").Line("").Text(setup), options);
  }
  HWND OpenDialog(const std::wstring& command) { return OpenSettingsDialog(*p_, edit_, command); }
  // Opens the dialog and goes to its "Indexing & cache" page with the arrow
  // keys; null when a step failed.
  HWND OpenIndexingPage() {
    HWND dialog = OpenDialog(L"-s");
    if (!dialog) return nullptr;
    const Tabs tabs = TabsOf(dialog);
    if (!tabs.inner || !FocusWindow(tabs.inner)) return nullptr;
    for (int i = 0; i < 4; ++i)
      if (!PressKey(VK_RIGHT)) return nullptr;
    return ::SendMessageW(tabs.inner, TCM_GETCURSEL, 0, 0) == 4 ? dialog : nullptr;
  }
  // Waits for the settings file to hold what pred looks for. When it does
  // not, the windows of process pid are listed (a question left open would
  // hold the write up) and the screen is saved.
  template <class Pred>
  static bool SettingsWritten(Pred pred, DWORD pid) {
    if (WaitUntil(pred, kSettingsWrittenMs)) return true;
    SaveScreenshot("settings-file-not-written");
    ::EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
          DWORD owner = 0;
          ::GetWindowThreadProcessId(h, &owner);
          if (owner != static_cast<DWORD>(lp) || !::IsWindowVisible(h)) return TRUE;
          wchar_t cls[64] = {};
          ::GetClassNameW(h, cls, 64);
          std::printf("  visible window of the program: %ls \"%ls\"\n", cls, WindowText(h).c_str());
          return TRUE;
        },
        static_cast<LPARAM>(pid));
    return false;
  }
};

// "-s" opens the dialog on its settings pages; a click on a box changes the
// setting, Esc closes the dialog, and the settings file holds the new value.
TEST_F(SettingsE2e, ABoxChangedInTheDialogReachesTheSettingsFile) {
  Start(SettingsText().Shown().Set("stayontop", 0).Set("trayicon", 1));
  HWND dialog = OpenDialog(L"-s");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  SaveScreenshot("settings-general");

  HWND box = VisibleChild(dialog, L"Button", L"Show tray icon while hidden.");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  RECT r{};
  ::GetWindowRect(box, &r);
  ClickAt(r.left + 7, (r.top + r.bottom) / 2);
  EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 3000));

  // A request to end the program while the dialog is open is dropped.
  EXPECT_EQ(p_->RunSecond(L"-exit"), 0);
  // Nothing may happen: a fixed time in which an end would have come.
  ::Sleep(500);
  EXPECT_TRUE(p_->Running());
  EXPECT_TRUE(::IsWindowVisible(dialog));

  ASSERT_TRUE(FocusWindow(box));
  // The key closes the dialog, and the control it went to with it.
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog) || !::IsWindow(dialog); }, 5000));
  // The bridge writes the file as soon as the dialog has closed.
  EXPECT_TRUE(SettingsWritten(
      [&] { return ReadAll(p_->Folder() / L"quorelix.ini").find("trayicon=0\r\n") != std::string::npos; }, p_->ProcessId()))
      << ReadAll(p_->Folder() / L"quorelix.ini");
}

// Ctrl+S on the result list opens the dialog on its settings pages.
TEST_F(SettingsE2e, CtrlSInTheListOpensTheSettingsDialog) {
  Start(SettingsText().Shown().Set("trayicon", 1));
  ASSERT_TRUE(WaitUntil([&] { return CommandWindowVisible(p_->ProcessId()) && !ListRows(p_->ProcessId()).empty(); }));
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) >= 0; }, 5000));
  ASSERT_TRUE(PressKey('S', kCtrl));
  HWND dialog = WaitForSettingsDialog(*p_);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  SaveScreenshot("settings-from-list-ctrl-s");
  EXPECT_NE(VisibleChild(dialog, L"Button", L"Show tray icon while hidden."), nullptr);
}

// Every settings page opens (one screenshot each), and the "About" tab
// names the program and its build.
TEST_F(SettingsE2e, EveryPageOpensAndAboutNamesTheProgram) {
  Start(SettingsText().Shown());
  HWND dialog = OpenDialog(L"-s");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));

  // The inner tabs are the ones under "Settings"; arrows move between them.
  HWND outer = VisibleChild(dialog, L"SysTabControl32");
  ASSERT_NE(outer, nullptr);
  std::vector<HWND> tabs;
  struct Collect {
    std::vector<HWND>* out;
  } c{&tabs};
  ::EnumChildWindows(
      dialog,
      [](HWND w, LPARAM lp) -> BOOL {
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        if (_wcsicmp(cls, L"SysTabControl32") == 0) reinterpret_cast<Collect*>(lp)->out->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&c));
  ASSERT_EQ(tabs.size(), 2u);
  HWND inner = tabs[0] == outer ? tabs[1] : tabs[0];
  const int pages = static_cast<int>(::SendMessageW(inner, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(pages, 9);
  ASSERT_TRUE(FocusWindow(inner));
  for (int i = 0; i < pages; ++i) {
    EXPECT_EQ(::SendMessageW(inner, TCM_GETCURSEL, 0, 0), i);
    SaveScreenshot("settings-page-" + std::to_string(i + 1));
    ASSERT_TRUE(PressKey(VK_RIGHT));
  }

  ASSERT_TRUE(FocusWindow(outer));
  ASSERT_TRUE(PressKey(VK_RIGHT));  // "About"
  HWND memo = nullptr;
  EXPECT_TRUE(WaitUntil([&] {
    memo = VisibleChild(dialog, L"Edit");
    return memo && WindowText(memo).rfind(L"Quorelix ", 0) == 0;
  }));
  if (memo) {
    const std::wstring about = WindowText(memo);
    EXPECT_NE(about.find(L" 64-bit"), std::wstring::npos) << Utf8(about);
    EXPECT_NE(about.find(L"(Build date: 18Oct2026)"), std::wstring::npos) << Utf8(about);
  }
  SaveScreenshot("settings-about");
}

// A key pressed in the hotkey box is the main hotkey at once, with the
// modifiers checked beside it (Windows and Shift here); Esc there is a key
// too and leaves the dialog open. The settings file holds the new keys.
TEST_F(SettingsE2e, AKeyPressedInTheHotkeyBoxBecomesTheMainHotkey) {
  Start(SettingsText().Section("Setup").Set("hide", 1).Set("hotkey", 90).Set("hotkeyadd", 12));
  HWND dialog = OpenDialog(L"-s");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));

  HWND box = VisibleChild(dialog, L"Edit", L"Z");
  ASSERT_NE(box, nullptr);
  RECT r{};
  ::GetWindowRect(box, &r);
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(dialog) == box; }, 3000));

  ASSERT_TRUE(PressKey(VK_ESCAPE));
  // Nothing may happen: the key is handled, and a close would have come by then.
  ::Sleep(300);
  EXPECT_TRUE(::IsWindowVisible(dialog));
  ASSERT_TRUE(PressKey('Q'));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(box) == L"Q"; }, 3000)) << Utf8(WindowText(box));
  SaveScreenshot("settings-hotkey");

  // Tab leaves the box; Esc then closes the dialog.
  ASSERT_TRUE(PressKey(VK_TAB));
  PressKey(VK_ESCAPE);  // the window it went to is gone before it could answer
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog) || !::IsWindow(dialog); }, 5000));
  EXPECT_TRUE(SettingsWritten(
      [&] {
        const std::string ini = ReadAll(p_->Folder() / L"quorelix.ini");
        return ini.find("\r\nhotkey=81\r\n") != std::string::npos &&
               ini.find("\r\nhotkeyadd=12\r\n") != std::string::npos;
      },
      p_->ProcessId()))
      << ReadAll(p_->Folder() / L"quorelix.ini");

  // In effect: with another window in front the launcher hides; the old
  // combination no longer brings it back, the new one does.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
  ::SetForegroundWindow(other);
  ::SetFocus(other);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(main_); }, 5000));
  ::Sleep(400);  // past the lock against repeated show requests
  PressChord({VK_SHIFT, VK_LWIN, 'Z'});
  // Nothing may happen: a fixed time in which a show would have come.
  ::Sleep(1000);
  EXPECT_FALSE(::IsWindowVisible(main_)) << "the old hotkey still shows the launcher";
  PressChord({VK_SHIFT, VK_LWIN, 'Q'});
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main_) != FALSE; }, 5000)) << "the new hotkey does nothing";
  ::DestroyWindow(other);
}

// While the settings dialog is open and another window is in front, the main
// hotkey brings the launcher up rather than hiding it; once the dialog is
// closed the same hotkey hides the launcher.
TEST_F(SettingsE2e, TheMainHotkeyKeepsTheLauncherWhileTheDialogIsOpen) {
  Start(SettingsText().Section("Setup").Set("hide", 1).Set("hotkey", 90).Set("hotkeyadd", 12).Set("hotkeyhide", 1));
  HWND dialog = OpenDialog(L"-s");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_TRUE(FocusWindow(other));
  ASSERT_TRUE(::IsWindowVisible(main_));
  ::Sleep(400);  // past the lock against repeated show requests
  PressChord({VK_SHIFT, VK_LWIN, 'Z'});
  // Nothing may happen: a fixed time in which a hide would have come.
  ::Sleep(1000);
  ASSERT_TRUE(WaitIdle(main_));
  EXPECT_TRUE(::IsWindowVisible(main_)) << "the hotkey hid the launcher while the dialog is open";
  EXPECT_TRUE(::IsWindowVisible(dialog));
  SaveScreenshot("settings-hotkey-dialog-open");
  ::DestroyWindow(other);

  const Tabs tabs = TabsOf(dialog);
  ASSERT_TRUE(FocusWindow(tabs.inner));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog) || !::IsWindow(dialog); }, 5000));
  // The launcher may have hidden itself as the dialog went: the hotkey brings
  // it back (after the lock against repeated show requests, a span of time).
  ASSERT_TRUE(WaitIdle(main_));
  ::Sleep(400);
  if (!::IsWindowVisible(main_)) {
    PressChord({VK_SHIFT, VK_LWIN, 'Z'});
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main_) != FALSE; }, 5000));
    ::Sleep(400);  // past the lock against repeated show requests
  }
  ASSERT_TRUE(FocusWindow(edit_));
  PressChord({VK_SHIFT, VK_LWIN, 'Z'});
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(main_); }, 5000)) << "the hotkey does not hide the launcher";
}

// The indexing page adds a folder through the index-folder dialog; the
// folder reaches the settings file when the settings dialog closes.
TEST_F(SettingsE2e, AFolderAddedOnTheIndexingPageIsStored) {
  Start(SettingsText().Shown());
  HWND dialog = OpenIndexingPage();
  ASSERT_NE(dialog, nullptr);
  const Tabs tabs = TabsOf(dialog);
  HWND add = VisibleChild(dialog, L"Button", L"Add");
  ASSERT_NE(add, nullptr);
  ClickMiddle(add);
  HWND item = p_->WaitForWindow(L"TIndexItemForm", nullptr, 5000);
  ASSERT_NE(item, nullptr);
  // The dialog's controls show just after its window.
  HWND path = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (path = VisibleChild(item, L"Edit", L"New path")) != nullptr; }));
  ASSERT_TRUE(FocusWindow(path));
  ::SendMessageW(path, EM_SETSEL, 0, -1);
  ASSERT_TRUE(TypeText(path, L"C:\\zqxfolder"));
  SaveScreenshot("settings-index-folder");
  ClickMiddle(VisibleChild(item, L"Button", L"OK"));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(item) || !::IsWindow(item); }, 5000));
  SaveScreenshot("settings-indexing");

  ASSERT_TRUE(FocusWindow(tabs.inner));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(SettingsWritten(
      [&] {
        return ReadAll(p_->Folder() / L"quorelix.ini").find("scandirs=\"C:\\zqxfolder\",\"lnk\",\"0\"|") !=
               std::string::npos;
      },
      p_->ProcessId()))
      << ReadAll(p_->Folder() / L"quorelix.ini");
}

// Choosing to index when idle in the dialog takes effect at once: a file in an
// index folder that no index holds yet is offered after the next idle check.
TEST_F(SettingsE2e, IdleIndexingChosenInTheDialogIndexesWithoutARestart) {
  Make(SettingsText()
           .Keyword("zqxkeyword", "notepad")
           .Shown()
           .Set("autoindex", 0)
           .Set("indexidle", 0)
           .Set("scanwindowsitems", 0)
           .Set("scandirs", "\"FOLDER\\indexed\",\"txt\",\"0\"|"));
  std::string ini = ReadAll(p_->Folder() / L"quorelix.ini");
  ini.replace(ini.find("FOLDER"), 6, Utf8(p_->Folder().wstring()));
  std::ofstream(p_->Folder() / L"quorelix.ini", std::ios::binary) << ini;
  std::filesystem::create_directories(p_->Folder() / L"indexed");
  std::ofstream(p_->Folder() / L"indexed" / L"zqxidle.txt") << "x";
  StartTyping();
  auto offered = [&] {
    for (const auto& row : ListRows(p_->ProcessId()))
      if (row.find(L"zqxidle") != std::wstring::npos) return true;
    return false;
  };
  auto typeName = [&] {
    if (!FocusWindow(edit_)) return false;
    ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    return TypeText(edit_, L"zqxid") && WaitIdle(main_);
  };
  ASSERT_TRUE(typeName());
  EXPECT_FALSE(offered()) << "indexed before idle indexing was chosen";
  ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));

  HWND dialog = OpenIndexingPage();
  ASSERT_NE(dialog, nullptr);
  const Tabs tabs = TabsOf(dialog);
  HWND mode = VisibleChild(dialog, L"ComboBox", L"Never");
  ASSERT_NE(mode, nullptr);
  ASSERT_TRUE(FocusWindow(mode));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(PressKey(VK_DOWN));
  EXPECT_EQ(WindowText(mode), L"Only on 0 minutes of idle");
  SaveScreenshot("settings-idle-indexing-chosen");
  ASSERT_TRUE(FocusWindow(tabs.inner));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(SettingsWritten(
      [&] { return ReadAll(p_->Folder() / L"quorelix.ini").find("autoindex=4\r\n") != std::string::npos; },
      p_->ProcessId()));

  // The idle check runs every ten seconds; typing keeps the last input recent.
  EXPECT_TRUE(WaitUntil([&] { return typeName() && offered(); }, 60000));
  SaveScreenshot("settings-idle-indexing-offered");
}

// Goes to the visual page with the arrow keys: the page that shows the save button.
HWND OpenVisualPage(HWND dialog) {
  const Tabs tabs = TabsOf(dialog);
  if (!tabs.inner || !FocusWindow(tabs.inner)) return nullptr;
  HWND save = nullptr;
  for (int i = 0; i < 9 && !(save = VisibleChild(dialog, L"Button", L"Save visual settings as skin")); ++i)
    if (!PressKey(VK_RIGHT)) return nullptr;
  return save;
}

// The look saved as a skin from one launcher's visual page, loaded on another
// launcher's visual page, gives that launcher the same colours, font and
// transparency, kept in its settings file when the dialog closes.
TEST_F(SettingsE2e, ASkinSavedFromTheVisualPageLoadsElsewhereWithTheSameValues) {
  Start(SettingsText()
            .Shown()
            .Set("textcolor", 1193046)
            .Set("windowcolor", 3355443)
            .Set("transactive", 200)
            .Set("fontname", "Courier New")
            .Set("fontsize", 13));
  HWND dialog = OpenDialog(L"-s");
  ASSERT_NE(dialog, nullptr);
  HWND save = OpenVisualPage(dialog);
  ASSERT_NE(save, nullptr);
  ClickMiddle(save);
  HWND groups = p_->WaitForWindow(L"TVisualSaveForm", L"Quorelix", 5000);
  ASSERT_NE(groups, nullptr);
  ASSERT_TRUE(WaitIdle(groups));
  SaveScreenshot("settings-skin-save-groups");
  ClickMiddle(VisibleChild(groups, L"Button", L"OK"));
  const std::filesystem::path skin = p_->Folder() / L"mine.skn";
  ASSERT_TRUE(AnswerFileDialog(*p_, skin.wstring()));
  // The file exists from its first byte: wait for the whole of it.
  std::string saved;
  WaitUntil([&] {
    saved = ReadAll(skin);
    return saved.find("textcolor=#563412\r\n") != std::string::npos &&
           saved.find("fontname=Courier New\r\n") != std::string::npos;
  }, 10000);
  EXPECT_NE(saved.find("[skinvalues]\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("textcolor=#563412\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("fontname=Courier New\r\n"), std::string::npos) << saved;
  ASSERT_TRUE(FocusWindow(TabsOf(dialog).inner));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));

  // Another launcher (one runs at a time) with the default look loads the
  // file with "Browse".
  ::PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p_->WaitForExit(15000));
  LauncherProcess other(SettingsText().Keyword("zqxkeyword", "notepad").Shown());
  const TypingTarget t = StartForTyping(other);
  ASSERT_NE(t.edit, nullptr);
  ASSERT_TRUE(TypeText(t.edit, L"-s"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  HWND dialog2 = WaitForSettingsDialog(other);
  ASSERT_NE(dialog2, nullptr);
  ASSERT_NE(OpenVisualPage(dialog2), nullptr);
  ClickMiddle(VisibleChild(dialog2, L"Button", L"Browse"));
  ASSERT_TRUE(AnswerFileDialog(other, skin.wstring()));
  ASSERT_TRUE(WaitIdle(dialog2));
  SaveScreenshot("settings-skin-loaded");
  // The launcher shows the new look behind the dialog, which stays in front.
  for (HWND above = ::GetWindow(dialog2, GW_HWNDPREV); above; above = ::GetWindow(above, GW_HWNDPREV))
    EXPECT_FALSE(above == CommandWindow(other.ProcessId()) && ::IsWindowVisible(above))
        << "the list covers the settings dialog";
  ASSERT_TRUE(FocusWindow(TabsOf(dialog2).inner));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(SettingsWritten(
      [&] {
        const std::string ini = ReadAll(other.Folder() / L"quorelix.ini");
        return ini.find("\r\ntextcolor=1193046\r\n") != std::string::npos &&
               ini.find("\r\nwindowcolor=3355443\r\n") != std::string::npos &&
               ini.find("\r\ntransactive=200\r\n") != std::string::npos &&
               ini.find("\r\nfontname=Courier New\r\n") != std::string::npos &&
               ini.find("\r\nfontsize=13\r\n") != std::string::npos;
      },
      other.ProcessId()))
      << ReadAll(other.Folder() / L"quorelix.ini");
  other.Stop();
}

// The "Wizard" button, here on the "List" page, runs the configuration wizard
// over the dialog: its choices reach the dialog and, when it closes, the
// settings file.
TEST_F(SettingsE2e, TheWizardButtonRunsTheWizardAndItsChoicesAreKept) {
  Start(SettingsText().Shown().Set("searchtype", 0).Set("autoshort", 2));
  HWND dialog = OpenDialog(L"-s");
  ASSERT_NE(dialog, nullptr);
  const Tabs tabs = TabsOf(dialog);
  ASSERT_TRUE(FocusWindow(tabs.inner));
  ASSERT_TRUE(PressKey(VK_RIGHT));
  ASSERT_TRUE(PressKey(VK_RIGHT));  // "List"
  EXPECT_EQ(::SendMessageW(tabs.inner, TCM_GETCURSEL, 0, 0), 2);
  HWND button = VisibleChild(dialog, L"Button", L"Wizard");
  ASSERT_NE(button, nullptr);
  SaveScreenshot("settings-list-page-header");
  ClickMiddle(button);

  HWND wizard = p_->WaitForWindow(L"TWizardForm", L"Quorelix - Configuration wizard", 10000);
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(WaitIdle(wizard));
  // From the dialog the wizard can be cancelled; the scaled program has no skin page.
  EXPECT_NE(VisibleChild(wizard, L"Button", L"Cancel"), nullptr);
  EXPECT_EQ(VisibleChild(wizard, L"Button", L"Mini"), nullptr);
  HWND contains = VisibleChild(wizard, L"Button", L"Text contains..");
  ASSERT_NE(contains, nullptr);
  ClickMiddle(contains);
  EXPECT_TRUE(WaitUntil([&] { return ::SendMessageW(contains, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000));
  SaveScreenshot("settings-wizard");
  ClickMiddle(VisibleChild(wizard, L"Button", L"OK"));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(wizard) || !::IsWindowVisible(wizard); }, 5000));

  ASSERT_TRUE(FocusWindow(tabs.inner));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(SettingsWritten(
      [&] {
        const std::string ini = ReadAll(p_->Folder() / L"quorelix.ini");
        return ini.find("\r\nsearchtype=1\r\n") != std::string::npos &&
               ini.find("\r\nautoshort=0\r\n") != std::string::npos;
      },
      p_->ProcessId()))
      << ReadAll(p_->Folder() / L"quorelix.ini");
}

// "-k" opens the keyword page on the list of the keywords in the settings
// file; "tag:" and "perm:" filters typed into the filter edit narrow it; a
// keyword deleted with Del is gone from the file once Esc closed the dialog.
TEST_F(SettingsE2e, TheKeywordListFiltersAndDeletesKeywords) {
  Start(SettingsText()
            .Section("W1")
            .Set("keywords", "zqxmail")
            .Set("command", "notepad")
            .Set("tags", "work")
            .Set("plevel", 2)
            .Section("W2")
            .Set("keywords", "zqxnews")
            .Set("command", "notepad")
            .Set("comment", "daily news")
            .Set("tags", "home")
            .Section("W3")
            .Set("keywords", "zqxwiki")
            .Set("command", "notepad")
            .Set("tags", "workshop")
            .Set("plevel", 4)
            .Shown());
  HWND dialog = OpenDialog(L"-k");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  EXPECT_EQ(::SendMessageW(TabsOf(dialog).outer, TCM_GETCURSEL, 0, 0), 0);
  HWND list = VisibleChild(dialog, L"SysListView32");
  ASSERT_NE(list, nullptr);
  using Rows = std::vector<std::wstring>;
  EXPECT_EQ(ListViewColumn(list, 0), (Rows{L"zqxkeyword", L"zqxmail", L"zqxnews", L"zqxwiki"}));
  EXPECT_EQ(ListViewColumn(list, 1), (Rows{L"", L"", L"daily news", L""}));
  EXPECT_EQ(ListViewColumn(list, 6), (Rows{L"", L"work", L"home", L"workshop"}));
  EXPECT_EQ(ListViewColumn(list, 7), (Rows{L"", L"perm2", L"", L"perm4"}));
  EXPECT_NE(VisibleChild(dialog, L"Static", L"4 items. Hint: Right-click/ctrl+space for filters."), nullptr);
  SaveScreenshot("settings-keyword-list");

  // Ctrl+Space offers the filter words at the caret; "tag:" is the sixth,
  // and the caret waits after it.
  HWND filter = VisibleChild(dialog, L"Edit");
  ASSERT_NE(filter, nullptr);
  ASSERT_TRUE(FocusWindow(filter));
  ASSERT_TRUE(PressKey(VK_SPACE, kCtrl));
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (menu = ::FindWindowW(L"#32768", nullptr)) && ::IsWindowVisible(menu); }, 5000));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(filter) == L"tag:"; }, 3000)) << Utf8(WindowText(filter));
  EXPECT_TRUE(WaitUntil([&] { return ListViewColumn(list, 0) == Rows{L"zqxmail", L"zqxnews", L"zqxwiki"}; }, 3000));
  ASSERT_TRUE(TypeText(filter, L"work"));
  EXPECT_EQ(WindowText(filter), L"tag:work");
  EXPECT_TRUE(WaitUntil([&] { return ListViewColumn(list, 0) == Rows{L"zqxmail", L"zqxwiki"}; }, 3000));
  EXPECT_NE(VisibleChild(dialog, L"Static", L"2 items. Hint: Right-click/ctrl+space for filters."), nullptr);
  SaveScreenshot("settings-keyword-filter");
  ::SendMessageW(filter, EM_SETSEL, 0, -1);
  ASSERT_TRUE(TypeText(filter, L"perm:4"));
  EXPECT_TRUE(WaitUntil([&] { return ListViewColumn(list, 0) == Rows{L"zqxwiki"}; }, 3000))
      << Utf8(ListViewColumn(list, 0).empty() ? L"" : ListViewColumn(list, 0)[0]);

  // Del in the list deletes the selected keyword; the filter stays.
  ASSERT_TRUE(FocusWindow(list));
  ASSERT_TRUE(PressKey(VK_HOME));
  ASSERT_TRUE(PressKey(VK_DELETE));
  EXPECT_TRUE(WaitUntil([&] { return ListViewColumn(list, 0).empty(); }, 3000));
  EXPECT_EQ(WindowText(filter), L"perm:4");

  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
  EXPECT_TRUE(SettingsWritten(
      [&] {
        const std::string ini = ReadAll(p_->Folder() / L"quorelix.ini");
        return ini.find("zqxwiki") == std::string::npos && ini.find("keywords=zqxmail\r\n") != std::string::npos &&
               ini.find("keywords=zqxnews\r\n") != std::string::npos;
      },
      p_->ProcessId()))
      << ReadAll(p_->Folder() / L"quorelix.ini");
}

// A palette chosen in "Darker UI theme:" paints the open dialog at once.
TEST_F(SettingsE2e, APaletteChosenInTheDialogPaintsItAtOnce) {
  Start(SettingsText().Shown());
  HWND dialog = OpenDialog(L"-s");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  // The combo lists "None" first, then the palettes; the fourth is "High Contrast".
  HWND combo = nullptr;
  ::EnumChildWindows(
      dialog,
      [](HWND w, LPARAM lp) -> BOOL {
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        if (_wcsicmp(cls, L"ComboBox") != 0 || !::IsWindowVisible(w)) return TRUE;
        if (::SendMessageW(w, CB_GETCOUNT, 0, 0) != 18) return TRUE;
        *reinterpret_cast<HWND*>(lp) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&combo));
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(FocusWindow(combo));
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(WaitIdle(dialog));
  // The page around the controls takes the palette's MainBG (194, 199, 204).
  RECT page{};
  ::GetWindowRect(combo, &page);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const ScreenImage screen = CaptureScreen();
        const int x = page.left - 4, y = page.bottom + 2;
        return screen.Has(x, y) && NearColour(screen.At(x, y), RGB(194, 199, 204), 2);
      },
      5000));
  SaveScreenshot("settings-palette");
  ASSERT_TRUE(FocusWindow(dialog));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(SettingsWritten(
      [&] { return ReadAll(p_->Folder() / L"quorelix.ini").find("darkmode=4\r\n") != std::string::npos; },
      p_->ProcessId()))
      << ReadAll(p_->Folder() / L"quorelix.ini");
}

// Ctrl+I in the launcher opens the Start-menu import on its own page: a
// program of the user's Start menu is offered, with the page's own texts and
// without "Hide Existing".
TEST_F(SettingsE2e, TheStartMenuImportOffersTheStartMenusPrograms) {
  wchar_t startMenu[MAX_PATH] = {};
  ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_STARTMENU, nullptr, 0, startMenu), S_OK);
  const std::filesystem::path folder = std::filesystem::path(startMenu) / L"Programs" / L"Zqx Tools";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::ofstream(folder / L"zqxtool.exe", std::ios::binary) << "MZ";
  struct Cleanup {
    std::filesystem::path p;
    ~Cleanup() {
      std::error_code e;
      std::filesystem::remove_all(p, e);
    }
  } cleanup{folder};

  Start(SettingsText().Shown());
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(PressKey('I', kCtrl));
  HWND dialog = WaitForSettingsDialog(*p_);
  ASSERT_NE(dialog, nullptr);
  HWND list = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    list = VisibleChild(dialog, L"ListBox");
    return list && ::IsWindowEnabled(::GetParent(list)) && ::SendMessageW(list, LB_GETCOUNT, 0, 0) > 0;
  }));
  bool offered = false;
  const int rows = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < rows; ++i) {
    wchar_t text[256] = {};
    if (::SendMessageW(list, LB_GETTEXTLEN, i, 0) < 255) ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    offered = offered || std::wstring(text) == L"zqxtool";
  }
  EXPECT_TRUE(offered);
  EXPECT_NE(VisibleChild(dialog, L"Static", L"Select the items to make into keywords."), nullptr);
  EXPECT_NE(VisibleChild(dialog, L"Static", L"* = are already found as a keyword"), nullptr);
  EXPECT_EQ(VisibleChild(dialog, L"Button", L"Hide Existing"), nullptr);
  EXPECT_EQ(VisibleChild(dialog, L"Static", L"Note: Only import keywords from trusted sources."), nullptr);
  SaveScreenshot("importer-start-menu");
  // Opened for the import alone: Cancel closes the whole dialog.
  ClickMiddle(VisibleChild(dialog, L"Button", L"Cancel"));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog) || !::IsWindow(dialog); }, 10000));
}

}  // namespace
