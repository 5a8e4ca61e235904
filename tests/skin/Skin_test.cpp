/*
 * Writes small skin files, reads them with ReadSkinFile and checks what reaches the settings, the
 * skin state, the layout and the host. The fixture SkinTest owns these objects and hands them to
 * the reader by way of a context, so values carry over from one read to the next within a test.
 * The newSkin flag decides how much is read: a new skin also sets the user's settings, while a
 * later application takes mainly the state and layout keys. Pictures, notes and messages go to a
 * fake host that records them.
 */
#include "skin/Skin.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {
namespace {

// Red goes in the lowest byte, as in a Windows COLORREF, so Rgb(0x10, 0x20, 0x30) is 0x302010 and
// not the 0x102030 that a skin file spells.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Records what the reader asks of its host. A picture load is recorded even when loadSucceeds is
// false, so loads counts attempts, not successes.
struct FakeSkinHost : ISkinHost {
  struct Load {
    String file;
    bool premultiplied;
  };
  std::vector<Load> loads;
  StringList notes, messages;
  bool loadSucceeds = true;
  bool LoadLauncherPicture(const String& file, bool premultipliedPng) override {
    loads.push_back({file, premultipliedPng});
    return loadSucceeds;
  }
  void ShowSkinNote(const String& text) override { notes.push_back(text); }
  void ShowMessage(const String& text) override { messages.push_back(text); }
};

// A program folder with a "skins" folder, settings and the reader's context.
class SkinTest : public ::testing::Test {
 protected:
  qxtest::TempDir dir;
  TSettings settings;
  // Built from settings, so it must stay declared after them: members are initialised in the order
  // of declaration.
  TSkinState state = DefaultSkinState(settings);
  TSkinLayout layout;
  FakeSkinHost host;
  bool scaled = false, dialogOpen = false, resizing = false;

