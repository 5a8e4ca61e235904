// The launcher window as a user meets it: keys typed into the real input line,
// the ranked result list read back from the real list window, rows taken with
// the keyboard, and what the taken row runs seen through the recorder program,
// the clipboard and the foreground window.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// Keywords whose command runs the recorder with the keyword's own name, so
// the recorder's file tells which one ran.
const char* const kKeywordNames[] = {
    "thunderbird", "tabledit", "terminal",  "taskmanager", "calculator", "calendar", "control",
    "paint",       "photos",   "player",    "powershell",  "wordpad",    "weather",  "explorer",
    "excel",       "outlook",  "onenote",   "notes",       "network",    "filezilla", "firefox"};

// Moves the mouse to a screen point, with the left button pressed or
// released there when asked.
void MouseAt(int x, int y, DWORD button = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>(x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
  in.mi.dy = static_cast<LONG>(y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  ::SendInput(1, &in, sizeof in);
  ::Sleep(60);  // pacing, so that each step reaches the window as a move of its own
}

class LauncherE2e : public LauncherTest {
 protected:
  // extraSetup: more [Setup] lines, each ending in CR LF.
  void StartLauncher(const std::string& extraSetup = "") {
    recorder_ = RecorderExe();
    ASSERT_TRUE(fs::exists(recorder_));
    const std::string rec = RecorderCommand();
    SettingsText ini;
    for (const char* name : kKeywordNames) {
      ini.Keyword(name, "\"" + rec + "\" " + name);
      const std::string n = name;
      if (n == "excel" || n == "outlook" || n == "onenote" || n == "wordpad") ini.Set("group", "office");
    }
    ini.Keyword("cb", "$CLIPBOARD$").Keyword("win", "$APPS$");
    ini.Section("History").Set("H0", "weather today").Set("H1", "notes shopping");
    ini.Shown().Text(extraSetup);
    recording_.emplace(Make(ini));
    out_ = recording_->File();
    StartTyping();
  }
  void TearDown() override {
    LauncherTest::TearDown();
    recording_.reset();
  }

  std::wstring Line() { return WindowText(edit_); }
  std::vector<std::wstring> Rows() { return ListRows(p_->ProcessId()); }
  // Waits until the list shows exactly these rows.
  bool RowsBecome(const std::vector<std::wstring>& want) {
    return WaitUntil([&] { return Rows() == want; }, 5000);
  }
  std::string Recorded(const std::string& text) {
    std::string content;
    WaitUntil([&] {
      content = ReadAll(out_);
      return content.find(text) != std::string::npos;
    });
    return content;
  }

  std::optional<RecorderOutput> recording_;
  fs::path recorder_, out_;
};

TEST_F(LauncherE2e, FuzzyAbbreviationRanksTheKeywordsAndDownEnterRunsTheChosenOne) {
  StartLauncher();
  // The empty line lists the history and the keywords at once.
  ASSERT_TRUE(WaitUntil([&] { return CommandWindowVisible(p_->ProcessId()) && Rows().size() > 3; }));
  EXPECT_EQ(Rows()[0], L"===== History =====") << RowsText(Rows());

  // "t" completes the first keyword that starts with it; "tb" and "tbd" match
  // no name from its start, so the list shows the ranked suggestions.
  ASSERT_TRUE(TypeText(edit_, L"t"));
  EXPECT_EQ(Line(), L"thunderbird");
  ASSERT_TRUE(TypeText(edit_, L"bd"));
  EXPECT_EQ(Line(), L"tbd");
  EXPECT_TRUE(RowsBecome({L"===== Suggestions =====", L"thunderbird", L"tabledit"})) << RowsText(Rows());
  SaveScreenshot("launcher-fuzzy-list");

  // Down enters the list on its first row, the next Down moves on, Enter runs it.
  ASSERT_TRUE(PressKey(VK_DOWN));
  EXPECT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) == 1; }, 3000));
  ASSERT_TRUE(PressKey(VK_DOWN));
  EXPECT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) == 2; }, 3000));
  SaveScreenshot("launcher-fuzzy-row-selected");
  ASSERT_TRUE(PressKey(VK_RETURN));
  const std::string recorded = Recorded("tabledit");
  EXPECT_NE(recorded.find("tabledit"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("thunderbird"), std::string::npos) << recorded;
}

