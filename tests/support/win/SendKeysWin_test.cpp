// Scripts typed through the system's input queue into this test's own edit
// control arrive as the text and keys they describe.
#include "support/win/SendKeysWin.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/WinTest.h"

using namespace qx;

namespace {

void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Keys go out for real; the sleeps between them process the window's
// messages instead of blocking, so that the test does not wait for them.
class PumpingOutput : public TWinKeyOutput {
 public:
  void Sleep(uint32_t milliseconds) override {
    sleeps += milliseconds;
    PumpMessages();
  }
  uint64_t sleeps = 0;
};

class EditWindow {
 public:
  EditWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QxSendKeysTestHost";
    ::RegisterClassW(&wc);
    host_ = ::CreateWindowExW(0, wc.lpszClassName, L"send keys test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              100, 100, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
    edit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0,
                              380, 260, host_, nullptr, wc.hInstance, nullptr);
    ::SetForegroundWindow(host_);
    ::SetFocus(edit_);
    PumpMessages();
  }
  ~EditWindow() {
    if (host_) ::DestroyWindow(host_);
    PumpMessages();
  }

  void Clear() const {
    ::SetWindowTextW(edit_, L"");
    PumpMessages();
  }

  bool Focused() const { return ::GetFocus() == edit_ && ::GetForegroundWindow() == host_; }

  std::u16string Text() const {
    const int n = ::GetWindowTextLengthW(edit_);
    std::wstring w(n + 1, L'\0');
    w.resize(::GetWindowTextW(edit_, w.data(), n + 1));
    return std::u16string(w.begin(), w.end());
  }

  // Input is queued, not delivered at once: process messages until the text
  // reaches the expected value or a generous limit passes.
  std::u16string WaitForText(const std::u16string& expected) const {
    qxtest::WaitFor(
        [&] {
          PumpMessages();
          return Text() == expected;
        },
        2000);
    return Text();
  }

 private:
  HWND host_ = nullptr;
  HWND edit_ = nullptr;
};

// One window for all cases: taking a window down under Xvfb without a window
// manager costs Wine seconds.
class SendKeysWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = new EditWindow; }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    window_->Clear();
    ASSERT_TRUE(window_->Focused()) << "the test window could not take the keyboard focus";
  }
  static EditWindow* window_;
};
EditWindow* SendKeysWin::window_ = nullptr;

}  // namespace

TEST_F(SendKeysWin, ScriptArrivesAsTextAndKeys) {
  PumpingOutput output;
  TKeySender sender(output);
  // Text, cursor keys, backspace, Enter in both spellings, a code point above
  // U+FFFF, a literal brace and a pause.
  EXPECT_TRUE(sender.SendKeyString(u"ab{LEFT}X{END}c{BS}d{ENTER}z{U+1F600}{{}\u00e4{PAUSE 5}\r\n!", true));
  EXPECT_EQ(window_->WaitForText(u"aXbd\r\nz\U0001F600{\u00e4\r\n!"), u"aXbd\r\nz\U0001F600{\u00e4\r\n!");
  // 16 keys at the default delay of 10 ms, plus the pause.
  EXPECT_EQ(output.sleeps, 16u * 10 + 5);
}

TEST_F(SendKeysWin, ProgramSenderTypesIntoFocus) {
  EXPECT_TRUE(SendKeyString(u"{TIME 0}q{HOME}>", true));
  EXPECT_EQ(window_->WaitForText(u">q"), u">q");
}