  SkinTest() { ForceDirectories(Skins()); }
  String Skins() const { return dir.str() + u"skins/"; }
  // Adds the section header, so callers pass only the key lines. Writing the same name again
  // replaces the earlier skin.
  String WriteSkin(const String& name, const String& body) {
    const String path = Skins() + name;
    EXPECT_TRUE(WriteTextFile(path, u"[skinvalues]\r\n" + body));
    return path;
  }
  void Touch(const String& name) { ASSERT_TRUE(WriteFileBytes(Skins() + name, "x")); }
  // The context is put together anew for every call, so a test can change scaled, dialogOpen or
  // resizing between two reads. The result tells whether a skin picture is in use, not whether the
  // file was read: a well-formed skin without a picture gives false.
  bool Read(const String& file, bool newSkin) {
    TSkinReadContext ctx{settings, state, host, dir.str(), scaled, dialogOpen, resizing};
    return ReadSkinFile(file, newSkin, layout, ctx);
  }
};

// Scaling is v * ppi / 96 and unscaling v * 96 / ppi, rounded to the nearest with halves away from
// zero. At 144, 93 scales to 139.5 and gives 140, and -3 scales to -4.5 and gives -5; 62 unscales
// to 41.33 and gives 41.
TEST(SkinDpi, ScalesAndUnscalesWithMulDivRounding) {
  struct Case { int v, ppi, scaled, unscaled; };
  const Case cases[] = {
      {62, 144, 93, 41},   {93, 144, 140, 62}, {477, 144, 716, 318},
      {11, 120, 14, 9},    {-3, 144, -5, -2},  {0, 144, 0, 0},
      {100, 96, 100, 100},
  };
  for (const Case& c : cases) {
    const TDpi dpi{true, c.ppi};
    EXPECT_EQ(dpi.Scale(c.v), c.scaled) << c.v << " at " << c.ppi;
    EXPECT_EQ(dpi.Unscale(c.v), c.unscaled) << c.v << " at " << c.ppi;
  }
  // With scaling switched off the ppi value is ignored in both directions.
  const TDpi unscaled{false, 144};
  EXPECT_EQ(unscaled.Scale(62), 62);
  EXPECT_EQ(unscaled.Unscale(93), 93);

  TSkinState st;
  st.borderSizeWindow = 3;
  // 3 * 144 / 96 is 4.5, which rounds up to 5.
  EXPECT_EQ(WindowBorderSize(st, TDpi{true, 144}), 5);
  EXPECT_EQ(ListBorderSize(st, TDpi{true, 144}), 3);
}

TEST_F(SkinTest, NewSkinMapsItsKeysOntoTheSettings) {
  settings.skintype = 2;
  // A width the user chose belongs to the old skin; taking a new one resets it to -1.
  settings.customwidth = 600;
  const String fixture = qxtest::TestData(u"skins/mapping.skn");
  EXPECT_FALSE(Read(fixture, true));  // no picture

  EXPECT_EQ(settings.skintype, 2);
  EXPECT_EQ(settings.customwidth, -1);
  EXPECT_EQ(uint32_t(settings.windowcolor), Rgb(0x10, 0x20, 0x30));
  // The input window follows the window colour here.
  EXPECT_EQ(settings.inputwindowcolor, settings.windowcolor);
  EXPECT_EQ(uint32_t(settings.textcolor), Rgb(0xA0, 0xB0, 0xC0));
  EXPECT_EQ(uint32_t(settings.fillcolor), Rgb(1, 2, 3));
  EXPECT_EQ(uint32_t(settings.arrowcolor), Rgb(4, 5, 6));
  EXPECT_EQ(uint32_t(settings.outlinecolor), Rgb(7, 8, 9));
  EXPECT_EQ(uint32_t(settings.titlecolor), Rgb(10, 11, 12));
  EXPECT_EQ(uint32_t(settings.listtitlecolor), ContrastShade(0, 138));
  EXPECT_TRUE(settings.showwordicon);
  EXPECT_FALSE(state.titleShown);
  EXPECT_FALSE(settings.autoshowhint);
  EXPECT_EQ(layout.iconOffset, 5);
  EXPECT_FALSE(settings.showcombo);
  EXPECT_EQ(settings.fontname, u"Verdana");
  EXPECT_EQ(settings.fontsize, 11);
  EXPECT_TRUE(settings.fontbold);
  EXPECT_EQ(settings.transactive, 200);
  EXPECT_EQ(settings.transinactive, 150);
  EXPECT_EQ(settings.maxvisible, 9);
  EXPECT_EQ(state.listFontName, u"Consolas");
  EXPECT_EQ(settings.listfontsize, 10);
  EXPECT_EQ(settings.listrowheight, 21);
  EXPECT_EQ(settings.listrowmode, 0);
  // 65280 is 255 << 8, pure green in the byte order of Rgb.
  EXPECT_EQ(settings.failcolor, 65280);
  EXPECT_EQ(settings.skinname, fixture);
  // Keys of every application.
  EXPECT_EQ(state.titleAlign, u"center");
  EXPECT_EQ(state.titlePrefix, u">> ");
  EXPECT_EQ(state.listWidth, 300);
  EXPECT_EQ(layout.iconLeft, 7);
  EXPECT_EQ(layout.iconTop, 8);
  EXPECT_EQ(state.listFillMode, u"stretch");
  EXPECT_EQ(state.listFocusBgColor, Rgb(0x11, 0x22, 0x33));
  EXPECT_EQ(state.listFocusTextColor, kWhite);
  EXPECT_EQ(state.listTextColor, uint32_t(settings.textcolor));
  EXPECT_EQ(state.titleFontSize, 8);
  EXPECT_TRUE(host.loads.empty());
}

TEST_F(SkinTest, DisplayTypeNamesIgnoreCaseAndUnknownNamesLeaveTheType) {
  struct Case { const char16_t* text; int before, after; };
  // The value before differs from the expected one for the known names, so a name that is not
  // recognised would show. "large" and the empty text must keep the type that was set.
  const Case cases[] = {{u"Medium", 4, 2}, {u"MINI", 4, 0}, {u"alpha", 0, 3}, {u"large", 1, 1}, {u"", 2, 2}};
  for (const Case& c : cases) {
    settings.skintype = c.before;
    Read(WriteSkin(u"t.skn", String(u"skintype=") + c.text + u"\r\n"), true);
    // Alpha without a skin picture falls back to scale.
    EXPECT_EQ(settings.skintype, c.after == 3 ? 4 : c.after) << ToUtf8(c.text);
  }
}

// Reading is not undone on an error: keys taken before the bad one stay, later ones keep their old
// values. The skin name is stored only when the reading gets through, so after a failure it still
// names the previous skin.
TEST_F(SkinTest, MalformedColourOrFailColourEndsTheReadingThere) {
  settings.fontname = u"Old";
  settings.skinname = u"previous.skn";
  EXPECT_FALSE(Read(WriteSkin(u"a.skn", u"windowcolor=#010101\r\ntextcolor=blue\r\nfontname=New\r\n"), true));
  EXPECT_EQ(uint32_t(settings.windowcolor), Rgb(1, 1, 1));  // read before the error
  EXPECT_EQ(settings.fontname, u"Old");
  EXPECT_EQ(settings.skinname, u"previous.skn");

  // The font name is taken before failcolor stops the reading. The note is therefore not shown and
  // titleWidth keeps its default of 100.
  EXPECT_FALSE(Read(WriteSkin(u"b.skn", u"fontname=New\r\nfailcolor=#ff0000\r\nmessage=hi\r\ntitlewidth=55\r\n"), true));
  EXPECT_EQ(settings.fontname, u"New");
  EXPECT_EQ(settings.failcolor, 255);
  EXPECT_TRUE(host.notes.empty());
  EXPECT_EQ(state.titleWidth, 100);
  EXPECT_EQ(settings.skinname, u"previous.skn");

  // A malformed colour among the keys of every application stops there too.
  EXPECT_FALSE(Read(WriteSkin(u"c.skn", u"titlewidth=55\r\nlistfocusbgcolor=#GG0000\r\nlistfillmode=stretch\r\n"), false));
  EXPECT_EQ(state.titleWidth, 55);
  EXPECT_EQ(state.listFillMode, u"tile");
}

TEST_F(SkinTest, PlainIntegersFollowTheIniDialect) {
  // An unreadable integer, unlike a bad colour, falls back to its default and reading goes on, so
  // the skin name is stored at the end. 12abc is rejected whole rather than read as 12, 0x10 is
  // hexadecimal for 16, and 2 counts as true.
  Read(WriteSkin(u"a.skn", u"fontsize=12abc\r\nlistitems=0x10\r\nfontbold=2\r\ntitlewidth=\r\n"), true);
  EXPECT_EQ(settings.fontsize, 8);  // unreadable: the table's default
  EXPECT_EQ(settings.maxvisible, 16);
  EXPECT_TRUE(settings.fontbold);
  EXPECT_EQ(state.titleWidth, 100);
  EXPECT_EQ(settings.skinname, Skins() + u"a.skn");
}

TEST_F(SkinTest, SkinNamesResolveThroughTheProgramFolder) {
  WriteSkin(u"blue.skn", u"fontname=Blue\r\n");
  // The last two names do not lead to the file directly: a bare name, and a path whose folder does
  // not exist, are both found by their file name in the skins folder.
  for (const String& name : {String(u"$H$\\skins\\blue.skn"), String(u"$h$/skins/blue.skn"), String(u"blue.skn"),
                            String(u"/nowhere/else/blue.skn")}) {
    // Cleared on each pass, otherwise the "Blue" of the previous name would hide a failed lookup.
    settings.fontname.clear();
    Read(name, true);
    EXPECT_EQ(settings.fontname, u"Blue") << ToUtf8(name);
  }
  // $D$ stands for the program's drive without a backslash and $H$ for its folder without the
  // trailing one, in either case of letter. Joined, they give C: followed by C:\Prog.
  EXPECT_EQ(ExpandSkinPath(u"$d$\\x.skn", u"C:\\Prog\\"), u"C:\\x.skn");
  EXPECT_EQ(ExpandSkinPath(u"$D$$H$", u"C:\\Prog\\"), u"C:C:\\Prog");
  // A relative name is the program's, as the skin page stores the shipped skins.
  EXPECT_EQ(ExpandSkinPath(u"skins\\scale_dark.skn", u"C:\\Prog\\"), u"C:\\Prog\\skins\\scale_dark.skn");
  // A network path is already absolute and must not get the program's folder in front.
  EXPECT_EQ(ExpandSkinPath(u"\\\\server\\s.skn", u"C:\\Prog\\"), u"\\\\server\\s.skn");

  settings.skintype = 2;
  // A skin that cannot be found does not leave the type alone: it falls back from 2 to 4.
  EXPECT_FALSE(Read(u"missing.skn", true));
  EXPECT_EQ(settings.skintype, 4);
}

TEST_F(SkinTest, ScaledBuildRefusesSmallTypesInTheDialogAndLaysAlphaOutAsScale) {
  scaled = true;
  dialogOpen = true;
  // The picture really exists, so the empty load list further down comes from the scaled layout
  // and not from a missing file.
  Touch(u"back.png");
  settings.showwordicon = false;
  settings.showcombo = true;
  const TSettings before = settings;
  // The refusal comes before the other keys are applied, so the user keeps the complete previous
  // look and sees one message.
  EXPECT_FALSE(Read(WriteSkin(u"mini.skn", u"skintype=mini\r\ntextcolor=#FFFFFF\r\nfontname=Mini\r\n"), true));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], kHighDpiSkinMessage);
  EXPECT_EQ(settings.skintype, before.skintype);
  EXPECT_EQ(settings.textcolor, before.textcolor);
  EXPECT_EQ(settings.showcombo, before.showcombo);
  EXPECT_EQ(settings.showwordicon, before.showwordicon);
  EXPECT_EQ(settings.skinname, before.skinname);

  // Both flags start opposite to what the alpha skin must leave behind, so the checks show that
  // they were set.
  settings.showwordicon = false;
  settings.showcombo = true;
  // Alpha also brings up a message in the dialog, but it is not refused: the colours are read, the
  // type becomes 4 and the picture is not loaded.
  EXPECT_FALSE(Read(WriteSkin(u"alpha.skn", u"skintype=alpha\r\ntextcolor=#FFFFFF\r\nskinpicture=back.png\r\n"), true));
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(uint32_t(settings.textcolor), kWhite);
  EXPECT_TRUE(settings.showwordicon);
  EXPECT_FALSE(settings.showcombo);
  EXPECT_EQ(settings.skintype, 4);
  EXPECT_TRUE(host.loads.empty());

  // Outside the dialog nothing is refused.
  dialogOpen = false;
  Read(WriteSkin(u"mini2.skn", u"skintype=mini\r\nfontname=Mini\r\n"), true);
  EXPECT_EQ(settings.fontname, u"Mini");
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(SkinTest, SkinPictureOfMediumAndAlphaTypes) {
  Touch(u"alpha.png");
  Touch(u"medium.JPG");
  Touch(u"anim.gif");
  settings.showwordicon = false;
  // Both widths are given, and showicon=0 selects editwidthnoicon, so the width becomes 280 and
  // not 300. edittop is left out, and -1 marks it as not given.
  EXPECT_TRUE(Read(WriteSkin(u"a.skn", u"skintype=alpha\r\nshowicon=0\r\nskinpicture=alpha.png\r\neditwidth=300\r\n"
                                       u"editwidthnoicon=280\r\neditleft=20\r\npaddingtop=4\r\n"), true));
  ASSERT_EQ(host.loads.size(), 1u);
  EXPECT_EQ(host.loads[0].file, Skins() + u"alpha.png");
  EXPECT_TRUE(host.loads[0].premultiplied);
  EXPECT_EQ(settings.skintype, 3);
  EXPECT_EQ(settings.width, 280);
  EXPECT_EQ(layout.editLeft, 20);
  EXPECT_EQ(layout.paddingTop, 4);
  EXPECT_EQ(layout.editTop, -1);

  host.loads.clear();
  // Medium also takes a JPG, with the ending in any case, and is loaded without premultiplied
  // alpha.
  EXPECT_TRUE(Read(WriteSkin(u"m.skn", u"skintype=medium\r\nshowicon=1\r\nskinpicture=medium.JPG\r\n"), true));
  ASSERT_EQ(host.loads.size(), 1u);
  EXPECT_FALSE(host.loads[0].premultiplied);

  // A picture of another kind, or one that fails to load, turns alpha into scale.
  for (const char16_t* pic : {u"anim.gif", u"gone.png"}) {
    EXPECT_FALSE(Read(WriteSkin(u"g.skn", String(u"skintype=alpha\r\nskinpicture=") + pic + u"\r\n"), true));
    EXPECT_EQ(settings.skintype, 4) << ToUtf8(pic);
  }
  // The file passes the checks on name and kind this time; only the host's answer turns alpha into
  // scale.
  host.loadSucceeds = false;
  EXPECT_FALSE(Read(WriteSkin(u"h.skn", u"skintype=alpha\r\nskinpicture=alpha.png\r\n"), true));
  EXPECT_EQ(settings.skintype, 4);
}