TEST_F(LauncherE2e, CompletionKeyStepsThroughKeywordsThenFolderEntries) {
  StartLauncher();
  const fs::path folder = p_->Folder() / L"docs";
  fs::create_directories(folder / L"subdir");
  std::ofstream(folder / L"summary.txt") << "x";

  // With the default "switchtab", Ctrl+Tab steps through the completions.
  ASSERT_TRUE(TypeText(edit_, L"fi"));
  EXPECT_EQ(Line(), L"filezilla");
  ASSERT_TRUE(PressKey(VK_TAB, kCtrl));
  EXPECT_TRUE(WaitUntil([&] { return Line() == L"firefox"; }, 3000)) << Utf8(Line());

  // A typed folder path completes from the folder's entries, folders first.
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  ASSERT_TRUE(WaitUntil([&] { return Line().empty(); }, 3000));
  const std::wstring path = folder.wstring() + L"\\su";
  ASSERT_TRUE(TypeText(edit_, path));
  EXPECT_EQ(Lower(Line()), Lower(folder.wstring() + L"\\subdir\\"));
  SaveScreenshot("launcher-folder-completion");
  ASSERT_TRUE(PressKey(VK_TAB, kCtrl));
  EXPECT_TRUE(WaitUntil([&] { return Lower(Line()) == Lower(folder.wstring() + L"\\summary.txt"); }, 3000))
      << Utf8(Line());
}

TEST_F(LauncherE2e, TabCompletesWhenSwitchTabIsOff) {
  StartLauncher("switchtab=0\r\n");
  ASSERT_TRUE(TypeText(edit_, L"fi"));
  EXPECT_EQ(Line(), L"filezilla");
  ASSERT_TRUE(PressKey(VK_TAB));
  EXPECT_TRUE(WaitUntil([&] { return Line() == L"firefox"; }, 3000)) << Utf8(Line());
}

TEST_F(LauncherE2e, AltDigitTakesTheNumberedRowAndRunsIt) {
  StartLauncher("launchusingalt=1\r\nshownumbersinlist=1\r\n");
  ASSERT_TRUE(TypeText(edit_, L"ex"));
  // Contains mode lists both keywords holding "ex"; rows 1 and 2 carry the numbers.
  EXPECT_TRUE(RowsBecome({L"===== Keywords =====", L"explorer", L"excel"})) << RowsText(Rows());
  SaveScreenshot("launcher-numbered-rows");
  ASSERT_TRUE(PressKey('2', kAlt));
  const std::string recorded = Recorded("excel");
  EXPECT_NE(recorded.find("excel"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("explorer"), std::string::npos) << recorded;
}

TEST_F(LauncherE2e, EscClearsTheLineThenHidesTheLauncher) {
  StartLauncher();
  ASSERT_TRUE(TypeText(edit_, L"pa"));
  ASSERT_FALSE(Line().empty());
  // Part of the line is selected (the completed rest), not all of it.
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return Line().empty(); }, 3000)) << Utf8(Line());
  EXPECT_TRUE(::IsWindowVisible(main_));
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(main_); }, 3000));
  EXPECT_FALSE(CommandWindowVisible(p_->ProcessId()));
}

