// The keyword editor in the real program: a keyword added with a command and
// a hotkey in the editor reaches the settings file and runs on its hotkey; a
// duplicate name is flagged; a file handed over by a second start opens the
// editor on a new keyword.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// The settings file is written after the dialog closed; on a loaded machine
// that has taken more than 5 seconds.
constexpr DWORD kSettingsWrittenMs = 15000;

class KeywordEditorE2e : public testing::Test {
 protected:
  void Start() {
    recorder_ = RecorderExe();
    ASSERT_TRUE(fs::exists(recorder_));
    p_ = std::make_unique<LauncherProcess>(SettingsText().Keyword("zqxkeyword", "notepad").Shown());
    recording_.emplace(*p_);
    out_ = recording_->File();
    t_ = StartForTyping(*p_);
    ASSERT_NE(t_.edit, nullptr);
  }
  void TearDown() override {
    if (p_) p_->Stop();
    recording_.reset();
  }
  // Esc in the keyword list closes the dialog.
  static bool CloseDialog(HWND dialog) {
    HWND list = VisibleChild(dialog, L"SysListView32");
    if (!list || !FocusWindow(list)) return false;
    // The window the key went to is gone before it could answer.
    PressKey(VK_ESCAPE);
    return WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000);
  }
  std::string Ini() { return ReadAll(p_->Folder() / L"quorelix.ini"); }

  std::optional<RecorderOutput> recording_;
  fs::path recorder_, out_;
  std::unique_ptr<LauncherProcess> p_;
  TypingTarget t_;
};

// "+ New" on the keyword page, a name, a command and a hotkey typed into the
// editor, the name check on the way; Esc closes the dialog, the keyword is in
// the settings file, and its hotkey runs it.
TEST_F(KeywordEditorE2e, AKeywordAddedInTheEditorIsSavedAndItsHotkeyRunsIt) {
  Start();
  HWND dialog = OpenSettingsDialog(*p_, t_.edit, L"-k", Typing::Over);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  HWND add = VisibleChild(dialog, L"Button", L"+ New");
  ASSERT_NE(add, nullptr);
  ClickMiddle(add);

  HWND names = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (names = VisibleChild(dialog, L"Edit", L"new...")) != nullptr; }, 5000));
  ASSERT_TRUE(TypeOver(names, L"zqxrun"));
  HWND command = VisibleChild(dialog, L"RICHEDIT50W");
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(TypeText(command, recorder_.wstring()));
  HWND hotkey = VisibleChild(dialog, L"Edit", L"None");
  ASSERT_NE(hotkey, nullptr);
  ASSERT_TRUE(FocusWindow(hotkey));
  ASSERT_TRUE(PressKey(VK_F9, kCtrl | kShift));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(hotkey) == L"CTRL+SHIFT+F9"; }, 3000)) << Utf8(WindowText(hotkey));
  // "Auto apply" is on by default: the row shows the keyword as typed.
  HWND list = VisibleChild(dialog, L"SysListView32");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  SaveScreenshot("keyword-editor-new-keyword");

  // A name another enabled keyword has is flagged as soon as it is typed, and
  // so is a blank; the flag goes with a name of its own.
  ASSERT_TRUE(TypeOver(names, L"zqxkeyword"));
  EXPECT_TRUE(WaitUntil([&] { return VisibleChild(dialog, L"Static", L"(duplicate detected)") != nullptr; }, 3000));
  SaveScreenshot("keyword-editor-duplicate");
  ASSERT_TRUE(TypeOver(names, L"zqx run"));
  EXPECT_TRUE(WaitUntil([&] { return VisibleChild(dialog, L"Static", L"(spaces not supported)") != nullptr; }, 3000));
  ASSERT_TRUE(TypeOver(names, L"zqxrun"));
  EXPECT_TRUE(WaitUntil([&] {
    return !VisibleChild(dialog, L"Static", L"(spaces not supported)") &&
           !VisibleChild(dialog, L"Static", L"(duplicate detected)");
  }, 3000));

  ASSERT_TRUE(CloseDialog(dialog));
  const std::string section = "[W]\r\nkeywords=zqxrun\r\ncommand=" + Utf8(recorder_.wstring()) + "\r\n";
  ASSERT_TRUE(WaitUntil([&] { return Ini().find(section) != std::string::npos; }, kSettingsWrittenMs)) << Ini();
  const std::string ini = Ini();
  const std::string rest = ini.substr(ini.find(section));
  EXPECT_NE(rest.find("key=120\r\nkeymod=6\r\n"), std::string::npos) << rest;

  // The hotkey reaches the program wherever the keyboard focus is.
  std::error_code ec;
  fs::remove(out_, ec);
  ASSERT_TRUE(PressKey(VK_F9, kCtrl | kShift));
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(out_); }, 10000)) << "the keyword's hotkey did not run it";
}