// outside.png exists one level above the skins folder, so a refusal cannot come from a missing
// file. pics/../../outside.png begins inside the folder but leads out: the first step up cancels
// pics, the second leaves skins.
TEST_F(SkinTest, PictureNamesMustStayInsideTheSkinFolder) {
  ForceDirectories(Skins() + u"pics");
  Touch(u"pics/ok.bmp");
  ASSERT_TRUE(WriteFileBytes(dir.str() + u"outside.png", "x"));
  const String outsideAbs = dir.str() + u"outside.png";
  struct Case { String name; bool loaded; };
  const Case cases[] = {
      {u"pics\\ok.bmp", true}, {u"pics/ok.bmp", true}, {u"..\\outside.png", false},
      {u"pics/../../outside.png", false}, {outsideAbs, false}, {u"\\\\server\\share\\x.png", false},
  };
  for (const Case& c : cases) {
    host.loads.clear();
    // The tile picture and the default icon get the same name, because both keys must obey the
    // same rule.
    Read(WriteSkin(u"p.skn", u"skintype=scale\r\nskintilepicture=" + c.name + u"\r\nicondefault=" + c.name + u"\r\n"), true);
    EXPECT_EQ(host.loads.size(), c.loaded ? 1u : 0u) << ToUtf8(c.name);
    EXPECT_EQ(state.defaultIcon.empty(), !c.loaded) << ToUtf8(c.name);
  }
}

