/*
 * Drives a suggestion popup with real window messages and checks its size, events, selection and
 * pixels. The fixture makes a bare edit control as the anchor, builds the popup on it and routes
 * the three callbacks into one string log. A test shows the list, clears the log, sends a message
 * to the list or the popup window and compares what was logged. SendMessageW returns only after
 * the message is handled, so results can be read at once; the Ctrl+Space update comes later and
 * needs the message loop pumped.
 */
#include "common/WinTest.h"
#include "support/win/AutocompletePopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tools.h"

using namespace qx;

namespace {

using qxtest::PumpUntil;

std::vector<String> Words(int n) {
  std::vector<String> r;
  for (int i = 0; i < n; ++i) r.push_back(u"suggestion " + IntToStr(i));
  return r;
}

// Holds a modifier down in this thread's key state while it lives.
struct HeldKey {
  int vk;
  // 0x80 is the high bit of a key's state byte, the one that means "down".
  explicit HeldKey(int k) : vk(k) { Set(0x80); }
  ~HeldKey() { Set(0); }
  void Set(BYTE v) {
    BYTE ks[256];
    // SetKeyboardState replaces all 256 entries, so the table is read first and one byte changed;
    // otherwise two held keys would cancel each other.
    GetKeyboardState(ks);
    ks[vk] = v;
    SetKeyboardState(ks);
  }
};

struct PopupFixture : ::testing::Test {
  HWND input = nullptr;
  std::unique_ptr<TAutocompletePopup> popup;
  std::vector<std::string> log;

  void SetUp() override {
    // WS_POPUP gives a window without a frame, so the rectangle is in screen coordinates and the
    // popup's left edge can be compared with 150 exactly.
    input = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 150, 60, 300, 24, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(input);
    popup = std::make_unique<TAutocompletePopup>(input);
    ASSERT_TRUE(popup->HandleAllocated());
    popup->OnSelect = [this](TAutocompletePopup&) { log.push_back("select"); };
    popup->OnSoftSelect = [this](TAutocompletePopup&) { log.push_back("soft"); };
    popup->OnUpdate = [this](TAutocompletePopup&) { log.push_back("update"); };
  }
  void TearDown() override {
    // The popup was built on this control, so it goes first, while the control's window still
    // exists.
    popup.reset();
    if (input) DestroyWindow(input);
  }
  HWND List() { return popup->ListBox().Handle(); }
  int ItemHeight() { return int(SendMessageW(List(), LB_GETITEMHEIGHT, 0, 0)); }
  // 90 is the screen row where the popup's top lands. The control covers rows 60 to 83, so the
  // popup opens just below it.
  void Show(int n, const String& extra = String()) { popup->ShowAt(input, Words(n), 90, u"context", extra); }
  RECT Rect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }
};

