// The message box with the caller's button captions, answered by a click,
// by Enter and by Esc.
#include "ControlHost.h"
#include "ui/Control.h"
#include "ui/MessageDlgCaptions.h"
#include "ui/WinText.h"

using namespace qx;
using namespace qx::test;

namespace {

using MessageDlgTest = ControlTest;

// A caption's position is its answer: 0 for "Yes" up to 4 for "Cancel". The tests compare results
// with these positions, so changing the order changes what they expect.
const StringList kConflict{u"Yes", u"No", u"Yes to all", u"No to all", u"Cancel"};

// Runs act on the box once it shows; the box's buttons in creation order.
void WhenShown(std::function<void(HWND box, const std::vector<HWND>& buttons)> act) {
  // MessageDlgCaptions returns only after an answer, so act has to be queued before the call and
  // runs from the box's own message loop. act is copied into the posted call because WhenShown has
  // returned by then.
  Application().Post([act] {
    HWND box = ::FindWindowW(kMessageFormClass, L"Question");
    std::vector<HWND> buttons;
    for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      wchar_t cls[16] = {};
      ::GetClassNameW(c, cls, 16);
      if (lstrcmpiW(cls, L"Button") == 0) buttons.push_back(c);
    }
    act(box, buttons);
  });
}

}  // namespace

TEST_F(MessageDlgTest, ShowsEveryCaptionAndAnswersTheClickedButton) {
  for (int pick = 0; pick < 5; ++pick) {
    StringList shown;
    WhenShown([&, pick](HWND box, const std::vector<HWND>& buttons) {
      ASSERT_NE(box, nullptr);
      for (HWND b : buttons) shown.push_back(WindowText(b));
      // The bound check keeps a box with too few buttons from reading past the vector; the caption
      // comparison after the call reports the difference.
      if (pick < static_cast<int>(buttons.size())) ::SendMessageW(buttons[static_cast<size_t>(pick)], BM_CLICK, 0, 0);
    });
    EXPECT_EQ(MessageDlgCaptions(Parent(), u"Question", u"A keyword named \"x\" already exists. Replace it?",
                                 TMsgDlgType::Confirmation, kConflict, 0, 4),
              pick);
    EXPECT_EQ(shown, kConflict);
  }
  EXPECT_EQ(::FindWindowW(kMessageFormClass, nullptr), nullptr);  // gone after answering
}

TEST_F(MessageDlgTest, EscAndClosingAnswerCancelEnterTheDefault) {
  struct Case { UINT msg; WPARAM key; int expected; };
  for (const Case c : {Case{WM_KEYDOWN, VK_ESCAPE, 4}, Case{WM_CLOSE, 0, 4}, Case{WM_KEYDOWN, VK_RETURN, 2}}) {
    WhenShown([c](HWND box, const std::vector<HWND>& buttons) {
      // Keys arrive at the focused button through the loop, as typed keys do.
      if (c.msg == WM_CLOSE)
        ::PostMessageW(box, WM_CLOSE, 0, 0);
      else
        ::PostMessageW(::GetFocus() ? ::GetFocus() : buttons.front(), c.msg, c.key, 1);
    });
    // Default 2 and cancel 4 are different positions, so Enter and Esc cannot pass by giving the
    // same answer.
    EXPECT_EQ(MessageDlgCaptions(nullptr, u"Question", u"Replace?", TMsgDlgType::Warning, kConflict, 2, 4), c.expected)
        << c.msg << "/" << c.key;
  }
}

TEST_F(MessageDlgTest, OwnerIsDisabledWhileTheBoxShows) {
  ::ShowWindow(Parent(), SW_SHOWNOACTIVATE);
  bool ownerEnabled = true;
  HWND boxOwner = nullptr;
  WhenShown([&](HWND box, const std::vector<HWND>& buttons) {
    // The owner's state is sampled while the box is open, because the owner is enabled again once
    // the call returns.
    ownerEnabled = ::IsWindowEnabled(Parent());
    boxOwner = ::GetWindow(box, GW_OWNER);
    ::SendMessageW(buttons[1], BM_CLICK, 0, 0);
  });
  EXPECT_EQ(MessageDlgCaptions(Parent(), u"Question", u"Sure?", TMsgDlgType::Custom, {u"&Yes", u"&No"}, 0, 1), 1);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_EQ(boxOwner, Parent());
  EXPECT_TRUE(::IsWindowEnabled(Parent()));
  // No WhenShown is queued here: with no captions the call has to return -1 without waiting for an
  // answer.
  EXPECT_EQ(MessageDlgCaptions(Parent(), u"Question", u"none", TMsgDlgType::Custom, {}, 0, 0), -1);
}
