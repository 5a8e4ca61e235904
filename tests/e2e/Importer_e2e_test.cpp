// The keyword exchange in the real program: keywords exported from one
// launcher with "-export" and imported into another with "-if", a conflict
// answered in the five-button question, and the result in "quorelix.ini".
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

int ListCount(HWND list) { return static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); }

TEST(ImporterE2e, ExportedKeywordsImportIntoAnotherLauncherAndAConflictIsAnswered) {
  // The exported file outlives the first launcher's folder.
  const std::filesystem::path kept = std::filesystem::temp_directory_path() / L"qxe2e-import.qkw";
  {
    LauncherProcess a(SettingsText()
                          .Keyword("alpha", "notepad.exe")
                          .Set("comment", "the editor")
                          .Keyword("beta,b", "calc.exe")
                          .Set("tags", "tools")
                          .Shown());
    const TypingTarget t = StartForTyping(a);
    ASSERT_NE(t.edit, nullptr);
    HWND dialog = OpenSettingsDialog(a, t.edit, L"-export");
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
    // The file is whole once the dialog has gone back to its keyword page:
    // it exists from the first byte written.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(list); }, 10000));
    ASSERT_TRUE(std::filesystem::exists(exported));
    const std::string text = ReadAll(exported);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF[main]\r\ndescription=two of mine\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[W]\r\nkeywords=alpha\r\ncommand=notepad.exe\r\ncomment=the editor\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[W]\r\nkeywords=beta,b\r\ncommand=calc.exe\r\ntags=tools\r\n"), std::string::npos) << text;
    std::error_code ec;
    std::filesystem::remove(kept, ec);  // the runtime's overwrite option fails on an existing file here
    std::filesystem::copy_file(exported, kept);
    ASSERT_TRUE(WaitIdle(dialog));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
    ::PostMessageW(t.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(a.WaitForExit(15000));
  }

  LauncherProcess b(SettingsText().Keyword("alpha", "old.exe").Shown());
  const TypingTarget t = StartForTyping(b);
  ASSERT_NE(t.edit, nullptr);
  ASSERT_TRUE(TypeText(t.edit, L"-if"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(AnswerFileDialog(b, kept.wstring()));
  HWND dialog = WaitForSettingsDialog(b);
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

namespace {

// Answers the conflict question that is up with the button of that caption.
bool Answer(LauncherProcess& p, const std::wstring& caption) {
  HWND question = p.WaitForWindow(L"TMessageForm", L"Confirm", 5000);
  HWND button = question && WaitIdle(question) ? VisibleChild(question, L"Button", caption) : nullptr;
  if (button) ClickMiddle(button);
  // Gone, not only hidden: the next question is then the only one to find.
  if (button && WaitUntil([&] { return !::IsWindow(question); }, 5000)) return true;
  SaveScreenshot("importer-answer-" + Utf8(caption));
  return false;
}

// "-if" with a file, every row checked, Import: the conflicts are asked one by
// one with answers, then Esc closes the dialog.
void ImportAnswering(LauncherProcess& p, const TypingTarget& t, const std::filesystem::path& file,
                     const std::vector<std::wstring>& answers) {
  ASSERT_TRUE(TypeOver(t.edit, L"-if"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(AnswerFileDialog(p, file.wstring()));
  HWND dialog = WaitForSettingsDialog(p);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  HWND selectAll = VisibleChild(dialog, L"Button", L"Select All");
  ASSERT_NE(selectAll, nullptr);
  ClickMiddle(selectAll);
  ASSERT_TRUE(WaitIdle(dialog));
  ClickMiddle(VisibleChild(dialog, L"Button", L"Import"));
  for (const std::wstring& answer : answers) ASSERT_TRUE(Answer(p, answer)) << Utf8(answer);
  ASSERT_TRUE(WaitIdle(dialog));
  EXPECT_EQ(p.WaitForWindow(L"TMessageForm", L"Confirm", 500), nullptr) << "a question more than expected";
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
}

// Five keywords that exist already: "Yes" replaces the first, "No" keeps the
// second, "Ignore" adds the third beside the old one, "No to all" keeps the
// rest; the same file again with "Yes to all" replaces every one.
TEST(ImporterE2e, EachAnswerToAConflictDoesWhatItSays) {
  SettingsText existing;
  std::string imported = "\xEF\xBB\xBF[main]\r\ndescription=five\r\n\r\n";
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    existing.Keyword("k" + n, "old" + n + ".exe");
    imported += "[W]\r\nkeywords=k" + n + "\r\ncommand=new" + n + ".exe\r\n\r\n";
  }
  LauncherProcess p(existing.Shown());
  const std::filesystem::path file = p.Folder() / L"five.qkw";
  std::ofstream(file, std::ios::binary) << imported;
  const TypingTarget t = StartForTyping(p);
  ASSERT_NE(t.edit, nullptr);
  const auto ini = [&] { return ReadAll(p.Folder() / L"quorelix.ini"); };
  const auto has = [&](const std::string& text, const std::string& s) { return text.find(s) != std::string::npos; };

  ImportAnswering(p, t, file, {L"Yes", L"No", L"Ignore", L"No to all"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitUntil([&] { return has(ini(), "command=new3.exe"); }, 15000)) << ini();
  std::string text = ini();
  EXPECT_TRUE(has(text, "keywords=k1\r\ncommand=new1.exe") && !has(text, "old1.exe")) << text;
  EXPECT_TRUE(has(text, "keywords=k2\r\ncommand=old2.exe") && !has(text, "new2.exe")) << text;
  EXPECT_TRUE(has(text, "keywords=k3\r\ncommand=old3.exe") && has(text, "keywords=k3\r\ncommand=new3.exe")) << text;
  for (int i = 4; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_TRUE(has(text, "keywords=k" + n + "\r\ncommand=old" + n + ".exe") && !has(text, "new" + n + ".exe"))
        << text;
  }
  SaveScreenshot("importer-answers");

  ImportAnswering(p, t, file, {L"Yes to all"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitUntil([&] { return has(ini(), "command=new5.exe"); }, 15000)) << ini();
  text = ini();
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_TRUE(has(text, "command=new" + n + ".exe")) << text;
    if (i != 3) {
      EXPECT_FALSE(has(text, "command=old" + n + ".exe")) << text;
    }
  }
}

}  // namespace
