/*
 * Pins down the stored text forms of items: one-line tag records for shell items, blocks between
 * repeated tokens, extension masks and quoted scan folder entries. The tests feed literal text to
 * free functions and compare exact results, so a change of the format itself shows up and not only
 * a broken round trip. They share no state.
 */
#include "store/ItemLines.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(ItemLines, ShellItemRoundTrip) {
  TMyShellItem item;
  item.name = u"Notes <draft>";
  item.root = u"C:\\Docs\\";
  item.path = u"C:\\Docs\\notes.txt";
  item.ps = "A0123";
  // Set to a value other than the default to show that the line does not carry it: it reads back
  // as 0.
  item.mtype = 7;
  const String line = ShellItemToTags(&item);
  EXPECT_EQ(line,
            u"<exet>1</exet><exe1>Notes <draft></exe1><exe2>C:\\Docs\\</exe2>"
            u"<exe3>C:\\Docs\\notes.txt</exe3><exe4>A0123</exe4>");
  auto back = ShellItemFromTags(line);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->name, item.name);  // "<" in a value survives
  EXPECT_EQ(back->root, item.root);
  EXPECT_EQ(back->path, item.path);
  EXPECT_EQ(back->ps, item.ps);
  EXPECT_EQ(back->mtype, 0);
  EXPECT_EQ(back->liconid, kIconNotLookedUp);
  EXPECT_EQ(back->siconid, kIconNotLookedUp);
}

TEST(ItemLines, NotAShellItemLine) {
  EXPECT_EQ(ShellItemFromTags(u"<exet>0</exet><exe1>x</exe1>"), nullptr);
  // Values that overlap another tag come from a damaged line: read as an
  // item, it would be written back longer on every save.
  EXPECT_EQ(ShellItemFromTags(u"<exet>1</exet><exe1>a<exe3>b</exe1><exe2>r</exe2><exe3>p</exe3>"), nullptr);
  EXPECT_EQ(ShellItemFromTags(u"<exet>1</exet><exe3>C:\\x</exe1></exe3><exe4>q</exe4>"), nullptr);
  EXPECT_EQ(ShellItemFromTags(u"plain text"), nullptr);
  TMySimpleItem simple;
  EXPECT_EQ(ShellItemToTags(&simple), u"");
  EXPECT_EQ(ShellItemToTags(nullptr), u"");
  // A value without its closing tag reads as empty.
  EXPECT_EQ(GetTagValue(u"exe1", u"<exe1>open"), u"");
}

TEST(ItemLines, DelimitedBlocks) {
  struct Case {
    const char16_t* text;
    const char16_t* value;
    const char16_t* removed;
  };
  // Both tokens must be present. With only one, the value is empty and the text comes back
  // unchanged.
  const Case cases[] = {
      {u"$SOUND$a.wav$SOUND$ rest", u"a.wav", u" rest"},
      {u"x $sound$b$sound$", u"b", u"x "},        // lower-case spelling is rewritten
      {u"$SOUND$only one", u"", u"$SOUND$only one"},
      {u"no token", u"", u"no token"},
      {u"$SOUND$$SOUND$", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDelimitedValue(u"$SOUND$", c.text), c.value) << ToUtf8(c.text);
    EXPECT_EQ(RemoveDelimitedValue(u"$SOUND$", c.text), c.removed) << ToUtf8(c.text);
  }
}

TEST(ItemLines, ExtensionMasks) {
  // An empty mask stands for no filter, so "*" and an empty list give the same result.
  EXPECT_EQ(ExtensionsToMask(u"exe;LNK"), u".exe.lnk");
  EXPECT_EQ(ExtensionsToMask(u"*"), u"");
  EXPECT_EQ(ExtensionsToMask(u""), u"");
  EXPECT_EQ(ExtensionsToMask(u"txt"), u".txt");
}

TEST(ItemLines, ScanDirsRoundTrip) {
  // Path and extensions come back in lower case. An entry counts only once its "|" is read, which
  // is why the formatted text ends with one too.
  auto items = ParseScanDirs(u"\"C:\\Tools\",\"EXE;lnk\",\"2\"|\"d:\\a b\",\"*\",\"0\"|\"dropped\",\"x\",\"1\"");
  ASSERT_EQ(items.size(), 2u);  // the last entry has no closing "|"
  EXPECT_EQ(items[0].path, u"c:\\tools");
  EXPECT_EQ(items[0].extensions, u"exe;lnk");
  EXPECT_EQ(items[0].level, u"2");
  EXPECT_EQ(items[1].path, u"d:\\a b");
  EXPECT_EQ(FormatScanDirs(items), u"\"c:\\tools\",\"exe;lnk\",\"2\"|\"d:\\a b\",\"*\",\"0\"|");
  EXPECT_TRUE(ParseScanDirs(u"").empty());
}
