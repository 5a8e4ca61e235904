/*
 * Checks the alpha overlay against real windows. The fixture makes a plain popup as the main
 * window, CreateAlphaWindow lays a layered window over it from a generated skin, and the tests
 * read styles, layered attributes, rectangles and composed pixels back. Ending the alpha mode must
 * undo what starting it did to the main window.
 */
#include "cmdwindow/win/AlphaForm.h"

#include <gtest/gtest.h>

#include "ui/Application.h"

namespace qx {
namespace {

struct AlphaWindowTest : ::testing::Test {
  TForm main;
  void SetUp() override {
    ASSERT_TRUE(main.CreateHandle(L"QxAlphaTestMain", u"main", WS_POPUP, 0, nullptr, 100, 100,
                                  300, 200));
  }
  // Runs before the fixture's members are destroyed, so the alpha window goes while main still has
  // its handle. One test has already ended the alpha mode by then, so the call must also work with
  // no alpha window.
  void TearDown() override { DestroyAlphaWindow(); }
  // Half-transparent white with its colour not yet multiplied by alpha. Premultiplying turns FF
  // into FF * 80 / FF = 80, so 0x80FFFFFF becomes 0x80808080 and the two forms can be told apart.
  static TPixels32 Skin(int w, int h) {
    TPixels32 p{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0x80FFFFFFu)};
    return p;
  }
  // The skin as the alpha window holds it: the composed picture where the
  // main window shows nothing but its see-through key colour.
  uint32_t HeldSkinPixel() {
    RECT r{};
    ::GetClientRect(main.Handle(), &r);
    HDC dc = ::GetDC(main.Handle());
    HBRUSH key = ::CreateSolidBrush(kAlphaKeyColor);
    ::FillRect(dc, &r, key);
    ::DeleteObject(key);
    ::ReleaseDC(main.Handle(), dc);
    const TPixels32 composed = ComposeAlphaBitmap(main.Handle(), true, false);
    // An empty composition gives 0, which matches neither expected pixel, so the test fails
    // instead of reading outside the picture.
    return composed.width > 0 && composed.height > 0 ? composed.At(0, 0) : 0;
  }
};

TEST_F(AlphaWindowTest, CreatesLayeredWindowOverSeeThroughMain) {
  TAlpha* a = CreateAlphaWindow(main.Handle(), Skin(40, 20));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a, AlphaForm());
  wchar_t cls[32] = {};
  GetClassNameW(a->Handle(), cls, 32);
  EXPECT_STREQ(cls, L"TAlpha");
  EXPECT_TRUE(GetWindowLongPtrW(a->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_TRUE(GetWindowLongPtrW(a->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(IsWindowVisible(a->Handle()));
  EXPECT_EQ(a->SourceForm, main.Handle());

  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(main.Handle(), &key, nullptr, &flags));
  EXPECT_EQ(key, RGB(255, 0, 255));
  EXPECT_TRUE(flags & LWA_COLORKEY);

  RECT m{}, w{};
  GetWindowRect(main.Handle(), &m);
  GetWindowRect(a->Handle(), &w);
  EXPECT_EQ(m.right - m.left, 40);  // the main window takes the skin's size
  EXPECT_EQ(m.bottom - m.top, 20);
  EXPECT_EQ(w.left, m.left);
  EXPECT_EQ(w.top, m.top);

  // The copy held for composition is premultiplied.
  EXPECT_EQ(HeldSkinPixel(), 0x80808080u);
  EXPECT_TRUE(a->ApplyBitmap(ComposeAlphaBitmap(main.Handle(), false, false)));
  EXPECT_FALSE(a->ApplyBitmap(TPixels32{}));
}

TEST_F(AlphaWindowTest, MainWindowGetsItsLookBackWhenTheAlphaModeEnds) {
  const LONG_PTR style = GetWindowLongPtrW(main.Handle(), GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(main.Handle(), GWL_EXSTYLE);
  RECT before{};
  GetWindowRect(main.Handle(), &before);

  // An empty picture creates nothing and changes nothing.
  EXPECT_EQ(CreateAlphaWindow(main.Handle(), TPixels32{}), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(main.Handle(), GWL_STYLE), style);
  EXPECT_EQ(GetWindowLongPtrW(main.Handle(), GWL_EXSTYLE), exStyle);

  ASSERT_NE(CreateAlphaWindow(main.Handle(), Skin(40, 20)), nullptr);
  // Proves that the extended style did change; without this the comparisons after
  // DestroyAlphaWindow would pass even if nothing had been touched.
  EXPECT_NE(GetWindowLongPtrW(main.Handle(), GWL_EXSTYLE), exStyle);
  DestroyAlphaWindow();
  EXPECT_EQ(AlphaForm(), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(main.Handle(), GWL_STYLE), style);
  EXPECT_EQ(GetWindowLongPtrW(main.Handle(), GWL_EXSTYLE), exStyle);
  RECT after{};
  GetWindowRect(main.Handle(), &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

TEST_F(AlphaWindowTest, PremultipliedSkinIsKeptAsItIs) {
  // The same pixels as in the first test, but declared premultiplied: multiplying them again would
  // give 0x80808080.
  ASSERT_NE(CreateAlphaWindow(main.Handle(), Skin(4, 4), true), nullptr);
  EXPECT_EQ(HeldSkinPixel(), 0x80FFFFFFu);
}

TEST_F(AlphaWindowTest, MainWindowFollowsMoves) {
  TAlpha* a = CreateAlphaWindow(main.Handle(), Skin(40, 20));
  ASSERT_NE(a, nullptr);
  int moved = 0;
  a->OnSourceMoved = [&] { ++moved; };
  SetWindowPos(a->Handle(), nullptr, 250, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Lets queued messages run first, so that a follow-up the move posts is done before the main
  // window is measured.
  Application().ProcessMessages();
  RECT m{};
  GetWindowRect(main.Handle(), &m);
  EXPECT_EQ(m.left, 250);
  EXPECT_EQ(m.top, 260);
  EXPECT_GE(moved, 1);
}

}  // namespace
}  // namespace qx