TEST_F(PopupFixture, SizeAndPlace) {
  Show(2);
  ASSERT_TRUE(popup->Visible());
  const int ih = ItemHeight();
  const int footer = ih + 3;  // one footer line
  EXPECT_GT(ih, 3);
  RECT r = Rect(popup->Handle());
  EXPECT_EQ(r.left, 150);  // under the control's left edge
  EXPECT_EQ(r.top, 90);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // With 16-pixel items the footer is 19 and the height 2 * 16 + 19 + 4 = 55. The list starts 1
  // pixel down and is 55 - 19 - 2 = 34 high, which leaves 1 pixel below the footer.
  EXPECT_EQ(h, 2 * ih + footer + 4);
  EXPECT_GE(w, 120);
  EXPECT_LE(w, 700);
  RECT lr = Rect(List());
  EXPECT_EQ(lr.left - r.left, 2);
  EXPECT_EQ(lr.top - r.top, 1);
  EXPECT_EQ(lr.right - lr.left, w - 4);
  EXPECT_EQ(lr.bottom - lr.top, h - footer - 2);
  EXPECT_EQ(popup->ListBox().ItemIndex(), -1);
  EXPECT_EQ(popup->ListBox().Count(), 2);
  EXPECT_EQ(GetWindowLongPtrW(List(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_NE(GetWindowLongPtrW(popup->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  // Many suggestions stop at 400 pixels; an extra line adds one footer line.
  Show(30);
  // The cap is only reached if 30 rows need more than 400 pixels: 31 * ih + 7 passes that from an
  // item height of 13 on.
  r = Rect(popup->Handle());
  EXPECT_EQ(r.bottom - r.top, 400);
  Show(30, u"extra");
  r = Rect(popup->Handle());
  // The extra line is added after the cap, so it takes no room from the list.
  EXPECT_EQ(r.bottom - r.top, 400 + footer);
  Show(2, u"extra");
  r = Rect(popup->Handle());
  EXPECT_EQ(r.bottom - r.top, 2 * ih + 2 * footer + 4);
  // With 16-pixel items this is 74 - 38 - 2 = 34, the same list height as without the extra line.
  EXPECT_EQ(Rect(List()).bottom - Rect(List()).top, r.bottom - r.top - 2 * footer - 2);
  EXPECT_EQ(popup->ExtraContextText(), u"extra");

  // A very long line is capped at 700.
  popup->UpdateItems({String(400, u'W')}, u"", u"");
  // UpdateItems resizes the popup already on screen, so the rectangle is read again without
  // another Show.
  r = Rect(popup->Handle());
  EXPECT_EQ(r.right - r.left, 700);
}

TEST_F(PopupFixture, Keys) {
  struct Case { int vk; bool selectFirst; std::vector<std::string> events; bool visibleAfter; };
  // Backspace is listed twice because the selection decides: with nothing selected it closes the
  // popup, with an item selected it leaves it open. Neither case logs an event.
  const std::vector<Case> cases = {
      {VK_LEFT, false, {"soft"}, false},     {VK_RIGHT, true, {"soft"}, false},
      {VK_RETURN, true, {"select"}, false},  {VK_ESCAPE, true, {}, false},
      {VK_BACK, false, {}, false},           {VK_BACK, true, {}, true},
      {VK_DOWN, false, {}, true},
  };
  for (const Case& c : cases) {
    // Earlier keys may have hidden the popup, and showing it also clears the selection, so each
    // case starts from the same state.
    Show(3);
    if (c.selectFirst) popup->ListBox().SetItemIndex(0);
    log.clear();
    SendMessageW(List(), WM_KEYDOWN, c.vk, 0);
    EXPECT_EQ(log, c.events) << "vk " << c.vk;
    EXPECT_EQ(popup->Visible(), c.visibleAfter) << "vk " << c.vk;
  }
}

TEST_F(PopupFixture, CtrlSpaceUpdatesLater) {
  Show(3);
  log.clear();
  {
    // Ctrl is held only while the key message is handled; it is up again before the delayed update
    // arrives.
    HeldKey ctrl(VK_CONTROL);
    SendMessageW(List(), WM_KEYDOWN, VK_SPACE, 0);
  }
  EXPECT_TRUE(log.empty());  // the update comes after a short wait
  EXPECT_TRUE(PumpUntil([&] { return !log.empty(); }));
  EXPECT_EQ(log, std::vector<std::string>{"update"});
  EXPECT_TRUE(popup->Visible());

  // Space with Shift as well is not the update key.
  log.clear();
  {
    HeldKey ctrl(VK_CONTROL), shift(VK_SHIFT);
    SendMessageW(List(), WM_KEYDOWN, VK_SPACE, 0);
  }
  // That nothing happens can only be shown by waiting, so the loop runs for a while to let a
  // delayed update reach the log.
  qxtest::PumpFor(150);
  EXPECT_TRUE(log.empty());
}

TEST_F(PopupFixture, MouseClickSelectsKeysDoNot) {
  Show(3);
  const int ih = ItemHeight();
  log.clear();
  SendMessageW(List(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(popup->Visible());

  // The middle of the second row: with 16-pixel items y is 24, inside rows 16 to 31.
  const LPARAM onSecond = MAKELPARAM(10, ih + ih / 2);
  SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, onSecond);
  SendMessageW(List(), WM_LBUTTONUP, 0, onSecond);
  EXPECT_EQ(log, std::vector<std::string>{"select"});
  EXPECT_EQ(popup->ListBox().ItemIndex(), 1);
  EXPECT_FALSE(popup->Visible());

  // Right button in the list and presses on the footer ask for an update.
  Show(3);
  log.clear();
  SendMessageW(List(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 2));
  EXPECT_EQ(log, std::vector<std::string>{"update"});
  RECT cr;
  GetClientRect(popup->Handle(), &cr);
  const int footer = ItemHeight() + 3;
  log.clear();
  // With 16-pixel items and a client bottom of 55 the footer starts at y 36. A press at 39 does
  // nothing and one at 40 asks for an update. The right button does so even at y 0, above the
  // footer.
  SendMessageW(popup->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, cr.bottom - footer + 3));
  EXPECT_TRUE(log.empty());  // on the separator line itself
  SendMessageW(popup->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, cr.bottom - footer + 4));
  SendMessageW(popup->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"update", "update"}));
}

TEST_F(PopupFixture, WheelAndHover) {
  Show(4);
  const int ih = ItemHeight();
  SendMessageW(List(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 2 * ih + 1));
  EXPECT_EQ(popup->HoverIndex(), 2);
  SendMessageW(List(), WM_MOUSEMOVE, 0, MAKELPARAM(10, ih / 2));
  EXPECT_EQ(popup->HoverIndex(), 0);
  SendMessageW(List(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(popup->HoverIndex(), -1);

  struct Step { short delta; int sel; };
  // The direction counts, not the size: -240 moves one row, from 1 to 2, like -120. The first step
  // down from no selection lands on row 0, and steps past row 3 or row 0 stay there.
  for (Step s : {Step{-120, 0}, Step{-120, 1}, Step{-240, 2}, Step{-120, 3}, Step{-120, 3}, Step{120, 2},
                 Step{120, 1}, Step{120, 0}, Step{120, 0}}) {
    // Row 0 is made the hovered row before each step, so the -1 checked below comes from the wheel
    // and not from an earlier step.
    SendMessageW(List(), WM_MOUSEMOVE, 0, MAKELPARAM(10, ih / 2));
    // The cast keeps the bit pattern of a negative delta in the high word, from which the receiver
    // reads it back as signed.
    SendMessageW(List(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(s.delta)), 0);
    EXPECT_EQ(popup->ListBox().ItemIndex(), s.sel) << s.delta;
    EXPECT_EQ(popup->HoverIndex(), -1);
  }
  EXPECT_TRUE(log.empty());  // the wheel only moves the selection
}

TEST_F(PopupFixture, ItemColours) {
  // Both colours are fixed before showing, so the expected pixels don't depend on system colours.
  popup->SetBackgroundColor(RGB(255, 255, 255));
  popup->SetFontColor(RGB(0, 0, 0));
  Show(3);
  const int ih = ItemHeight();
  SendMessageW(List(), WM_MOUSEMOVE, 0, MAKELPARAM(10, ih + 1));
  ASSERT_EQ(popup->HoverIndex(), 1);
  RECT lr;
  GetClientRect(List(), &lr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with that would lose the colours.
  HBITMAP bmp = CreateCompatibleBitmap(screen, lr.right, lr.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  SendMessageW(List(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  // Right-hand pixels of each row: no text there.
  const int x = lr.right - 3;
  // Row 1 is hovered and has the shaded background; row 2 keeps the plain one.
  EXPECT_EQ(GetPixel(dc, x, ih + ih / 2), static_cast<COLORREF>(ContrastShade(RGB(255, 255, 255), 23)));
  EXPECT_EQ(GetPixel(dc, x, 2 * ih + ih / 2), RGB(255, 255, 255));
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
