// The launcher's menus opened with the keyboard in the real program, and one
// action of each carried out: the effect is checked, since another process
// cannot read a menu's entries under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

class MenusE2e : public LauncherTest {
 protected:
  void StartLauncher(const std::string& keywords) {
    StartTyping(SettingsText().Text(keywords).Shown());
  }
  std::vector<std::wstring> Rows() { return ListRows(p_->ProcessId()); }
  // Waits for a pop-up menu of the launcher to show.
  bool MenuShown() {
    return WaitUntil([&] {
      HWND menu = FindProcessWindow(p_->ProcessId(), L"#32768", nullptr);
      return menu && ::IsWindowVisible(menu);
    }, 5000);
  }
  // Keys pressed while a menu is open go to the menu's own loop.
  void Press(WORD vk, int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(PressKey(vk));
  }

};

}  // namespace

TEST_F(MenusE2e, RemoveInAClipboardRowsMenuTakesTheEntryOutOfTheList) {
  ASSERT_TRUE(EmptyTheClipboard());
  StartLauncher("[W]\r\nkeywords=cb\r\ncommand=$CLIPBOARD$\r\n\r\n");
  ASSERT_TRUE(PutOnClipboard(L"alpha one"));
  ASSERT_TRUE(FocusWindow(edit_));
  // The second entry goes on the clipboard once the launcher lists the first.
  ASSERT_TRUE(TypeText(edit_, L"cb"));
  ASSERT_TRUE(WaitUntil([&] { return Rows() == std::vector<std::wstring>{L"===== Clipboard =====", L"alpha one"}; }));
  Press(VK_BACK, 2);
  ASSERT_TRUE(PutOnClipboard(L"beta two"));
  ASSERT_TRUE(TypeText(edit_, L"cb"));
  ASSERT_TRUE(WaitUntil([&] { return Rows() == std::vector<std::wstring>{L"===== Clipboard =====", L"beta two",
                                                                         L"alpha one"}; }, 5000));
  Press(VK_DOWN, 2);
  ASSERT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) == 2; }, 3000));

  // F9 opens the entry's menu; Up from nothing highlighted reaches its last entry, "Remove".
  Press(VK_F9);
  ASSERT_TRUE(MenuShown());
  SaveScreenshot("menus-clipboard-entry-menu");
  Press(VK_UP);
  Press(VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] {
    const auto rows = Rows();
    return std::find(rows.begin(), rows.end(), L"alpha one") == rows.end() &&
           std::find(rows.begin(), rows.end(), L"beta two") != rows.end();
  }, 5000));
}

TEST_F(MenusE2e, CopyFullPathFromTheLinesMenuPutsTheKeywordsFolderOnTheClipboard) {
  // A keyword whose command is an existing folder.
  const std::wstring folder = BuildFolder().wstring();
  StartLauncher("[W]\r\nkeywords=docsfolder\r\ncommand=" + Utf8(folder) + "\r\n\r\n");
  // Paste stays enabled, so the keyboard walks every entry in order.
  ASSERT_TRUE(PutOnClipboard(L"something"));
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(TypeText(edit_, L"docsfolder"));
  ASSERT_TRUE(WaitIdle(main_));

  // Apps opens the line's menu; "Copy Full Path of Item" is its eleventh entry.
  Press(VK_APPS);
  ASSERT_TRUE(MenuShown());
  SaveScreenshot("menus-main-menu");
  Press(VK_DOWN, 11);
  Press(VK_RETURN);
  const std::wstring want = Lower(folder);
  EXPECT_TRUE(WaitUntil([&] { return Lower(ClipboardText()).rfind(want, 0) == 0; }, 5000)) << Utf8(ClipboardText());
}

// The main menu's "Add Keyword..." by its shortcut: the editor opens on a new
// keyword whose command is the path in the line (the line may have completed it).
TEST_F(MenusE2e, CtrlAltKOpensTheEditorOnANewKeywordForTheTypedPath) {
  StartLauncher("[W]\r\nkeywords=zqxkeyword\r\ncommand=notepad\r\n\r\n");
  const std::wstring folder = BuildFolder().wstring();
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(TypeText(edit_, folder));
  ASSERT_TRUE(WaitIdle(main_));
  ASSERT_TRUE(PressKey('K', kCtrl | kAlt));
  HWND dialog = WaitForSettingsDialog(*p_);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  EXPECT_TRUE(WaitUntil([&] { return VisibleChild(dialog, L"Edit", L"new...") != nullptr; }, 5000));
  HWND command = VisibleChild(dialog, L"RICHEDIT50W");
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return Lower(WindowText(command)).rfind(Lower(folder), 0) == 0; }, 3000))
      << Utf8(WindowText(command));
  SaveScreenshot("menus-add-keyword-from-line");
  ::PostMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
}

// "-m" on the line opens the main menu under the input line; Esc closes it.
TEST_F(MenusE2e, DashMOpensTheMainMenuAtTheInputLine) {
  StartLauncher("[W]\r\nkeywords=zqxkeyword\r\ncommand=notepad\r\n\r\n");
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(TypeText(edit_, L"-m"));
  Press(VK_RETURN);
  ASSERT_TRUE(MenuShown());
  SaveScreenshot("menus-main-menu-dash-m");
  Press(VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] {
    HWND menu = FindProcessWindow(p_->ProcessId(), L"#32768", nullptr);
    return !menu || !::IsWindowVisible(menu);
  }, 5000));
}

// "Browse Files..." by its shortcut: the system's open dialog shows, and the
// file chosen in it becomes the line.
TEST_F(MenusE2e, CtrlBPutsTheFileChosenInTheOpenDialogIntoTheLine) {
  StartLauncher("[W]\r\nkeywords=zqxkeyword\r\ncommand=notepad\r\n\r\n");
  const std::wstring file = (BuildFolder() / "quorelix64.exe").wstring();
  ASSERT_TRUE(fs::exists(file));
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(PressKey('B', kCtrl));
  HWND dialog = p_->WaitForWindow(L"#32770", nullptr, 15000);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  HWND name = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (name = VisibleChild(dialog, L"Edit")) != nullptr; }, 5000));
  SaveScreenshot("menus-browse-files-dialog");
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return Lower(WindowText(edit_)) == Lower(file); }, 5000)) << Utf8(WindowText(edit_));
}
