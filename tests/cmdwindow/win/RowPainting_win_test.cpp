#include "cmdwindow/win/RowPainting_win.h"

#include <gtest/gtest.h>

#include "common/WinTest.h"

#include <algorithm>
#include <vector>

namespace qx {
namespace {

// A memory bitmap that can also tell whether a rectangle holds another colour.
struct Canvas : qxtest::MemoryBitmap {
  using MemoryBitmap::MemoryBitmap;
  bool AnyDifferentIn(int x0, int y0, int x1, int y1, COLORREF c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) != c) return true;
    return false;
  }
};

HICON SolidIcon(int size, COLORREF color) {
  Canvas colour(size, size);
  colour.FillAll(color);
  const std::vector<uint8_t> zeros(size * ((size + 15) / 16) * 2, 0);  // all zero: fully opaque
  HBITMAP mask = CreateBitmap(size, size, 1, 1, zeros.data());
  ICONINFO ii{TRUE, 0, 0, mask, colour.bmp};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(mask);
  return icon;
}

bool Near(COLORREF a, COLORREF b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(GetRValue(a), GetRValue(b)) <= 2 && d(GetGValue(a), GetGValue(b)) <= 2 &&
         d(GetBValue(a), GetBValue(b)) <= 2;
}

struct RowPaintTest : ::testing::Test {
  TSettings s;
  TSkinState skin;
  TDpi dpi{true, 96};
  TSelectionOverlay overlay;
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HFONT bold = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  ~RowPaintTest() override {
    DeleteObject(font);
    DeleteObject(bold);
  }
  TRowPaint Row(String text) {
    TRowPaint r;
    r.rowText = text;
    r.shownText = text;
    r.font = font;
    r.boldFont = bold;
    r.layout.r = {0, 0, 200, 33};
    r.layout.listClientWidth = 200;
    return r;
  }
};

TEST_F(RowPaintTest, SelectionSolidOrBlended) {
  skin.listFocusBgColor = RGB(0, 0, 200);
  s.textbackcolor = RGB(10, 10, 10);
  struct Case {
    bool picture;
    int opacity;
    COLORREF want;
  };
  // Over a white list picture: solid at 255, half-way at 128; without a
  // picture the selection is always solid.
  const Case cases[] = {
      {true, 255, RGB(0, 0, 200)},
      {true, 128, RGB(127, 127, 227)},
      {false, 128, RGB(0, 0, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    Canvas cv(200, 33);
    cv.FillAll(RGB(255, 255, 255));
    s.listselectopacity = c.opacity;
    TRowPaint row = Row(u"");  // an empty row paints only its background
    row.selected = true;
    row.listHasPicture = c.picture;
    PaintResultRow(cv.dc, row, s, skin, dpi, overlay);
    EXPECT_TRUE(Near(cv.At(100, 20), c.want)) << std::hex << cv.At(100, 20);
  }
}

TEST_F(RowPaintTest, OverlayStaysRightWhenReused) {
  Canvas cv(100, 20);
  for (int opacity : {255, 255, 0}) {
    cv.FillAll(RGB(0, 0, 0));
    ASSERT_TRUE(overlay.Draw(cv.dc, RECT{0, 0, 100, 20}, RGB(200, 0, 0), opacity));
    EXPECT_TRUE(Near(cv.At(50, 10), opacity ? RGB(200, 0, 0) : RGB(0, 0, 0)));
  }
}

TEST_F(RowPaintTest, HeaderRowsDrawNoIconTitleOrNumber) {
  s.textbackcolor = RGB(0, 0, 0);
  skin.listTextColor = RGB(255, 255, 255);
  s.shownumbersinlist = true;
  s.listtitlecolor = RGB(0, 255, 0);
  HICON icon = SolidIcon(32, RGB(255, 0, 0));
  ASSERT_NE(icon, nullptr);
  for (bool header : {false, true}) {
    SCOPED_TRACE(header);
    Canvas cv(200, 33);
    TRowPaint row = Row(header ? u"=== K ===" : u"note");
    row.title = u"Title";
    row.number = u"1";
    row.icon = icon;
    PaintResultRow(cv.dc, row, s, skin, dpi, overlay);
    const COLORREF bg = RGB(0, 0, 0);
    // Header text starts at 4, the row text at 39; the icon sits at 4..36.
    EXPECT_TRUE(cv.AnyDifferentIn(0, 0, 200, 33, bg));
    EXPECT_EQ(cv.AnyDifferentIn(4, 20, 36, 33, bg), !header);      // icon's lower part
    EXPECT_EQ(cv.AnyDifferentIn(39, 17, 120, 33, bg), !header);    // second-line title
    EXPECT_EQ(cv.AnyDifferentIn(170, 0, 200, 33, bg), !header);    // number column
  }
  DestroyIcon(icon);
}

// The pixels of a row's text drawn white on black, with neither icon nor title.
std::vector<uint32_t> TextInk(RowPaintTest& t, const String& text, int width = 200) {
  t.s.textbackcolor = RGB(0, 0, 0);
  t.skin.listTextColor = RGB(255, 255, 255);
  t.s.listicons = false;
  Canvas cv(width, 33);
  TRowPaint row = t.Row(text);
  row.layout.r = {0, 0, width, 33};
  row.layout.listClientWidth = width;
  PaintResultRow(cv.dc, row, t.s, t.skin, t.dpi, t.overlay);
  GdiFlush();
  return std::vector<uint32_t>(cv.bits, cv.bits + width * 33);
}

// An emoji is one character: drawn as a glyph (from a font that has it), not
// as the two missing-glyph boxes of two characters the font lacks.
TEST_F(RowPaintTest, EmojiIsOneCharacter) {
  const auto emoji = TextInk(*this, u"x\U0001F600x");
  const auto boxes = TextInk(*this, u"x\u0378\u0378x");
  EXPECT_NE(emoji, boxes);
  EXPECT_NE(emoji, TextInk(*this, u"xx"));  // and it is drawn at all
}

// A text too long for its row ends in "..." after whole letters: at the ink's
// right end only the low dots, never the cut stroke of a letter.
TEST_F(RowPaintTest, LongTextEndsInDots) {
  const int w = 120;
  const auto ink = TextInk(*this, u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", w);
  int right = -1, top = 33, bottom = -1;
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < w; ++x)
      if ((ink[y * w + x] & 0xFFFFFF) != 0) {
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(right, 0);
  EXPECT_LE(right, w - 3);  // inside the row's right edge
  const int middle = (top + bottom) / 2;
  for (int y = top; y < middle; ++y)
    for (int x = right - 2; x <= right; ++x) EXPECT_EQ(ink[y * w + x] & 0xFFFFFF, 0u) << x << "," << y;
}

TEST(RowPaintTexts, CaptureTimeIsTimeThenDate) {
  // 2.5 days after 1899-12-30 is noon on 1 January 1900.
  const String t = FormatCaptureTime(2.5);
  const size_t dash = t.find(u" - ");
  ASSERT_NE(dash, String::npos) << ToUtf8(t);
  EXPECT_NE(t.find(u"12", 0), String::npos);
  EXPECT_LT(t.find(u"12"), dash);
  EXPECT_NE(t.find(u"00", dash), String::npos);  // the year, in two or four digits
  EXPECT_TRUE(FormatCaptureTime(-1e300).empty());
}

}  // namespace
}  // namespace qx