TEST_F(LauncherE2e, EnterOnATagListsItsKeywords) {
  StartLauncher();
  ASSERT_TRUE(TypeText(edit_, L"office"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] {
    const auto rows = Rows();
    return rows.size() == 5 && rows[0] == L"===== Keywords =====";
  })) << RowsText(Rows());
  const auto rows = Rows();
  EXPECT_EQ(std::vector<std::wstring>(rows.begin() + 1, rows.end()),
            (std::vector<std::wstring>{L"wordpad", L"excel", L"outlook", L"onenote"}));
  SaveScreenshot("launcher-tag-keywords");
  // Listing is not running: nothing started.
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(LauncherE2e, EnterOnAClipboardRowPutsThatEntryBackOnTheClipboard) {
  ASSERT_TRUE(EmptyTheClipboard());
  StartLauncher();
  // The second entry goes on the clipboard once the launcher lists the first.
  ASSERT_TRUE(PutOnClipboard(L"alpha one"));
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(TypeText(edit_, L"cb"));
  ASSERT_TRUE(RowsBecome({L"===== Clipboard =====", L"alpha one"})) << RowsText(Rows());
  ASSERT_TRUE(PressKey(VK_BACK));
  ASSERT_TRUE(PressKey(VK_BACK));
  ASSERT_TRUE(PutOnClipboard(L"beta two"));
  ASSERT_TRUE(TypeText(edit_, L"cb"));
  // Newest first.
  ASSERT_TRUE(RowsBecome({L"===== Clipboard =====", L"beta two", L"alpha one"})) << RowsText(Rows());
  SaveScreenshot("launcher-clipboard-rows");
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) == 2; }, 3000));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == L"alpha one"; })) << Utf8(ClipboardText());
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(LauncherE2e, DraggingTheRightEdgeWidensTheLauncherAndItsList) {
  StartLauncher();
  RECT before{};
  ::GetWindowRect(main_, &before);
  const int y = (before.top + before.bottom) / 2;
  MouseAt(before.right - 4, y);
  MouseAt(before.right - 4, y, MOUSEEVENTF_LEFTDOWN);
  for (int dx = 10; dx <= 80; dx += 10) MouseAt(before.right - 4 + dx, y);
  MouseAt(before.right + 76, y, MOUSEEVENTF_LEFTUP);
  RECT after{};
  EXPECT_TRUE(WaitUntil([&] {
    ::GetWindowRect(main_, &after);
    return after.right - after.left > before.right - before.left + 40;
  }, 3000)) << (after.right - after.left) << " was " << (before.right - before.left);
  // The list follows the launcher's new width (the drag's last moves may still be on their way, so
  // both widths are read again until they agree).
  RECT list{};
  EXPECT_TRUE(WaitUntil([&] {
    ::GetWindowRect(main_, &after);
    ::GetWindowRect(CommandWindow(p_->ProcessId()), &list);
    return list.right - list.left >= after.right - after.left - 4;
  }, 3000)) << (list.right - list.left) << " vs launcher " << (after.right - after.left);
  SaveScreenshot("launcher-widened");
  // The new width is the setting the program writes back.
  ASSERT_EQ(p_->RunSecond(L"-exit"), 0);
  ASSERT_TRUE(p_->WaitForExit(15000));
  const std::string ini = ReadAll(p_->Folder() / L"quorelix.ini");
  const size_t at = ini.find("\nwidth=");
  ASSERT_NE(at, std::string::npos) << ini;
  EXPECT_GT(std::stoi(ini.substr(at + 7)), 140 + 40) << ini.substr(at, 16);
}

// A window of the test's own that the launcher lists among the open windows.
LRESULT CALLBACK TargetProc(HWND h, UINT m, WPARAM w, LPARAM l) { return ::DefWindowProcW(h, m, w, l); }

TEST_F(LauncherE2e, EnterOnAnOpenWindowRowBringsThatWindowToTheFront) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TargetProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QxE2eTarget";
  ::RegisterClassW(&wc);
  HWND target = ::CreateWindowExW(0, L"QxE2eTarget", L"Zebra target window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  700, 500, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(target, nullptr);
  StartLauncher();
  ASSERT_TRUE(TypeText(edit_, L"win zebra"));
  // The text after the keyword ranks the open windows.
  EXPECT_TRUE(WaitUntil([&] {
    const auto rows = Rows();
    return rows.size() >= 2 && rows[0] == L"===== Applications =====" && rows[1] == L"Zebra target window";
  })) << RowsText(Rows());
  SaveScreenshot("launcher-window-rows");
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) == 1; }, 3000));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    return ::GetForegroundWindow() == target;
  }));
  // The line is reset once the window is in front.
  EXPECT_TRUE(WaitUntil([&] { return Line().empty(); }, 3000)) << Utf8(Line());
  ::DestroyWindow(target);
}

TEST_F(LauncherE2e, ComingBackToTheLauncherClearsTheListSelection) {
  StartLauncher();
  ASSERT_TRUE(WaitUntil([&] { return CommandWindowVisible(p_->ProcessId()) && Rows().size() > 3; }));
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) >= 0; }, 3000));
  // The user goes back to the launcher window: the row the list held is no longer chosen.
  ASSERT_TRUE(FocusWindow(edit_));
  ASSERT_TRUE(WaitIdle(main_));
  EXPECT_TRUE(WaitUntil([&] { return SelectedRow(p_->ProcessId()) == -1; }, 3000)) << SelectedRow(p_->ProcessId());
  EXPECT_TRUE(CommandWindowVisible(p_->ProcessId()));  // "autodropdown" keeps the list
  SaveScreenshot("launcher-activated-selection-cleared");
}

}  // namespace
