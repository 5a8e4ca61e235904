/*
 * Checks what is saved to a skin file and read back, which display style a choice ends in, and how
 * the list wizard sizes rows and reads a row count. The file tests go through Save, which fills
 * saved.skn in a temporary folder from the settings and the chosen groups; the result is then read
 * with ReadSkinFile or straight from the ini keys. Save reuses that one name, so a result has to
 * be inspected before the next call. The choice and wizard tests are tables of inputs and expected
 * results that need no files.
 */
#include "settings/VisualSkin.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "skin/Skin.h"
#include "support/TextFile.h"

namespace qx {
namespace {

// Notes and messages land in one list, so a single empty check shows that reading raised neither.
// Loading a picture always fails here.
struct QuietSkinHost : ISkinHost {
  StringList messages;
  bool LoadLauncherPicture(const String&, bool) override { return false; }
  void ShowSkinNote(const String& text) override { messages.push_back(text); }
  void ShowMessage(const String& text) override { messages.push_back(text); }
};

// The braces start each flag at false, so groups not named stay off. Indexes must lie between 0
// and 7, matching the eight flags of kAll.
TVisualSaveGroups Only(std::initializer_list<int> checked) {
  TVisualSaveGroups g{};
  for (int i : checked) g[size_t(i)] = true;
  return g;
}
constexpr TVisualSaveGroups kAll = {true, true, true, true, true, true, true, true};

// Settings far from every default, so that a value read back cannot come
// from the reader's own fallback.
TSettings Styled() {
  TSettings s;
  s.textcolor = 0x102030;
  s.textbackcolor = 0x405060;
  s.inputwindowcolor = 0x708090;
  s.windowcolor = 0xA0B0C0;
  s.arrowcolor = 0x0000FF;
  s.outlinecolor = 0x00FF00;
  s.fillcolor = 0xFF0000;
  s.titlecolor = 0x123456;
  s.listtitlecolor = 0x654321;
  s.skintype = 1;
  s.width = 321;
  s.transactive = 200;
  s.transinactive = 90;
  s.showwordicon = false;
  s.showcombo = false;
  s.fontname = u"Courier New";
  s.fontsize = 14;
  s.fontbold = true;
  return s;
}

class VisualSkinTest : public ::testing::Test {
 protected:
  qxtest::TempDir dir;
  String Save(const TSettings& s, const TVisualSaveGroups& groups, const String& current = {}) {
    const String file = dir.file(u"saved.skn");
    TMemIniFile ini(file);
    ini.Clear();
    // The list text colour travels as an argument of its own and comes back in the skin state, not
    // in TSettings. Nothing reaches the disk until UpdateFile.
    WriteVisualSkin(ini, s, 0xABCDEF, groups, current);
    EXPECT_TRUE(ini.UpdateFile());
    return file;
  }
  StringList Keys(const String& file) {
    StringList keys;
    TMemIniFile(file).ReadSection(kSkinSection, keys);
    return keys;
  }
};

// What the page saves, the skin reader takes back as the same settings.
TEST_F(VisualSkinTest, SavedSkinReadsBackAsTheSameSettings) {
  const TSettings saved = Styled();
  const String file = Save(saved, kAll);

  TSettings read;  // the defaults
  // The context refers to read and state, and the file's values arrive there, so both must outlive
  // the call to ReadSkinFile.
  TSkinState state = DefaultSkinState(read);
  TSkinLayout layout;
  QuietSkinHost host;
  TSkinReadContext ctx{read, state, host, dir.str(), false, false, false};
  ReadSkinFile(file, true, layout, ctx);

  EXPECT_EQ(read.textcolor, saved.textcolor);
  EXPECT_EQ(read.textbackcolor, saved.textbackcolor);
  EXPECT_EQ(read.inputwindowcolor, saved.inputwindowcolor);
  EXPECT_EQ(read.windowcolor, saved.windowcolor);
  EXPECT_EQ(read.arrowcolor, saved.arrowcolor);
  EXPECT_EQ(read.outlinecolor, saved.outlinecolor);
  EXPECT_EQ(read.fillcolor, saved.fillcolor);
  EXPECT_EQ(read.titlecolor, saved.titlecolor);
  EXPECT_EQ(read.listtitlecolor, saved.listtitlecolor);
  EXPECT_EQ(state.listTextColor, 0xABCDEFu);
  EXPECT_EQ(read.skintype, saved.skintype);
  EXPECT_EQ(read.transactive, saved.transactive);
  EXPECT_EQ(read.transinactive, saved.transinactive);
  EXPECT_EQ(read.showwordicon, saved.showwordicon);
  EXPECT_EQ(read.showcombo, saved.showcombo);
  EXPECT_EQ(read.fontname, saved.fontname);
  EXPECT_EQ(read.fontsize, saved.fontsize);
  EXPECT_EQ(read.fontbold, saved.fontbold);
  EXPECT_EQ(read.skinname, file);
  EXPECT_TRUE(host.messages.empty());
  // The width is read only beside a picture; the file holds it all the same.
  EXPECT_EQ(TMemIniFile(file).ReadInteger(kSkinSection, u"editwidth", 0), 321);
}

TEST_F(VisualSkinTest, EachGroupWritesOnlyItsKeys) {
  const TSettings s = Styled();
  EXPECT_EQ(Keys(Save(s, Only({0}))),
            (StringList{u"textcolor", u"textbackcolor", u"inputwindowcolor", u"windowcolor", u"buttonarrowcolor",
                        u"buttonoutlinecolor", u"buttonfillcolor", u"titletextcolor", u"listtextcolor",
                        u"listtitlecolor"}));
  // Colours are held with red in the lowest byte and written in the order red, green, blue:
  // 0x102030 has red 30, green 20 and blue 10, which gives "#302010".
  EXPECT_EQ(TMemIniFile(dir.file(u"saved.skn")).ReadString(kSkinSection, u"textcolor", u""), u"#302010");
  EXPECT_EQ(Keys(Save(s, Only({1, 2}))), (StringList{u"skintype", u"editwidth"}));
  EXPECT_EQ(Keys(Save(s, Only({4, 5, 6, 7}))),
            (StringList{u"transactive", u"transinactive", u"showicon", u"showcombo", u"fontname", u"fontsize",
                        u"fontbold"}));
  // Saving empties the file first: an older key does not survive.
  EXPECT_EQ(Keys(Save(s, Only({5}))), StringList{u"showicon"});
}

// The display style of a skin display takes the skin's layout with it.
TEST_F(VisualSkinTest, DisplayStyleOfASkinDisplayCopiesTheCurrentSkinsLayout) {
  const String current = dir.file(u"current.skn");
  ASSERT_TRUE(WriteTextFile(current,
                            u"[skinvalues]\r\nskinpicture=back.png\r\neditwidth=250\r\nedittop=7\r\nuselist=5\r\n"
                            u"listfocusbgcolor=#FF0000\r\nunrelated=1\r\n"));
  TSettings s = Styled();
  // Type 2 is written as "medium" and, unlike type 1 further down, brings the layout keys of the
  // current skin along.
  s.skintype = 2;
  s.skinname = current;

  TMemIniFile saved(Save(s, Only({1, 2}), current));
  EXPECT_EQ(saved.ReadString(kSkinSection, u"skintype", u""), u"medium");
  EXPECT_EQ(saved.ReadString(kSkinSection, u"skinpicture", u""), u"back.png");
  EXPECT_EQ(saved.ReadString(kSkinSection, u"editwidth", u""), u"250");  // the skin's, not the setting's
  EXPECT_EQ(saved.ReadString(kSkinSection, u"edittop", u""), u"7");
  EXPECT_EQ(saved.ReadString(kSkinSection, u"listfocusbgcolor", u""), u"#FF0000");
  EXPECT_EQ(saved.ReadString(kSkinSection, u"uselist", u""), u"1");  // as a Boolean
  EXPECT_FALSE(saved.ValueExists(kSkinSection, u"unrelated"));

  // A small display saves its style alone; without a skin file nothing is copied.
  s.skintype = 1;
  EXPECT_EQ(Keys(Save(s, Only({1}), current)), StringList{u"skintype"});
  s.skintype = 2;
  s.skinname = dir.file(u"gone.skn");
  EXPECT_EQ(Keys(Save(s, Only({3}), s.skinname)), StringList{});
}

TEST(VisualSkinType, ChoicesKeepTheRulesOfEachBuild) {
  struct Case {
    int chosen, remembered;
    bool scaled;
    int index;
    const char16_t* message;
    bool clearSkin;
  };
  // Unscaled, 0 and 2 are accepted and clear the skin, 4 is accepted without clearing, and 3
  // stands only if it was remembered; otherwise the index falls back, so 3 chosen from 1 yields 1
  // and a message. Scaled, the choices 0 and 3 both end in 4 with a message, even when 3 was
  // remembered.
  const Case cases[] = {
      {0, 4, false, 0, u"", true},
      {2, 3, false, 2, u"", true},
      {3, 4, false, 4, kAlphaNeedsSkinMessage, false},
      {3, 1, false, 1, kAlphaNeedsSkinMessage, false},
      {3, 3, false, 3, u"", false},
      {4, 0, false, 4, u"", false},
      {0, 4, true, 4, kOnlyScaleMessage, false},
      {3, 3, true, 4, kOnlyScaleMessage, false},
      {4, 4, true, 4, u"", false},
  };
  for (const Case& c : cases) {
    const TSkinTypeChoice r = ChooseSkinType(c.chosen, c.remembered, c.scaled);
    SCOPED_TRACE(testing::Message() << c.chosen << " from " << c.remembered << (c.scaled ? " scaled" : ""));
    EXPECT_EQ(r.index, c.index);
    EXPECT_EQ(r.message, String(c.message));
    EXPECT_EQ(r.clearSkin, c.clearSkin);
  }
  EXPECT_EQ(SkinTypeText(3), u"alpha");
  EXPECT_EQ(SkinTypeFromText(SkinTypeText(0)), 0);
}

TEST(VisualListWizard, RowsFollowTheFontHeight) {
  struct Case {
    TListLayout layout;
    int height;
    TListRows rows;
  };
  // These are the rows passed in. The Single and Name cases start from 33 too, so their results
  // must come from the font height. The expected row height fits the font height plus 4: 20 gives
  // 24, 24 gives 28, and 12 gives 16, which is raised to 17. At 25 the sum of 29 passes 28 and the
  // row becomes 33. Double keeps 33, and only the last number shrinks, from 12 at height 19 to 10
  // at 22.
  const TListRows doubled{33, 0, 12};
  const TListRows single{33, 0, 12};
  const Case cases[] = {
      {TListLayout::Single, 12, {17, 0, 23}},
      {TListLayout::Single, 10, {17, 0, 23}},   // never below 17
      {TListLayout::Name, 20, {24, 0, 16}},
      {TListLayout::Single, 24, {28, 0, 14}},
      {TListLayout::Single, 25, {33, 1, 12}},   // above 28: two-line rows
      {TListLayout::Double, 19, {33, 0, 12}},
      {TListLayout::Double, 20, {33, 0, 11}},
      {TListLayout::Double, 22, {33, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(ListWizardRows(c.layout, c.height, c.layout == TListLayout::Double ? doubled : single), c.rows);
  }
}

// Reading stops at the first character that is not a digit, after an optional minus. Text without
// leading digits gives 0, and a value too large for 32 bits is held at INT32_MAX instead of
// wrapping.
TEST(VisualListWizard, RowCountReadsLeadingDigits) {
  const std::pair<const char16_t*, int32_t> cases[] = {
      {u"15", 15}, {u"15 rows", 15}, {u"abc", 0}, {u"", 0}, {u"-3", -3}, {u"99999999999", INT32_MAX},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(LeadingNumber(text), value) << ToUtf8(text);
}

}  // namespace
}  // namespace qx
