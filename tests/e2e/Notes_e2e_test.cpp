// The notes window in the real program: opened by a keyword's internal
// command over the data folder's "notes.txt", reloaded when another program
// writes the file, lines added with "-n" and from the clipboard, brought
// forward with Ctrl+N, typed into, and everything in the file (and its size
// and place in the settings) after the launcher closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

struct ProcessWindows {
  DWORD pid;
  const wchar_t* cls;
  std::vector<HWND> found;
};

// Every top-level window of class cls that process pid owns.
std::vector<HWND> WindowsOfClass(DWORD pid, const wchar_t* cls) {
  ProcessWindows d{pid, cls, {}};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* d = reinterpret_cast<ProcessWindows*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        if (owner == d->pid && wcscmp(cls, d->cls) == 0) d->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&d));
  return d.found;
}

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

class NotesE2e : public testing::Test {
 protected:
  void TearDown() override {
    if (p_) p_->Stop();
  }
  std::unique_ptr<LauncherProcess> p_;
};

TEST_F(NotesE2e, NotesWindowShowsEditsAndSavesTheNotesFile) {
  // A keyword gives the empty line a list, which tells that start-up is over.
  p_ = std::make_unique<LauncherProcess>(SettingsText()
                                             .Keyword("zqxkeyword", "notepad")
                                             .Keyword("zqxnotes", "$NOTES$")
                                             .Keyword("zqxclipnotes", "$CLIPBOARDTONOTES$")
                                             .Shown()
                                             .Set("stayontop", 0)
                                             .Set("notesmonitor", 1));
  const std::filesystem::path notesFile = p_->Folder() / L"notes.txt";
  ASSERT_TRUE(WriteFile(notesFile, "first line\r\nsecond line\r\n"));
  const TypingTarget t = StartForTyping(*p_);
  ASSERT_NE(t.edit, nullptr);
  const DWORD pid = p_->ProcessId();
  EXPECT_TRUE(WindowsOfClass(pid, L"TNotesForm").empty());  // made on first use

  // A keyword running the internal command shows the window with the file's text.
  ASSERT_TRUE(TypeText(t.edit, L"zqxnotes"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  HWND notes = p_->WaitForWindow(L"TNotesForm", L"Notes (Quorelix)", 10000);
  ASSERT_NE(notes, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(notes) != FALSE; }, 5000));
  HWND memo = ::FindWindowExW(notes, nullptr, L"Edit", nullptr);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(WindowText(memo), L"first line\r\nsecond line");
  ASSERT_TRUE(WaitIdle(notes));
  SaveScreenshot("notes-window");

  // Another program writes the file: the window shows the new text.
  ASSERT_TRUE(WriteFile(notesFile, "changed outside\r\n"));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(memo) == L"changed outside"; }, 10000))
      << Utf8(WindowText(memo));

  // "-n" adds a line (first, by default) and saves at once.
  ASSERT_TRUE(TypeText(t.edit, L"-n remember milk"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(notesFile).find("remember milk") != std::string::npos; }, 5000));
  EXPECT_EQ(ReadAll(notesFile), "\xEF\xBB\xBF" "remember milk\r\nchanged outside\r\n");
  EXPECT_TRUE(WaitUntil([&] { return WindowText(t.edit) == L"Notes updated"; }, 5000)) << Utf8(WindowText(t.edit));
  EXPECT_EQ(WindowText(memo), L"remember milk\r\nchanged outside");

  // The clipboard's text goes to the notes the same way.
  ASSERT_TRUE(PutOnClipboard(L"from the clipboard"));
  ASSERT_TRUE(TypeText(t.edit, L"zqxclipnotes"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil(
      [&] { return WindowText(memo) == L"from the clipboard\r\nremember milk\r\nchanged outside"; }, 5000))
      << Utf8(WindowText(memo));

  // The menu's Ctrl+N brings the one window forward.
  ASSERT_TRUE(FocusWindow(t.edit));
  ASSERT_NE(::GetForegroundWindow(), notes);
  ASSERT_TRUE(PressKey('N', kCtrl));
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == notes; }, 5000));
  EXPECT_EQ(WindowsOfClass(pid, L"TNotesForm"), std::vector<HWND>{notes});

  // Typed text is in the file once the launcher has closed.
  ASSERT_TRUE(FocusWindow(memo));
  ASSERT_TRUE(PressKey(VK_END, kCtrl));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(TypeText(memo, L"typed in the window"));
  EXPECT_EQ(WindowText(memo), L"from the clipboard\r\nremember milk\r\nchanged outside\r\ntyped in the window");
  // Moved and sized just before the end, with no save of the notes since.
  ASSERT_TRUE(::SetWindowPos(notes, nullptr, 300, 150, 600, 450, SWP_NOZORDER | SWP_NOACTIVATE));
  ASSERT_TRUE(WaitIdle(notes));
  ::PostMessageW(t.main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p_->WaitForExit(15000));
  EXPECT_EQ(ReadAll(notesFile), "\xEF\xBB\xBF" "from the clipboard\r\nremember milk\r\nchanged outside\r\ntyped in the window\r\n");
  // The settings file remembers that size and place.
  const std::string ini = ReadAll(p_->Folder() / L"quorelix.ini");
  const size_t at = ini.find("\nnotessizepos=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(ini.substr(at + 14, ini.find_first_of("\r\n", at + 1) - at - 14), "600,450,150,300");
}

}  // namespace
