// Pictures under Wine: each file kind loaded from our fixtures, measured, and
// drawn into a memory bitmap over white, where the result is read back.
#include "ui/Picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "support/TextFile.h"

using namespace qx;
using qxtest::MemoryBitmap;
using qxtest::TestData;

namespace {

String Fixture(const char16_t* name) { return TestData(String(u"pictures/") + name); }

// Compares channel by channel, because a COLORREF keeps red in its low byte while the TPixels32
// values have red above green and blue. A tolerance of 0 asks for the exact colour; blended,
// scaled and JPEG colours need some room for rounding.
void ExpectColor(COLORREF got, int r, int g, int b, int tolerance = 0) {
  EXPECT_NEAR(GetRValue(got), r, tolerance) << std::hex << "got 0x" << got;
  EXPECT_NEAR(GetGValue(got), g, tolerance) << std::hex << "got 0x" << got;
  EXPECT_NEAR(GetBValue(got), b, tolerance) << std::hex << "got 0x" << got;
}

}  // namespace

TEST(Picture, PngWithAlphaBlendsOverTheBackground) {
  // Both ways of storing alpha must draw the same result, so the drawing checks below are shared
  // and only the stored pixels differ.
  for (bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied ? "premultiplied" : "straight");
    const TPicture pic = TPicture::LoadFromFile(Fixture(u"alpha.png"), premultiplied);
    ASSERT_FALSE(pic.Empty());
    EXPECT_EQ(pic.Width(), 3);
    EXPECT_EQ(pic.Height(), 2);
    EXPECT_TRUE(pic.HasAlpha());
    EXPECT_EQ(pic.Premultiplied(), premultiplied);
    EXPECT_NE(pic.Bitmap(), nullptr);
    EXPECT_EQ(pic.Icon(), nullptr);
    const TPixels32 px = pic.Pixels();
    ASSERT_EQ(px.width, 3);
    // Half transparent green has alpha 0x80. Premultiplied, its green is 0xFF * 0x80 / 0xFF =
    // 0x80; straight, it stays 0xFF.
    EXPECT_EQ(px.At(1, 0), premultiplied ? 0x80008000u : 0x8000FF00u);
    // With full alpha, multiplying changes nothing, so one value fits both forms: 0A, 14, 1E is
    // 10, 20, 30.
    EXPECT_EQ(px.At(0, 1), 0xFF0A141Eu);

    MemoryBitmap mem(8, 8);
    mem.FillAll(RGB(255, 255, 255));
    // The offset puts picture pixel (x, y) at (2 + x, 1 + y) of the bitmap, so (3, 2) below reads
    // picture pixel (1, 1).
    pic.Draw(mem.dc, 2, 1);
    ExpectColor(mem.At(2, 1), 255, 0, 0);          // opaque red
    ExpectColor(mem.At(3, 1), 127, 255, 127, 2);   // half green over white
    ExpectColor(mem.At(4, 1), 255, 255, 255);      // clear
    // Alpha 64 with colour 200, 100, 50 over white: each channel falls from 255 by 64/255 of its
    // distance to the colour. Red gives 255 - 13 = 242, green 217 and blue 204.
    ExpectColor(mem.At(3, 2), 255 - 64 * 55 / 255, 255 - 64 * 155 / 255, 255 - 64 * 205 / 255, 2);
    ExpectColor(mem.At(1, 1), 255, 255, 255);      // outside the picture
  }
}

