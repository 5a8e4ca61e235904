#include "skin/win/Skin_win.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(SkinFontsWin, HeightFollowsTheFontAndQualityCopiesKeepTheFace) {
  LOGFONTW lf{};
  lf.lfHeight = -40;
  wcscpy_s(lf.lfFaceName, L"Tahoma");
  UniqueGdiObject big(::CreateFontIndirectW(&lf));
  lf.lfHeight = -10;
  UniqueGdiObject small(::CreateFontIndirectW(&lf));
  ASSERT_TRUE(big && small);
  const int hBig = GetFontPixelHeight(static_cast<HFONT>(big.get()));
  const int hSmall = GetFontPixelHeight(static_cast<HFONT>(small.get()));
  EXPECT_GE(hBig, 40);
  EXPECT_GE(hSmall, 10);
  EXPECT_GT(hBig, hSmall);

  UniqueGdiObject clear = SetClearTypeFont(static_cast<HFONT>(big.get()));
  ASSERT_TRUE(clear);
  LOGFONTW got{};
  ASSERT_EQ(::GetObjectW(clear.get(), sizeof got, &got), int(sizeof got));
  EXPECT_EQ(got.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(got.lfHeight, -40);
  EXPECT_STREQ(got.lfFaceName, L"Tahoma");
  EXPECT_FALSE(SetFontQuality(nullptr, CLEARTYPE_QUALITY));
}

}  // namespace
}  // namespace qx