// With cover or centermerge, one picture spans launcher and list, which requires a list that drops
// down automatically and does not behave like a dropdown. Otherwise the position is reduced to the
// list alone: cover becomes coverlist, centermerge becomes center. While resizing, the picture
// counts as in use but is not loaded again. The list's own picture path is stored in every case.
TEST_F(SkinTest, ListTilePictureSharesTheLauncherPictureOnlyWithAListShownBelow) {
  Touch(u"tile.png");
  struct Case {
    const char16_t* position;
    bool autodropdown, behaves, resizing;
    bool result;
    size_t loads;
    const char16_t* finalPosition;
  };
  const Case cases[] = {
      {u"cover", true, false, false, true, 1, u"cover"},
      {u"CenterMerge", true, false, false, true, 1, u"centermerge"},
      {u"cover", true, false, true, true, 0, u"cover"},
      {u"cover", true, true, false, false, 0, u"coverlist"},
      {u"centermerge", false, false, false, false, 0, u"center"},
      {u"merge", true, false, false, false, 0, u"merge"},
  };
  for (const Case& c : cases) {
    host.loads.clear();
    // The reader writes the reduced position back into the state, so each case needs a fresh one.
    state = DefaultSkinState(settings);
    settings.skintype = 4;
    settings.autodropdown = c.autodropdown;
    settings.listbehaveslikedropdown = c.behaves;
    resizing = c.resizing;
    const String skin = WriteSkin(u"l.skn", String(u"listtilepictureposition=") + c.position + u"\r\nlisttilepicture=tile.png\r\n");
    EXPECT_EQ(Read(skin, false), c.result) << ToUtf8(c.position);
    EXPECT_EQ(host.loads.size(), c.loads) << ToUtf8(c.position);
    EXPECT_EQ(state.listTilePosition, c.finalPosition);
    EXPECT_EQ(state.listTilePicture, Skins() + u"tile.png");
  }
  // With a big list tile the launcher tile is not read; otherwise it is.
  host.loads.clear();
  state = DefaultSkinState(settings);
  settings.autodropdown = true;
  settings.listbehaveslikedropdown = false;
  resizing = false;
  Touch(u"bar.bmp");
  EXPECT_TRUE(Read(WriteSkin(u"k.skn", u"listtilepictureposition=cover\r\nlisttilepicture=tile.png\r\nskintilepicture=bar.bmp\r\n"), false));
  ASSERT_EQ(host.loads.size(), 1u);
  EXPECT_EQ(host.loads[0].file, Skins() + u"tile.png");
  // Type 4 keys are ignored for the other display types.
  settings.skintype = 1;
  state = DefaultSkinState(settings);
  Read(WriteSkin(u"n.skn", u"listtilepicture=tile.png\r\nbordersizewindow=5\r\n"), false);
  EXPECT_TRUE(state.listTilePicture.empty());
  EXPECT_EQ(state.borderSizeWindow, 2);
}

