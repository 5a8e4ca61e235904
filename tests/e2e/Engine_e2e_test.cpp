// The real program under Wine where a line waits on something outside it
// (a captured program), where the index follows the user's activity, and
// where keywords come from an import source at start.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

class EngineE2e : public LauncherTest {
 protected:
  // Writes the settings (with "FOLDER" standing for the launcher's folder)
  // and starts the launcher ready for typing.
  void StartWith(const std::string& ini) {
    Make(ini);
    std::string text = ReadAll(p_->Folder() / L"quorelix.ini");
    const std::string folder = Utf8(p_->Folder().wstring());
    for (size_t at = text.find("FOLDER"); at != std::string::npos; at = text.find("FOLDER", at + folder.size()))
      text.replace(at, 6, folder);
    std::ofstream(p_->Folder() / L"quorelix.ini", std::ios::binary) << text;
    prepare_();
    StartTyping();
  }
  std::wstring Line() { return WindowText(edit_); }
  bool Answers(DWORD timeoutMs = 2000) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
  }
  bool ListShows(const std::wstring& part) {
    for (const auto& row : ListRows(p_->ProcessId()))
      if (Lower(row).find(part) != std::wstring::npos) return true;
    return false;
  }

  std::function<void()> prepare_ = [] {};
};

// A capture keyword whose program does not end: the launcher keeps answering
// while it waits, without a limit; when the user ends the program, what it
// wrote arrives in the line.
TEST_F(EngineE2e, CaptureWaitsForItsProgramWhileTheLauncherAnswers) {
  StartWith(SettingsText().Keyword("hang", RecorderCommand() + "$GRABTOINPUT$", "--hang").Shown());
  ASSERT_TRUE(TypeText(edit_, L"hang"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  // A moment well inside the capture's wait, not an event: the check is that
  // nothing stops the window from answering meanwhile.
  ::Sleep(3000);
  EXPECT_TRUE(Answers());
  SaveScreenshot("engine-capture-waiting");
  ::Sleep(22000);  // past the limit older builds stopped it at
  EXPECT_TRUE(Answers());
  EXPECT_EQ(Line().find(L"hanging"), std::wstring::npos) << "the capture ended by itself: " << Utf8(Line());
  // The user ends the program; its output is the answer.
  const int ended = qxtest::EndProgramsNamed(L"recorder.exe");
  ASSERT_GT(ended, 0) << "the captured program was not running";
  EXPECT_TRUE(WaitUntil([&] { return Line().find(L"hanging") != std::wstring::npos; }, 10000)) << Utf8(Line());
  SaveScreenshot("engine-capture-ended");
  EXPECT_TRUE(Answers());
}

// With "autoindex" 2 the index is built when the launcher is activated, so a
// file put into an index folder before that is offered; a keyword running
// "$REFRESHINDEX$" then reports the count once its rebuild is done.
TEST_F(EngineE2e, ActivationRefreshesTheIndexAndTheRefreshCommandReportsTheCount) {
  prepare_ = [this] {
    fs::create_directories(p_->Folder() / L"indexed");
    std::ofstream(p_->Folder() / L"indexed" / L"zqxindexed.txt") << "x";
  };
  // The keyword also gives the empty line a list to show at start.
  StartWith(SettingsText()
                .Keyword("reindex", "$REFRESHINDEX$")
                .Shown()
                .Set("autoindex", 2)
                .Set("scanwindowsitems", 0)
                .Set("scandirs", "\"FOLDER\\indexed\",\"txt\",\"0\"|"));
  ASSERT_TRUE(TypeText(edit_, L"zqxind"));
  EXPECT_TRUE(WaitUntil([&] { return ListShows(L"zqxindexed"); }, 15000));
  SaveScreenshot("engine-index-on-activation");

  ASSERT_TRUE(PressKey(VK_ESCAPE));
  ASSERT_TRUE(TypeText(edit_, L"reindex"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return Line().rfind(L"Indexed items: ", 0) == 0; }, 15000)) << Utf8(Line());
  EXPECT_NE(Line(), L"Indexed items: None");
  SaveScreenshot("engine-index-refresh-count");
}

// The scan skips the folders of the exclude list, and an index folder that
// changes is indexed again when the launcher is activated once the refresh
// pause ("indexrefresh", a minute at least) has passed.
TEST_F(EngineE2e, IndexSkipsExcludedFoldersAndFollowsAChangedFolderOnActivation) {
  prepare_ = [this] {
    fs::create_directories(p_->Folder() / L"indexed" / L"skipme");
    std::ofstream(p_->Folder() / L"indexed" / L"zqxfirst.txt") << "x";
    std::ofstream(p_->Folder() / L"indexed" / L"skipme" / L"zqxhidden.txt") << "x";
  };
  StartWith(SettingsText()
                .Keyword("zqxkeyword", "notepad")
                .Shown()
                .Set("autoindex", 2)
                .Set("indexrefresh", 1)
                .Set("scanwindowsitems", 0)
                .Set("excludelist", "skipme")
                .Set("excludetype", 1)
                .Set("scandirs", "\"FOLDER\\indexed\",\"txt\",\"1\"|"));
  ASSERT_TRUE(TypeText(edit_, L"zqx"));
  EXPECT_TRUE(WaitUntil([&] { return ListShows(L"zqxfirst"); }, 15000));
  EXPECT_FALSE(ListShows(L"zqxhidden"));

  std::ofstream(p_->Folder() / L"indexed" / L"zqxlater.txt") << "x";
  // The refresh pause is a span of time the program counts, so the test lets it pass.
  ::Sleep(62000);
  // Another window takes the focus; coming back activates the launcher.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(FocusWindow(other, 15000));
  ::DestroyWindow(other);
  ASSERT_TRUE(FocusWindow(edit_, 15000));
  // The rebuild runs on a worker; what is typed after it ends finds the new file.
  EXPECT_TRUE(WaitUntil(
      [&] {
        ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        return TypeText(edit_, L"zqx") && WaitUntil([&] { return ListShows(L"zqxlater"); }, 500);
      },
      20000));
  EXPECT_FALSE(ListShows(L"zqxhidden"));
  SaveScreenshot("engine-index-exclude-and-change");
}

// "importurlfast" imports at start, before the window shows.
TEST_F(EngineE2e, FastImportAtStartAddsTheSourcesKeywords) {
  prepare_ = [this] {
    std::ofstream(p_->Folder() / L"source.ini", std::ios::binary)
        << "[W]\r\nkeywords=zqximported\r\ncommand=C:\\windows\\notepad.exe\r\n\r\n";
  };
  StartWith(SettingsText().Shown().Set("importurl", "FOLDER\\source.ini").Set("importurlfast", 1));
  ASSERT_TRUE(TypeText(edit_, L"zqximp"));
  EXPECT_TRUE(WaitUntil([&] { return Line() == L"zqximported"; }, 5000)) << Utf8(Line());
  SaveScreenshot("engine-fast-import");
}

}  // namespace
