// The real program runs its internal commands: answer tokens fill the input
// line, switch tokens change the settings it writes at close, the
// clipboard history reaches its file, and the timer rings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "e2e/E2e.h"
#include "store/ClipHistory.h"
#include "support/Text.h"
#include "ui/WinText.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// The text of another process's control.
std::wstring TextOf(HWND window) {
  wchar_t buf[512] = {};
  DWORD_PTR got = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, &got);
  return std::wstring(buf, got);
}

std::string HexOf(const std::wstring& text) {
  return qx::ToUtf8(qx::StrToHexText(std::u16string(text.begin(), text.end())));
}

class FamiliesE2e : public testing::Test {
 protected:
  void Launch(const std::string& ini, const std::wstring& args = L"") {
    p_ = std::make_unique<LauncherProcess>(ini);
    main_ = StartAndWait(*p_, args);
    ASSERT_NE(main_, nullptr) << p_->StartError();
    edit_ = ::FindWindowExW(main_, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit_, nullptr);
  }
  void TearDown() override {
    if (p_) p_->Stop();
  }
  void TypeAndEnter(const std::wstring& line) {
    ASSERT_EQ(p_->RunSecond(L"-i " + line), 0);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(edit_) == line; }));
    ::PostMessageW(edit_, WM_KEYDOWN, VK_RETURN, 0);
  }
  void Close() {
    ::PostMessageW(main_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(p_->WaitForExit(15000));
  }
  std::string Ini() { return ReadAll(p_->Folder() / L"quorelix.ini"); }

  std::unique_ptr<LauncherProcess> p_;
  HWND main_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace

TEST_F(FamiliesE2e, AnswerTokensPutTheirAnswerIntoTheInputLine) {
  Launch(SettingsText().Keyword("rnd", "$RANDOM$").Keyword("coin", "$FLIPCOIN$").Shown());
  // A die with one side always shows 0.
  TypeAndEnter(L"rnd 1");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(edit_) == L"0"; })) << qx::ToUtf8(qx::FromW(TextOf(edit_)));

  TypeAndEnter(L"coin");
  EXPECT_TRUE(WaitUntil([&] {
    const std::wstring t = TextOf(edit_);
    return t == L" -= Heads =-" || t == L" -= Tails =-";
  }));
  // An answer is no launch: nothing enters the history.
  Close();
  const std::string ini = Ini();
  EXPECT_EQ(ini.find("H0=coin"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("H0=rnd"), std::string::npos) << ini;
}

TEST_F(FamiliesE2e, SwitchTokenChangesTheSavedSetting) {
  Launch(SettingsText().Keyword("ontop", "$SETSTAYONTOP$").Shown().Set("stayontop", 0));
  TypeAndEnter(L"ontop on");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(edit_) == L"Stay on top is enabled"; }))
      << qx::ToUtf8(qx::FromW(TextOf(edit_)));
  Close();
  const std::string ini = Ini();
  EXPECT_NE(ini.find("stayontop=1\r\n"), std::string::npos) << ini;
}

// A timer already due when the launcher starts rings once the alarm watch
// runs; one started from the line with no time left rings at once. Each
// shows its message in a box captioned "Timer".
TEST_F(FamiliesE2e, ADueTimerRingsAtStartAndOneStartedFromTheLineRingsWithItsMessage) {
  Launch(SettingsText().Keyword("zqxtimer", "$TIMER$").Shown().Set("timer", 1).Set("timermsg", "zqxdue"));
  const auto ring = [&](const std::wstring& message, const char* screenshot) {
    HWND box = p_->WaitForWindow(L"#32770", L"Timer", 15000);
    ASSERT_NE(box, nullptr) << Utf8(message);
    std::wstring said;
    EXPECT_TRUE(WaitUntil([&] {
      said.clear();
      for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) said += WindowText(c) + L"\n";
      return said.find(message) != std::wstring::npos;
    }, 5000)) << Utf8(said);
    SaveScreenshot(screenshot);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, 10000));
  };
  ring(L"zqxdue", "families-timer-due-at-start");
  TypeAndEnter(L"zqxtimer 0 zqxtea");
  ring(L"zqxtea", "families-timer-from-the-line");
}

TEST_F(FamiliesE2e, ClipboardTextReachesTheHistoryFileUnlessSafeMode) {
  const std::string ini = SettingsText().Shown().Set("clipboardsniffer", 1).Set("clipboardhours", 24);
  Launch(ini);
  // Line breaks are kept in the file as "{BR}".
  const std::string hex = HexOf(L"h26 clip{BR}second line");
  const fs::path cdat = p_->Folder() / L"c.dat";
  ASSERT_TRUE(PutOnClipboard(L"h26 clip\r\nsecond line"));
  // The saver writes soon after the change, before the program ends.
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(cdat).find(hex) != std::string::npos; })) << ReadAll(cdat);
  Close();
  EXPECT_NE(ReadAll(cdat).find(hex), std::string::npos) << ReadAll(cdat);

  // Safe mode captures nothing and writes no file.
  p_.reset();
  Launch(ini, L"-safemode");
  ASSERT_TRUE(PutOnClipboard(L"h26 safe text"));
  // Nothing may happen: a fixed time in which a capture would have been written.
  ASSERT_TRUE(WaitIdle(main_));
  ::Sleep(500);
  Close();
  EXPECT_FALSE(fs::exists(p_->Folder() / L"c.dat"));
}

// Safe mode refreshes no index: the refresh command says so instead of
// announcing a refresh that never starts.
TEST_F(FamiliesE2e, RefreshIndexInSafeModeSaysNoRefreshRuns) {
  Launch(SettingsText().Keyword("zqxreindex", "$REFRESHINDEX$").Shown(), L"-safemode");
  TypeAndEnter(L"zqxreindex");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(edit_) == L"The index is not refreshed in safe mode."; }, 15000))
      << qx::ToUtf8(qx::FromW(TextOf(edit_)));
  SaveScreenshot("families-refresh-index-safe-mode");
}

// The program's own clipboard writes (a generated password pasted into the
// window in front) stay out of the clipboard history; the user's copy that
// the paste put aside comes back and is kept.
TEST_F(FamiliesE2e, APastedPasswordLeavesNoClipboardHistoryEntry) {
  Launch(SettingsText()
             .Keyword("zqxpaste", "$SENDTEXT2$")
             .Shown()
             .Set("clipboardsniffer", 1)
             .Set("clipboardhours", 24));
  const fs::path cdat = p_->Folder() / L"c.dat";
  ASSERT_TRUE(PutOnClipboard(L"zqx user copy"));
  // The launcher watches the clipboard once its window has its title.
  ASSERT_TRUE(WaitUntil([&] { return ReadAll(cdat).find(HexOf(L"zqx user copy")) != std::string::npos; }))
      << ReadAll(cdat);

  TypeAndEnter(L"zqxpaste zqxsecret $PASSWORD$");
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == L"zqx user copy"; })) << qx::ToUtf8(qx::FromW(ClipboardText()));
  // Nothing may happen: a fixed time in which the history would have taken the password up.
  ::Sleep(1500);
  SaveScreenshot("families-password-paste");
  Close();
  const std::string saved = ReadAll(cdat);
  EXPECT_NE(saved.find(HexOf(L"zqx user copy")), std::string::npos);
  EXPECT_EQ(saved.find(HexOf(L"zqxsecret")), std::string::npos) << saved;
}
