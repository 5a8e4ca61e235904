// A hidden parent window for the control tests, and user input sent the way
// the system delivers it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "ui/Application.h"
#include "ui/Form.h"

namespace qx::test {

class THostForm : public TForm {
 public:
  bool Create() {
    return CreateHandle(L"TQxControlHost", u"Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                        nullptr, 0, 0, 600, 400);
  }
};

class ControlTest : public testing::Test {
 protected:
  // Runs once for each test suite, before the first host window is made.
  static void SetUpTestSuite() { ASSERT_TRUE(Application().Initialize(::GetModuleHandleW(nullptr))); }
  void SetUp() override { ASSERT_TRUE(host.Create()); }
  HWND Parent() const { return host.Handle(); }
  THostForm host;
};

// Takes client coordinates. The messages are sent, not posted, so handlers called for them have
// finished when this returns.
inline void Click(HWND w, int x, int y) {
  ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

inline void Key(HWND w, WPARAM vk) {
  ::SendMessageW(w, WM_KEYDOWN, vk, 1);
  ::SendMessageW(w, WM_KEYUP, vk, 0xC0000001);
}

// Sent apart from Key, because WM_CHAR normally comes from TranslateMessage in a message loop, and
// sent key messages do not pass through one.
inline void Type(HWND w, wchar_t ch) { ::SendMessageW(w, WM_CHAR, ch, 1); }

}  // namespace qx::test