TEST_F(SkinTest, AutomaticListTitleColourIsReadOnEveryApplication) {
  settings.textbackcolor = 0;
  const String skin = WriteSkin(u"a.skn", u"titletextcolor=#00FF00\r\n");
  // This special value asks for an automatic colour. While it is set, the title colour is read
  // even with newSkin false, and the list title gets a computed shade in place of the marker.
  settings.listtitlecolor = kAutoListTitleColor;
  Read(skin, false);
  EXPECT_EQ(uint32_t(settings.titlecolor), Rgb(0, 255, 0));
  EXPECT_EQ(uint32_t(settings.listtitlecolor), ContrastShade(0, 138));

  // With an ordinary colour in place, the same skin file leaves both values as they are.
  settings.listtitlecolor = 77;
  settings.titlecolor = 5;
  Read(skin, false);
  EXPECT_EQ(settings.titlecolor, 5);
  EXPECT_EQ(settings.listtitlecolor, 77);
}

TEST_F(SkinTest, SkinNoteIsShownOnlyForANewSkin) {
  const String skin = WriteSkin(u"a.skn", u"message=Made by someone\r\n");
  // The read for an already chosen skin comes first, while notes is still empty, so a note shown
  // by mistake would be seen.
  Read(skin, false);
  EXPECT_TRUE(host.notes.empty());
  Read(skin, true);
  ASSERT_EQ(host.notes.size(), 1u);
  EXPECT_EQ(host.notes[0], u"Made by someone");
}

// The onewindow flag alone is not enough: it stays set here, but type 3 rules the one-window form
// out.
TEST(SkinHelpers, SmallRules) {
  TSettings s;
  s.onewindow = true;
  EXPECT_TRUE(IsOneWindowSkin(s));
  s.skintype = 3;
  EXPECT_FALSE(IsOneWindowSkin(s));
}

}  // namespace
}  // namespace qx
