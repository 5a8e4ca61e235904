#include "cmdwindow/RowPainting.h"

#include <gtest/gtest.h>

#include "support/tools.h"

namespace qx {
namespace {

TEST(RowBackground, SolidOrBlendedSelection) {
  TSettings s;
  TSkinState skin;
  skin.listFocusBgColor = 0x123456;
  struct Case {
    bool picture;
    int opacity, skintype;
    bool blend;
  };
  const Case cases[] = {
      {true, 150, 4, true}, {true, 0, 4, true},    {true, 255, 4, false},
      {false, 150, 4, false}, {true, 150, 2, false}, {true, -1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " " << c.opacity << " " << c.skintype);
    s.listselectopacity = c.opacity;
    s.skintype = c.skintype;
    const TRowBackground b = RowBackground(true, c.picture, s, skin);
    EXPECT_EQ(b.blendSelection, c.blend);
    EXPECT_EQ(b.fillSelection, !c.blend);
    EXPECT_EQ(b.fillBack, !c.picture);
    EXPECT_EQ(b.selectionColor, 0x123456u);
    EXPECT_EQ(b.fontColor, skin.listFocusTextColor);
  }
  const TRowBackground plain = RowBackground(false, false, s, skin);
  EXPECT_FALSE(plain.fillSelection || plain.blendSelection);
  EXPECT_EQ(plain.fontColor, skin.listTextColor);
}

TEST(RowBackground, TitleColorFollowsBackground) {
  TSettings s;
  s.listtitlecolor = 1234;
  s.textbackcolor = 0x101010;
  EXPECT_EQ(ListTitleColor(s), ContrastShade(0x101010, 138));
  s.listtitlecolor = 77;
  EXPECT_EQ(ListTitleColor(s), 77u);
}

struct RowFixture {
  TSettings s;
  TSkinState skin;
  TDpi dpi{true, 96};
  TRowLayoutInput in;
  RowFixture() {
    in.r = {0, 100, 300, 133};
    in.digitWidth = 7;
    in.listClientWidth = 300;
    in.titleOffset = 15;
    in.headerOffset = 9;
  }
  TRowLayout Run() { return LayoutRow(in, s, skin, dpi); }
};

TEST(RowLayout, RowKinds) {
  RowFixture f;  // default rows are 33 high: large, two lines
  f.skin.listIconPaddingLeft = 2;
  f.skin.listIconPaddingRight = 3;
  auto l = f.Run();
  EXPECT_TRUE(l.largeRows && l.twoLine);
  EXPECT_EQ(l.text, (TTextSpot{42, 101, 297}));
  EXPECT_EQ(l.title, (TTextSpot{42, 117, 297}));  // max(17, 15)
  EXPECT_EQ(l.resetFontSize, 9);
  EXPECT_EQ(l.iconX, 6);
  EXPECT_EQ(l.iconY, 100 + 16 - 16);
  EXPECT_EQ(l.iconSize, 32);

  f.in.titleOffset = 20;
  EXPECT_EQ(f.Run().title.y, 120);

  f.s.listrowmode = 1;  // large rows on one line
  l = f.Run();
  EXPECT_FALSE(l.twoLine);
  EXPECT_EQ(l.text.y, 100);
  EXPECT_EQ(l.title, l.text);

  f.s.listrowheight = 17;  // small rows
  f.s.listfontsize = 11;
  f.in.r = {0, 100, 300, 117};
  l = f.Run();
  EXPECT_EQ(l.text, (TTextSpot{20, 102, 297}));
  EXPECT_EQ(l.iconX, 1);
  EXPECT_EQ(l.iconY, 100 + 8 + 1 - 8);
  f.s.listicons = false;
  EXPECT_EQ(f.Run().text.x, 3);
}

// At 144 DPI the icons take the scaled room: 48 pixels in 50-pixel rows,
// 24 in small ones, centred like at 96.
TEST(RowLayout, IconsFollowTheScale) {
  RowFixture f;
  f.dpi = TDpi{true, 144};
  f.in.r = {0, 100, 300, 150};
  auto l = f.Run();
  EXPECT_EQ(l.iconSize, 48);
  EXPECT_EQ(l.iconX, 6);
  EXPECT_EQ(l.iconY, 100 + 25 - 24);
  f.s.listrowheight = 17;
  f.in.r = {0, 100, 300, 126};
  l = f.Run();
  EXPECT_EQ(l.iconSize, 24);
  EXPECT_EQ(l.iconY, 100 + 13 - 12);
}

TEST(RowLayout, HeaderRows) {
  RowFixture f;
  f.in.isHeader = true;
  EXPECT_EQ(f.Run().header, (TTextSpot{4, 109, 297}));
  f.s.listrowheight = 17;
  EXPECT_EQ(f.Run().header, (TTextSpot{2, 102, 297}));
}

TEST(RowLayout, NumbersAvoidThePinPicture) {
  RowFixture f;
  f.in.hasNumber = true;
  f.in.pinVisible = true;
  f.in.pinWidth = 24;
  f.in.pinTop = 90;  // the row's centre (116) lies below the pin's top
  auto l = f.Run();
  EXPECT_EQ(l.number, (TTextSpot{300 - 24 - 7 - 10, 101, 297}));
  EXPECT_EQ(l.text.clipRight, 300 - 7 - 18 - 24);
  EXPECT_EQ(l.title.clipRight, 297);  // the second line uses the normal edge

  f.s.righttextnoalign = true;  // overlap allowed
  l = f.Run();
  EXPECT_EQ(l.number.x, 300 - 7 - 10);
  EXPECT_EQ(l.text.clipRight, 300 - 7 - 18);

  f.s.righttextnoalign = false;
  f.in.pinTop = 200;  // row above the pin
  EXPECT_EQ(f.Run().number.x, 283);
  f.in.hasNumber = false;
  EXPECT_EQ(f.Run().text.clipRight, 297);
}

TEST(RowTexts, ShortenShownPath) {
  struct Case {
    String row, browsed;
    int width;
    String want;
  };
  const Case cases[] = {
      // 200 / 9.5 = 21 characters fit.
      {u"C:\\Users\\me\\Documents\\file.txt", u"C:\\Users\\me\\Documents\\", 200, u"... \\Documents\\file.txt"},
      {u"C:/a/bbbbbbbbbbbbbbbbbbbbbb/c/x", u"C:/a/bbbbbbbbbbbbbbbbbbbbbb/c/", 200, u"... /c/x"},
      {u"C:\\Users\\me\\Documents\\file.txt", u"C:\\Users\\me\\Documents\\", 400, u"C:\\Users\\me\\Documents\\file.txt"},
      // Case-sensitive replacement.
      {u"c:\\users\\me\\documents\\f", u"C:\\Users\\me\\Documents\\", 200, u"c:\\users\\me\\documents\\f"},
      {u"anything", u"not a path at all, long enough", 10, u"anything"},
      // No width yet (a negative one must not wrap around to a huge limit).
      {u"C:\\Users\\me\\Documents\\file.txt", u"C:\\Users\\me\\Documents\\", -50, u"... \\Documents\\file.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(ShortenShownPath(c.row, c.browsed, c.width)), ToUtf8(c.want));
  EXPECT_EQ(ToUtf8(ShownRowText(u"a\r\nb", u"", 200)), "ab");
}

TEST(RowTexts, ShortenTitleToFit) {
  const TextWidthFn mono = [](const String& t) { return static_cast<int>(t.size()) * 5; };
  struct Case {
    String title;
    int available;
    String want;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\Tool\\tool.exe", 200, u"C:\\Program Files\\Tool\\tool.exe"},
      {u"C:\\Program Files\\Tool\\tool.exe", 100, u"...les\\Tool\\tool.exe"},
      {u" - C:\\Program Files\\Tool\\tool.exe", 100, u" - ...\\Tool\\tool.exe"},
      {u"Plain words that are far too long", 50, u"Plain words that are far too long"},
      // Nothing fits: only the marker stays.
      {u"C:\\abcdef", 5, u"..."},
      // Characters go whole: never the second half of the emoji alone.
      {u"C:\\D\\\U0001F600\\a.txt", 50, u"...\\a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.title));
    const String got = ShortenTitleToFit(c.title, c.available, mono);
    EXPECT_EQ(ToUtf8(got), ToUtf8(c.want));
  }
}

struct FakeTitles : RowTitlePort {
  String MinusCommandHint(const String& t) override { return u"hint of " + t; }
  bool Calculate(const String& t, String& r) override {
    if (t != u"6*7") return false;
    r = u"42";
    return true;
  }
  String FormatCaptureTime(double ts) override { return ts == 2.5 ? u"12:00:00 - 01.01.1900" : u"?"; }
};

TEST(RowTexts, TitleRules) {
  TSettings s;
  FakeTitles port;
  TMyClipItem clip;
  clip.ts = 2.5;
  EXPECT_EQ(ToUtf8(RowTitle(u"-v", nullptr, u"looked", s, port)), "hint of -v");
  EXPECT_EQ(ToUtf8(RowTitle(u"copied text", &clip, u"looked", s, port)), "12:00:00 - 01.01.1900");
  EXPECT_EQ(ToUtf8(RowTitle(u"#6*7", nullptr, u"looked", s, port)), "Calculator result: 42");
  EXPECT_EQ(ToUtf8(RowTitle(u"#bad", nullptr, u"looked", s, port)), "looked");
  EXPECT_EQ(ToUtf8(RowTitle(u"note", nullptr, u"looked", s, port)), "looked");

  EXPECT_EQ(ToUtf8(PaintedTitle(u"a\r\nb", u"T", true)), "[=] T");
  EXPECT_EQ(ToUtf8(PaintedTitle(u"a", u"T", false)), " - T");
}

TEST(RowTexts, NetworkAndSize) {
  TSettings s;
  EXPECT_FALSE(RowAllowsNetwork(u"\\\\nas\\x", s, false));
  EXPECT_TRUE(RowAllowsNetwork(u"\\\\nas\\x", s, true));
  EXPECT_FALSE(RowAllowsNetwork(u"\\\\", s, true));
  s.listnetworkicons = true;
  EXPECT_TRUE(RowAllowsNetwork(u"\\\\", s, false));
  EXPECT_EQ(RowIconSize(s), kIconSizeLarge);
  s.listrowheight = 32;
  EXPECT_EQ(RowIconSize(s), kIconSizeSmall);
}

TEST(SelectionOverlay, RefillsOnlyOnChange) {
  TSelectionOverlayState st;
  auto a = st.Next(300, 33, 0xFF, 150);
  EXPECT_TRUE(a.refill && a.newAlpha);
  EXPECT_EQ(a.alpha, 150);
  auto b = st.Next(300, 33, 0xFF, 150);
  EXPECT_FALSE(b.refill || b.newAlpha);
  auto c = st.Next(300, 33, 0xFF, 400);  // clamped
  EXPECT_FALSE(c.refill);
  EXPECT_TRUE(c.newAlpha);
  EXPECT_EQ(c.alpha, 255);
  EXPECT_TRUE(st.Next(300, 17, 0xFF, 255).refill);
  EXPECT_TRUE(st.Next(300, 17, 0xFE, 255).refill);
}

}  // namespace
}  // namespace qx