TEST(Picture, OpaqueFilesDrawTheirOwnColours) {
  const TPicture bmp = TPicture::LoadFromFile(Fixture(u"opaque.bmp"));
  ASSERT_FALSE(bmp.Empty());
  EXPECT_EQ(bmp.Width(), 3);
  EXPECT_EQ(bmp.Height(), 2);
  EXPECT_FALSE(bmp.HasAlpha());
  const TPixels32 px = bmp.Pixels();
  ASSERT_EQ(px.pixels.size(), 6u);
  EXPECT_EQ(px.At(0, 0), 0xFFFF0000u);  // the file's rows are bottom-up
  // An opaque file still gives pixels with alpha 0xFF, although HasAlpha is false. C8, 64, 32 is
  // 200, 100, 50.
  EXPECT_EQ(px.At(1, 1), 0xFFC86432u);

  const TPicture jpg = TPicture::LoadFromFile(Fixture(u"picture.jpg"));
  ASSERT_FALSE(jpg.Empty());
  EXPECT_EQ(jpg.Width(), 16);
  EXPECT_EQ(jpg.Height(), 8);
  EXPECT_FALSE(jpg.HasAlpha());

  MemoryBitmap mem(24, 12);
  mem.FillAll(RGB(255, 255, 255));
  bmp.Draw(mem.dc, 0, 0);
  // The bitmap covers columns 0 to 2 and the JPEG columns 4 to 19, so they do not overlap and
  // column 21 must stay white.
  jpg.Draw(mem.dc, 4, 3);
  ExpectColor(mem.At(0, 0), 255, 0, 0);
  ExpectColor(mem.At(2, 0), 0, 0, 255);
  ExpectColor(mem.At(1, 1), 200, 100, 50);
  // JPEG compression changes colours slightly, hence the tolerance of 4. The two points lie well
  // inside the left and right halves.
  ExpectColor(mem.At(4 + 3, 3 + 3), 200, 100, 50, 4);
  ExpectColor(mem.At(4 + 12, 3 + 4), 20, 60, 220, 4);
  ExpectColor(mem.At(21, 4), 255, 255, 255);
}

TEST(Picture, BmpWithAlphaKeepsIt) {
  const TPicture pic = TPicture::LoadFromFile(Fixture(u"alpha.bmp"));
  ASSERT_FALSE(pic.Empty());
  EXPECT_EQ(pic.Width(), 2);
  EXPECT_TRUE(pic.HasAlpha());
  const TPixels32 px = pic.Pixels();
  ASSERT_EQ(px.pixels.size(), 2u);
  EXPECT_EQ(px.At(0, 0), 0x80FF0000u);
  EXPECT_EQ(px.At(1, 0), 0xFF0000FFu);
  MemoryBitmap mem(4, 2);
  mem.FillAll(RGB(255, 255, 255));
  pic.Draw(mem.dc, 0, 0);
  // Alpha 0x80 red over white keeps red at 255 and lets about half of the white through in green
  // and blue: 255 - 128 = 127.
  ExpectColor(mem.At(0, 0), 255, 127, 127, 2);
  ExpectColor(mem.At(1, 0), 0, 0, 255);
}

TEST(Picture, IconLoadsAtTheAskedSizeAndKeepsItsMask) {
  // The last argument is the wanted icon size. An icon is held as an icon handle, so Bitmap is
  // null and Pixels is empty.
  const TPicture icon = TPicture::LoadFromFile(Fixture(u"icon.ico"), false, 16);
  ASSERT_FALSE(icon.Empty());
  EXPECT_NE(icon.Icon(), nullptr);
  EXPECT_EQ(icon.Bitmap(), nullptr);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(icon.Height(), 16);
  EXPECT_TRUE(icon.Pixels().pixels.empty());
  MemoryBitmap mem(20, 20);
  mem.FillAll(RGB(255, 255, 255));
  icon.Draw(mem.dc, 2, 2);
  ExpectColor(mem.At(2 + 2, 2 + 8), 255, 0, 0);
  // This point is masked out in the icon, so the white background has to show through.
  ExpectColor(mem.At(2 + 12, 2 + 8), 255, 255, 255);

  const TPicture big = TPicture::LoadFromFile(Fixture(u"icon.ico"), false, 32);
  EXPECT_EQ(big.Width(), 32);
  EXPECT_EQ(big.Height(), 32);
}

TEST(Picture, StretchDrawScalesIntoTheRectangle) {
  const TPicture jpg = TPicture::LoadFromFile(Fixture(u"picture.jpg"));
  const TPicture png = TPicture::LoadFromFile(Fixture(u"alpha.png"));
  MemoryBitmap mem(40, 40);
  mem.FillAll(RGB(255, 255, 255));
  jpg.StretchDraw(mem.dc, RECT{0, 0, 32, 16});
  png.StretchDraw(mem.dc, RECT{0, 20, 30, 40});
  // The 16x8 picture doubles to 32x16, so (6, 6) comes from source pixel (3, 3). The 3x2 PNG grows
  // tenfold to 30x20. The points read are away from colour edges, where scaling may mix
  // neighbours.
  ExpectColor(mem.At(6, 6), 200, 100, 50, 6);
  ExpectColor(mem.At(26, 9), 20, 60, 220, 6);
  ExpectColor(mem.At(35, 8), 255, 255, 255);
  ExpectColor(mem.At(5, 25), 255, 0, 0, 6);     // first column, first row: red
  ExpectColor(mem.At(25, 25), 255, 255, 255, 6);  // third column: clear
  ExpectColor(mem.At(5, 35), 10, 20, 30, 6);
}

