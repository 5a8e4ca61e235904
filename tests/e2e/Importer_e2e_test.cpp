// The keyword exchange in the real program: keywords exported from one
// launcher with "-export" and imported into another with "-if", a conflict
// answered in the five-button question, and the result in "quorelix.ini".
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

HWND OpenDialogWith(LauncherProcess& p, const TypingTarget& t, const std::wstring& command) {
  if (!TypeText(t.edit, command) || !PressKey(VK_RETURN)) return nullptr;
  return p.WaitForWindow(L"TSetupForm", L"Quorelix - Setup", 10000);
}

int ListCount(HWND list) { return static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); }

TEST(ImporterE2e, ExportedKeywordsImportIntoAnotherLauncherAndAConflictIsAnswered) {
  // The exported file outlives the first launcher's folder.
  const std::filesystem::path kept = std::filesystem::temp_directory_path() / L"qxe2e-import.qkw";
  {
    LauncherProcess a(
        "[W]\r\nkeywords=alpha\r\ncommand=notepad.exe\r\ncomment=the editor\r\n\r\n"
        "[W]\r\nkeywords=beta,b\r\ncommand=calc.exe\r\ntags=tools\r\n\r\n[Setup]\r\nhide=0\r\n");
    const TypingTarget t = StartForTyping(a);
    ASSERT_NE(t.edit, nullptr);
    HWND dialog = OpenDialogWith(a, t, L"-export");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitIdle(dialog));
    HWND list = VisibleChild(dialog, L"ListBox");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ListCount(list), 2);
    HWND description = VisibleChild(dialog, L"Edit");
    ASSERT_NE(description, nullptr);
    ASSERT_TRUE(TypeText(description, L"two of mine"));
    SaveScreenshot("importer-export");
    HWND exportButton = VisibleChild(dialog, L"Button", L"Export");
    ASSERT_NE(exportButton, nullptr);
    ClickMiddle(exportButton);
    const std::filesystem::path exported = a.Folder() / L"mine.qkw";
    ASSERT_TRUE(AnswerFileDialog(a, exported.wstring()));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(exported); }, 5000));
    const std::string text = ReadAll(exported);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF[main]\r\ndescription=two of mine\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[W]\r\nkeywords=alpha\r\ncommand=notepad.exe\r\ncomment=the editor\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[W]\r\nkeywords=beta,b\r\ncommand=calc.exe\r\ntags=tools\r\n"), std::string::npos) << text;
    std::error_code ec;
    std::filesystem::remove(kept, ec);  // the runtime's overwrite option fails on an existing file here
    std::filesystem::copy_file(exported, kept);
    // Done, the dialog is back on its keyword page.
    ASSERT_TRUE(WaitIdle(dialog));
    EXPECT_FALSE(::IsWindowVisible(list));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
    ::PostMessageW(t.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(a.WaitForExit(15000));
  }

  LauncherProcess b("[W]\r\nkeywords=alpha\r\ncommand=old.exe\r\n\r\n[Setup]\r\nhide=0\r\n");
  const TypingTarget t = StartForTyping(b);
  ASSERT_NE(t.edit, nullptr);
  ASSERT_TRUE(TypeText(t.edit, L"-if"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(AnswerFileDialog(b, kept.wstring()));
  HWND dialog = b.WaitForWindow(L"TSetupForm", L"Quorelix - Setup", 10000);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  HWND list = VisibleChild(dialog, L"ListBox");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(ListCount(list), 2);
  // The existing keyword's row is marked and left unchecked.
  EXPECT_EQ(::SendMessageW(list, LB_GETITEMDATA, 0, 0), 0);
  EXPECT_EQ(::SendMessageW(list, LB_GETITEMDATA, 1, 0), 1);
  EXPECT_NE(VisibleChild(dialog, L"Static", L"two of mine"), nullptr);
  SaveScreenshot("importer-import");

  HWND selectAll = VisibleChild(dialog, L"Button", L"Select All");
  ASSERT_NE(selectAll, nullptr);
  ClickMiddle(selectAll);
  ASSERT_TRUE(WaitIdle(dialog));
  ASSERT_EQ(ListCount(list), 2);
  EXPECT_EQ(::SendMessageW(list, LB_GETITEMDATA, 0, 0), 1);
  ClickMiddle(VisibleChild(dialog, L"Button", L"Import"));
  HWND question = b.WaitForWindow(L"TMessageForm", L"Confirm", 5000);
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(WaitIdle(question));
  SaveScreenshot("importer-conflict");
  HWND yes = VisibleChild(question, L"Button", L"Yes");
  ASSERT_NE(yes, nullptr);
  ClickMiddle(yes);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(question) || !::IsWindowVisible(question); }, 5000));
  ASSERT_TRUE(WaitIdle(dialog));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string ini = ReadAll(b.Folder() / L"quorelix.ini");
        return ini.find("[W]\r\nkeywords=alpha\r\ncommand=notepad.exe\r\n") != std::string::npos &&
               ini.find("[W]\r\nkeywords=beta,b\r\ncommand=calc.exe\r\n") != std::string::npos &&
               ini.find("old.exe") == std::string::npos;
      },
      5000))
      << ReadAll(b.Folder() / L"quorelix.ini");
  std::error_code ec;
  std::filesystem::remove(kept, ec);
}

}  // namespace
