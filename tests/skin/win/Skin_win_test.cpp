/*
 * Creates real GDI fonts and reads them back, to check that the measured pixel height follows the
 * font handed in and that the settings font carries the requested quality, weight and face.
 */
#include "skin/win/Skin_win.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(SkinFontsWin, HeightFollowsTheFont) {
  LOGFONTW lf{};
  // A negative lfHeight asks for a character height, without internal leading, so the measured
  // height may exceed 40 and is checked as a lower bound.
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
}

TEST(SkinFontsWin, SettingsFontTakesQualityWeightAndFace) {
  struct Case {
    const char16_t* name;
    bool bold;
    bool clearType;
    const wchar_t* face;
  } cases[] = {
      {u"Courier New", true, true, L"Courier New"},
      {u"Courier New", false, false, L"Courier New"},
      {u"", false, true, L"Tahoma"},  // no name: the default face
  };
  for (const Case& c : cases) {
    UniqueGdiObject font = CreateSettingsFont(c.name, 12, c.bold, 0, c.clearType);
    ASSERT_TRUE(font);
    LOGFONTW got{};
    ASSERT_EQ(::GetObjectW(font.get(), sizeof got, &got), int(sizeof got));
    EXPECT_EQ(got.lfQuality, c.clearType ? CLEARTYPE_QUALITY : DEFAULT_QUALITY);
    EXPECT_EQ(got.lfWeight, c.bold ? FW_BOLD : FW_NORMAL);
    // GetObjectW returns the attributes the font was requested with, so this holds even where the
    // face is not installed.
    EXPECT_STREQ(got.lfFaceName, c.face);
    EXPECT_LT(got.lfHeight, 0);  // a character height: point size at the screen's resolution
  }
}

}  // namespace
}  // namespace qx