TEST(Picture, FailuresGiveAnEmptyPicture) {
  qxtest::TempDir dir;
  const auto png = ReadFileBytes(Fixture(u"alpha.png"));
  ASSERT_TRUE(png.has_value());
  // These are valid PNG bytes under a .gif name, so good contents alone do not make a file
  // loadable. The other files are a PNG cut in half, a BMP with little more than its "BM" mark,
  // and six zero bytes as an icon.
  ASSERT_TRUE(WriteFileBytes(dir.file(u"real.gif"), *png));
  ASSERT_TRUE(WriteFileBytes(dir.file(u"broken.png"), png->substr(0, png->size() / 2)));
  ASSERT_TRUE(WriteFileBytes(dir.file(u"broken.bmp"), "BM not a bitmap"));
  ASSERT_TRUE(WriteFileBytes(dir.file(u"broken.ico"), std::string(6, '\0')));
  for (const String& path : {dir.file(u"real.gif"), dir.file(u"broken.png"), dir.file(u"broken.bmp"),
                             dir.file(u"broken.ico"), dir.file(u"missing.png"), dir.file(u"missing.bmp"),
                             dir.file(u"missing.ico"), dir.file(u"missing.jpg")}) {
    SCOPED_TRACE(ToUtf8(path));
    const TPicture pic = TPicture::LoadFromFile(path);
    EXPECT_TRUE(pic.Empty());
    EXPECT_EQ(pic.Width(), 0);
    EXPECT_EQ(pic.Bitmap(), nullptr);
    MemoryBitmap mem(2, 2);
    mem.FillAll(RGB(1, 2, 3));
    // Drawing an empty picture is allowed and must leave the target as it was.
    pic.Draw(mem.dc, 0, 0);
    ExpectColor(mem.At(0, 0), 1, 2, 3);
  }
}

TEST(Picture, PixelsAndBitmapsRoundTripAndPicturesMove) {
  // Some of these colours are larger than their alpha, and 0x01020304 is nearly clear. The round
  // trip must keep the 32 bits as they are, without multiplying or clearing anything.
  const TPixels32 src{2, 2, {0x80FF0000u, 0x00000000u, 0xFF123456u, 0x01020304u}};
  UniqueGdiObject bmp = CreateBitmapFromPixels(src);
  ASSERT_TRUE(bmp);
  const auto back = PixelsFromBitmap(static_cast<HBITMAP>(bmp.get()));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 2);
  EXPECT_EQ(back->pixels, src.pixels);
  EXPECT_FALSE(CreateBitmapFromPixels(TPixels32{2, 2, {1u}}));  // too few pixels

  // A device-dependent bitmap goes through GetDIBits: colours kept, no alpha.
  HDC screen = ::GetDC(nullptr);
  // The bitmap is made for the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with that would lose the colour.
  HBITMAP ddb = ::CreateCompatibleBitmap(screen, 3, 1);
  ::ReleaseDC(nullptr, screen);
  HDC mem = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(mem, ddb);
  ::SetPixel(mem, 2, 0, RGB(10, 20, 30));
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  // The bitmap was first selected out of the memory DC, as GetDIBits requires of a bitmap it
  // reads.
  const auto ddbPixels = PixelsFromBitmap(ddb);
  ::DeleteObject(ddb);
  ASSERT_TRUE(ddbPixels.has_value());
  EXPECT_EQ(ddbPixels->At(2, 0), 0x000A141Eu);

  TPicture a = TPicture::LoadFromFile(Fixture(u"alpha.png"));
  // Kept to show that the move hands over the same bitmap handle and does not make a copy.
  const HBITMAP handle = a.Bitmap();
  TPicture b = std::move(a);
  EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): a moved-from picture is empty
  EXPECT_EQ(a.Width(), 0);
  EXPECT_EQ(b.Bitmap(), handle);
  EXPECT_EQ(b.Width(), 3);
}
