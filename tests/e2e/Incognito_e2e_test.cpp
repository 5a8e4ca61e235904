// The real program deletes the private browser-data folder: left over at
// start, when incognito mode is switched off, and on a later line when the
// folder was still in use at first; never while the mode is on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

class IncognitoE2e : public LauncherTest {
 protected:
  void TearDown() override {
    if (held_ != INVALID_HANDLE_VALUE) ::CloseHandle(held_);
    LauncherTest::TearDown();
  }
  fs::path Private() { return p_->Folder() / L"incognito"; }
  // Browser data as the internal browser leaves it.
  void FillPrivateFolder() {
    fs::create_directories(Private() / L"EBWebView" / L"Default");
    std::ofstream(Private() / L"EBWebView" / L"Default" / L"Cookies") << "data";
    std::ofstream(Private() / L"top.txt") << "x";
  }
  void Start() { StartTyping(); }
  std::wstring Line() { return WindowText(edit_); }
  // The line a switch command leaves is selected, so that typing replaces it.
  void Run(const std::wstring& line) {
    ::SendMessageW(edit_, EM_SETSEL, 0, -1);
    ASSERT_TRUE(TypeText(edit_, line));
    ASSERT_TRUE(WaitUntil([&] { return Line() == line; }, 5000)) << Utf8(Line());
    ASSERT_TRUE(PressKey(VK_RETURN));
  }
  bool PrivateGone(DWORD timeoutMs = 10000) {
    return WaitUntil([&] { return !fs::exists(Private()); }, timeoutMs);
  }

  HANDLE held_ = INVALID_HANDLE_VALUE;
};

SettingsText Keywords() { return SettingsText().Keyword("zqincog", "$INCOGNITO$").Keyword("zqcoin", "$FLIPCOIN$"); }

}  // namespace

TEST_F(IncognitoE2e, FolderLeftOverIsDeletedAtStartUnlessTheModeIsOn) {
  Make(Keywords().Shown().Set("incognito", 1).Set("incognitoconfig", "1b"));
  FillPrivateFolder();
  Start();
  // Nothing may happen: a fixed time in which a clearing would have begun.
  ::Sleep(1500);
  EXPECT_TRUE(fs::exists(Private() / L"top.txt"));  // the mode is on: the browser may still use it
  p_->Stop();

  Make(Keywords().Shown().Set("incognito", 0));
  FillPrivateFolder();
  Start();
  EXPECT_TRUE(PrivateGone());
  SaveScreenshot("incognito-cleared-at-start");
}

TEST_F(IncognitoE2e, SwitchingOffDeletesTheFolderAndAFolderInUseGoesWithALaterLine) {
  Make(Keywords().Shown().Set("incognito", 0).Set("incognitoconfig", "1b"));
  Start();
  Run(L"zqincog on");
  // Data written while the mode is on stays through other lines.
  ASSERT_TRUE(WaitIdle(main_));
  FillPrivateFolder();
  Run(L"zqcoin");
  ASSERT_TRUE(WaitUntil([&] { return Line() == L" -= Heads =-" || Line() == L" -= Tails =-"; })) << Utf8(Line());
  // Nothing may happen: a fixed time in which a clearing would have begun.
  ::Sleep(1500);
  EXPECT_TRUE(fs::exists(Private() / L"top.txt"));

  Run(L"zqincog off");
  EXPECT_TRUE(PrivateGone());
  SaveScreenshot("incognito-cleared-when-off");

  // Held open without delete sharing, as a running browser holds its files:
  // the attempts give up, and the next executed line tries again.
  Run(L"zqincog on");
  ASSERT_TRUE(WaitIdle(main_));
  FillPrivateFolder();
  held_ = ::CreateFileW((Private() / L"EBWebView" / L"Default" / L"Cookies").c_str(), GENERIC_READ,
                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held_, INVALID_HANDLE_VALUE);
  Run(L"zqincog off");
  // The attempts are spaced in time (ten, half a second apart): the test lets them all pass.
  ::Sleep(7000);
  EXPECT_TRUE(fs::exists(Private() / L"EBWebView" / L"Default" / L"Cookies"));
  ::CloseHandle(held_);
  held_ = INVALID_HANDLE_VALUE;
  Run(L"zqcoin");
  EXPECT_TRUE(PrivateGone());

  ::PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p_->WaitForExit(15000));
  EXPECT_NE(ReadAll(p_->Folder() / L"quorelix.ini").find("incognito=0\r\n"), std::string::npos);
}