// A file given to a second start goes to the running launcher, which opens the
// editor on a keyword named after it; a second one goes into the open dialog;
// closing the dialog keeps both keywords.
TEST_F(KeywordEditorE2e, AFileHandedOverBySecondStartOpensTheEditor) {
  Start();
  const fs::path file = p_->Folder() / L"Zqx Handed.txt";
  std::ofstream(file) << "x";
  ASSERT_EQ(p_->RunSecond(L"\"" + file.wstring() + L"\""), 0);
  HWND dialog = WaitForSettingsDialog(*p_);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  HWND names = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (names = VisibleChild(dialog, L"Edit", L"zqxhanded")) != nullptr; }, 5000));
  HWND command = VisibleChild(dialog, L"RICHEDIT50W");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(Lower(WindowText(command)), Lower(file.wstring()));
  EXPECT_NE(VisibleChild(dialog, L"Edit", L"Zqx Handed"), nullptr);  // the comment
  SaveScreenshot("keyword-editor-handed-over");

  // A second file while the dialog is open joins the open dialog.
  const fs::path second = p_->Folder() / L"Zqx Second.txt";
  std::ofstream(second) << "x";
  ASSERT_EQ(p_->RunSecond(L"\"" + second.wstring() + L"\""), 0);
  EXPECT_TRUE(WaitUntil([&] { return VisibleChild(dialog, L"Edit", L"zqxsecond") != nullptr; }, 5000));
  HWND list = VisibleChild(dialog, L"SysListView32");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(FindProcessWindow(p_->ProcessId(), L"TSetupForm", nullptr), dialog);

  ASSERT_TRUE(CloseDialog(dialog));
  EXPECT_TRUE(WaitUntil([&] { return Ini().find("keywords=zqxhanded\r\n") != std::string::npos; }, kSettingsWrittenMs))
      << Ini();
  EXPECT_NE(Ini().find("keywords=zqxsecond\r\n"), std::string::npos);
}

// A file given to the first start opens the editor on a keyword named after
// it once the launcher shows.
TEST_F(KeywordEditorE2e, AFileGivenAtStartOpensTheEditor) {
  p_ = std::make_unique<LauncherProcess>(SettingsText().Keyword("zqxkeyword", "notepad").Shown());
  const fs::path file = p_->Folder() / L"Zqx Started.txt";
  std::ofstream(file) << "x";
  ASSERT_TRUE(p_->Start(L"\"" + file.wstring() + L"\"")) << p_->StartError();
  HWND dialog = WaitForSettingsDialog(*p_, 20000);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  EXPECT_TRUE(WaitUntil([&] { return VisibleChild(dialog, L"Edit", L"zqxstarted") != nullptr; }, 5000));
  HWND command = VisibleChild(dialog, L"RICHEDIT50W");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(Lower(WindowText(command)), Lower(file.wstring()));
  SaveScreenshot("keyword-editor-file-at-start");
  ASSERT_TRUE(CloseDialog(dialog));
}

// "-a name command" on the line opens the editor on a new keyword with that
// name and command.
TEST_F(KeywordEditorE2e, DashAOpensTheEditorOnANewKeywordWithTheLinesNameAndCommand) {
  Start();
  HWND dialog = OpenSettingsDialog(*p_, t_.edit, L"-a zqxadded notepad", Typing::Over);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));
  EXPECT_TRUE(WaitUntil([&] { return VisibleChild(dialog, L"Edit", L"zqxadded") != nullptr; }, 5000));
  HWND command = VisibleChild(dialog, L"RICHEDIT50W");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(WindowText(command), L"notepad");
  SaveScreenshot("keyword-editor-dash-a");
  ASSERT_TRUE(CloseDialog(dialog));
}

}  // namespace

namespace {

// With "Open the keyword editor maximized." on, the keyword list opens
// maximized; the settings pages keep their normal size.
TEST(KeywordEditorMaxedE2e, TheKeywordPageOpensMaximizedWhenAskedFor) {
  // Each opening from a launcher of its own: the launcher that a closing
  // dialog leaves behind is not what this test is about.
  for (const auto& [command, maximized] : {std::pair{L"-s", false}, std::pair{L"-k", true}}) {
    SCOPED_TRACE(Utf8(command));
    LauncherProcess p(SettingsText().Keyword("zqxkeyword", "notepad").Shown().Set("openeditormax", 1));
    const TypingTarget t = StartForTyping(p);
    ASSERT_NE(t.edit, nullptr);
    HWND dialog = OpenSettingsDialog(p, t.edit, command, Typing::Over);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitIdle(dialog));
    EXPECT_EQ(::IsZoomed(dialog) != FALSE, maximized);
    if (maximized) SaveScreenshot("keyword-editor-maximized");
    // Esc on the page closes the dialog.
    HWND focus = maximized ? VisibleChild(dialog, L"SysListView32") : dialog;
    ASSERT_TRUE(focus && FocusWindow(focus));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
  }
}

}  // namespace
