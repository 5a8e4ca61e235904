/*
 * Paints tabs, header items and menu items into memory bitmaps and reads pixels back to check
 * colour and position. InkColumns reduces a caption to the first and last column that differ from
 * the face colour, so the tests can bound where text lies without knowing its glyphs. The fixture
 * supplies one palette and 96 dpi. The header test adds a real header control, because the
 * painting takes caption and alignment from it, and the last test draws through a menu painter
 * built for several palette numbers.
 */
#include "settings/win/SetupPaletteDraw_win.h"

#include <gtest/gtest.h>

#include "common/WinTest.h"
#include "support/tools.h"
#include "support/win/tools_win.h"

namespace qx {
namespace {

// A memory bitmap that finds where pixels of another colour than the fill lie.
struct Canvas : qxtest::MemoryBitmap {
  using MemoryBitmap::MemoryBitmap;
  // Columns [first, last] holding a pixel other than c in rows y0..y1; first
  // is -1 when there is none.
  std::pair<int, int> InkColumns(int y0, int y1, COLORREF c) {
    // Row y1 itself is left out, so (0, 23) skips row 23. The break ends only the row loop: one
    // pixel is enough for a column, and the scan goes on so that last ends at the rightmost one.
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x)
      for (int y = y0; y < y1; ++y)
        if (At(x, y) != c) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }
};

struct SetupPaintTest : ::testing::Test {
  static void SetUpTestSuite() { InstallWinTools(); }
  const TDialogColors slate = DialogColorsFor(1);  // Cool Slate
  const TDpi dpi{true, 96};
};

TEST_F(SetupPaintTest, TabsFillWithTheirPaletteColourAndCentreTheCaption) {
  for (bool active : {true, false}) {
    Canvas c(120, 24);
    c.FillAll(RGB(1, 2, 3));
    DrawPaletteTab(c.dc, {0, 0, 120, 24}, u"Keywords", active, slate);
    const COLORREF face = active ? RGB(227, 231, 236) : RGB(205, 211, 218);
    EXPECT_EQ(c.At(0, 0), face);
    EXPECT_EQ(c.At(119, 23), face);
    const auto [first, last] = c.InkColumns(0, 24, face);
    ASSERT_GE(first, 0) << "the caption is drawn";
    // Columns run from 0 to 119, so a centred caption has first + last = 119, for example 35 and
    // 84. A difference of 4 in the sum is a shift of 2 pixels.
    EXPECT_LE(std::abs((first + last) - 119), 4) << first << ".." << last << " is not centred";
  }
}

TEST_F(SetupPaintTest, HeaderItemHasShadedFaceEdgeLinesAndAlignedCaption) {
  const COLORREF fill = RGB(220, 226, 233), line = RGB(203, 207, 212);
  {
    Canvas c(100, 24);
    // With an empty caption only the face and its lines remain. Fill in columns 1 and 99 shows
    // that the left line is one pixel wide and that the right side has none.
    DrawPaletteHeaderItem(c.dc, {0, 0, 100, 24}, u"", TColumnAlign::Left, slate, RGB(0, 0, 0), dpi);
    EXPECT_EQ(c.At(0, 5), line);
    EXPECT_EQ(c.At(60, 23), line);
    EXPECT_EQ(c.At(1, 5), fill);
    EXPECT_EQ(c.At(99, 22), fill);
  }
  // The ranges leave room for different glyph widths. For Right, a last column between 90 and 94
  // keeps columns 95 to 99 clear as the inset.
  const struct {
    TColumnAlign align;
    int minFirst, maxFirst, minLast, maxLast;
  } cases[] = {
      {TColumnAlign::Left, 5, 6, 6, 60},
      {TColumnAlign::Right, 40, 94, 90, 94},
      {TColumnAlign::Center, 20, 50, 50, 80},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(int(k.align));
    Canvas c(100, 24);
    DrawPaletteHeaderItem(c.dc, {0, 0, 100, 24}, u"Name", k.align, slate, RGB(200, 0, 0), dpi);
    const auto [first, last] = c.InkColumns(0, 23, fill);  // above the bottom line
    // The left line is ink too; look from column 1.
    int textFirst = -1;
    for (int x = 1; x < 100 && textFirst < 0; ++x)
      for (int y = 0; y < 23; ++y)
        if (c.At(x, y) != fill) { textFirst = x; break; }
    EXPECT_GE(textFirst, k.minFirst);
    EXPECT_LE(textFirst, k.maxFirst);
    EXPECT_GE(last, k.minLast);
    EXPECT_LE(last, k.maxLast);
    EXPECT_EQ(first, 0);
  }
  // A caption wider than the item stops before the inset.
  Canvas c(60, 24);
  DrawPaletteHeaderItem(c.dc, {0, 0, 60, 24}, u"A caption far too long to fit", TColumnAlign::Left, slate,
                        RGB(0, 0, 0), dpi);
  EXPECT_LE(c.InkColumns(0, 23, fill).second, 57);
}

TEST_F(SetupPaintTest, HeaderCustomDrawAsksForItemsAndPaintsThemFromTheHeader) {
  HWND header = CreateWindowExW(0, WC_HEADERW, L"", WS_POPUP, 0, 0, 200, 24, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(header);
  wchar_t caption[] = L"Size";
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
  item.pszText = caption;
  item.fmt = HDF_STRING | HDF_RIGHT;
  item.cxy = 100;
  // The message answers the index of the new item, or -1 on failure. dwItemSpec below names the
  // same item 0.
  ASSERT_EQ(SendMessageW(header, HDM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);

  Canvas c(100, 24);
  c.FillAll(RGB(1, 2, 3));
  NMCUSTOMDRAW cd{};
  cd.hdr.hwndFrom = header;
  cd.hdc = c.dc;
  cd.rc = {0, 0, 100, 24};
  cd.dwItemSpec = 0;
  cd.dwDrawStage = CDDS_PREPAINT;
  // A header sends the item stages only when this answer asks for them.
  EXPECT_EQ(PaletteHeaderCustomDraw(cd, slate, RGB(0, 0, 0), dpi), CDRF_NOTIFYITEMDRAW);
  cd.dwDrawStage = CDDS_POSTPAINT;
  EXPECT_EQ(PaletteHeaderCustomDraw(cd, slate, RGB(0, 0, 0), dpi), CDRF_DODEFAULT);
  EXPECT_EQ(c.At(50, 5), RGB(1, 2, 3)) << "other stages paint nothing";

  cd.dwDrawStage = CDDS_ITEMPREPAINT;
  // Skipping the default keeps the control from drawing its own item over this one.
  EXPECT_EQ(PaletteHeaderCustomDraw(cd, slate, RGB(0, 0, 0), dpi), CDRF_SKIPDEFAULT);
  const COLORREF fill = RGB(220, 226, 233);
  EXPECT_EQ(c.At(3, 5), fill);
  const auto [first, last] = c.InkColumns(0, 23, fill);
  EXPECT_EQ(first, 0);  // the left line
  EXPECT_GE(last, 80) << "the header's right alignment reached the painting";
  EXPECT_LE(last, 94);
  DestroyWindow(header);
}

TEST_F(SetupPaintTest, MenuItemsPaintBackBarAndCaption) {
  const COLORREF hot = GetSysColor(COLOR_HOTLIGHT);
  {
    Canvas c(150, 22);
    DrawPaletteMenuItem(c.dc, {0, 0, 150, 22}, u"Filter", false, slate, dpi);
    const COLORREF back = RGB(216, 220, 225);
    EXPECT_EQ(c.At(0, 10), hot);
    EXPECT_EQ(c.At(1, 10), hot);
    EXPECT_EQ(c.At(2, 0), back);
    EXPECT_EQ(c.At(149, 21), back);
    int textFirst = -1;
    for (int x = 2; x < 150 && textFirst < 0; ++x)
      for (int y = 0; y < 22; ++y)
        if (c.At(x, y) != back) { textFirst = x; break; }
    EXPECT_GE(textFirst, 10);
    EXPECT_LE(textFirst, 12);
  }
  {
    Canvas c(150, 22);
    DrawPaletteMenuItem(c.dc, {0, 0, 150, 22}, u"Filter", true, slate, dpi);
    // The selected item takes the system highlight colour instead of the palette's back, while the
    // bar keeps its colour.
    EXPECT_EQ(c.At(2, 0), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(c.At(0, 10), hot);
  }
  Canvas c(10, 10);
  SIZE size{};
  GetTextExtentPoint32W(c.dc, L"Filter", 6, &size);
  EXPECT_EQ(MeasurePaletteMenuItem(c.dc, u"Filter", dpi), size.cx + 10);
  // The text width comes from the font in the dc and does not grow with the dpi argument; only the
  // 10 extra pixels double at 192.
  EXPECT_EQ(MeasurePaletteMenuItem(c.dc, u"Filter", TDpi{true, 192}), size.cx + 20);
}

// The filter and token menus wear the palette their dialog was opened with,
// not one palette for every choice.
TEST_F(SetupPaintTest, MenuPainterPaintsWithThePaletteItWasGiven) {
  for (int32_t darkmode : {0, 1, 6, 17}) {
    const TPaletteMenuPainter painter(darkmode);
    const TMenuPainter paint = painter.Painter();
    ASSERT_TRUE(paint.draw) << darkmode;
    Canvas c(150, 22);
    paint.draw(c.dc, {0, 0, 150, 22}, u"Filter", false);
    // The expected back is looked up anew for each number, so a painter that kept one palette
    // fails wherever two backs differ.
    const COLORREF back =
        static_cast<COLORREF>(ResolveColor(MenuItemColors(false, DialogColorsFor(darkmode)).back));
    EXPECT_EQ(c.At(149, 21), back) << "darkmode " << darkmode;
  }
}

}  // namespace
}  // namespace qx
