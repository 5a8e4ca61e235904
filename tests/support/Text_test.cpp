/*
 * Checks the string helpers and the text file helpers against fixed expectations: UTF-8
 * conversion, case mapping, trimming and splitting, number conversion, then whole files written
 * and read back. The string tests are plain calls on literals, except the float test, which
 * changes a decimal separator shared by later calls and has to put it back. The file tests make
 * their own temporary folder, and they use ASSERT where a later step needs what an earlier one
 * wrote.
 */
#include "support/Text.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

TEST(Text, Utf8RoundTripAndInvalidBytes) {
  // One character for each UTF-8 length from one to four bytes. The last but one is a surrogate
  // pair in String, so the round trip also splits and rejoins a pair.
  const String s = u"a\u00e4\u20ac\U0001F600z";
  EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  EXPECT_EQ(ToUtf8(u"\u00e4"), "\xC3\xA4");
  // Truncated sequence, overlong form and a lone continuation byte.
  EXPECT_EQ(FromUtf8("a\xE2\x82"), u"a\uFFFD\uFFFD");
  // One replacement for each rejected byte: C0 cannot start a valid sequence, and AF is then a
  // continuation byte without a lead.
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf8("\x80x"), u"\uFFFDx");
  // A lone surrogate has no UTF-8 form and is written as U+FFFD, so such a string does not survive
  // a round trip.
  EXPECT_EQ(ToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, CaseMapping) {
  // UpperAZ leaves the umlaut as it is; UpperCase on the next line also maps Latin, Cyrillic and
  // Greek letters.
  EXPECT_EQ(UpperAZ(u"abc\u00e4"), u"ABC\u00e4");
  EXPECT_EQ(UpperCase(u"abc\u00e4\u00fc\u00f6\u0444\u03b1"), u"ABC\u00c4\u00dc\u00d6\u0424\u0391");
  EXPECT_EQ(LowerCase(u"\u00c4\u0152\u0424"), u"\u00e4\u0153\u0444");
  EXPECT_TRUE(SameText(u"Stra\u00dfe", u"STRA\u00dfE"));
  EXPECT_TRUE(SameText(u"\u00c4rger", u"\u00e4RGER"));
  EXPECT_FALSE(SameText(u"ab", u"abc"));
  EXPECT_LT(CompareText(u"abc", u"ABD"), 0);
  EXPECT_TRUE(StartsText(u"HeL", u"hello"));
  EXPECT_TRUE(EndsText(u"LO", u"hello"));
  EXPECT_EQ(PosText(u"LL", u"hello"), 2u);
  EXPECT_EQ(PosText(u"x", u"hello"), String::npos);
}

TEST(Text, TrimSplitReplace) {
  EXPECT_EQ(Trim(u"\t  a b \r\n"), u"a b");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a "), u"  a");
  EXPECT_TRUE(IsBlank(u" \t"));
  EXPECT_EQ(ReplaceAll(u"a||b||", u"||", u"-"), u"a-b-");
  EXPECT_EQ(ReplaceAllText(u"aXbxc", u"x", u"_"), u"a_b_c");
  // A separator at the end gives one more, empty piece. SplitLines differs: a final line break
  // adds no empty line.
  EXPECT_EQ(Split(u"a||b||", u"||"), (StringList{u"a", u"b", u""}));
  EXPECT_EQ(Join({u"a", u"b"}, u","), u"a,b");
  EXPECT_EQ(SplitLines(u"a\r\nb\nc\rd\r\n"), (StringList{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(SplitLines(u"a\n\nb"), (StringList{u"a", u"", u"b"}));
}

TEST(Text, IntegerConversion) {
  struct Case { const char16_t* text; std::optional<int32_t> value; };
  // A blank is accepted in front but not behind, and 2147483648, one past the largest value, gives
  // no value instead of wrapping.
  const Case cases[] = {
      {u"42", 42},          {u"-17", -17},        {u"+5", 5},
      {u"$1F", 31},         {u"0x1f", 31},        {u" 7", 7},
      {u"", std::nullopt},  {u"12abc", std::nullopt}, {u"-", std::nullopt},
      {u"2147483647", 2147483647}, {u"-2147483648", INT32_MIN},
      {u"2147483648", std::nullopt}, {u"$", std::nullopt}, {u"7 ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << ToUtf8(c.text);
  EXPECT_EQ(StrToIntDef(u"x", -1), -1);
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
}

TEST(Text, HexDigitValueReadsOnlyAsciiHexDigits) {
  const struct {
    char16_t c;
    int value;
  } cases[] = {
      {u'0', 0},   {u'9', 9},   {u'A', 10},  {u'F', 15},  {u'a', 10},    {u'f', 15},
      // the neighbours of each range
      {u'/', -1},  {u':', -1},  {u'@', -1},  {u'G', -1},  {u'`', -1},    {u'g', -1},
      // digits of other scripts and the full-width forms are no hex digits
      {u'\u0660', -1}, {u'\uFF10', -1}, {u'\uFF21', -1}, {u' ', -1}, {u'\0', -1}, {u'\uFFFF', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.c), c.value) << int(c.c);
}

TEST(Text, FloatText) {
  EXPECT_EQ(FloatToStr(1.5), u"1.5");
  EXPECT_EQ(FloatToStr(3.0), u"3");
  // In binary the sum is slightly above 0.3, so the text has to be rounded to fewer digits than a
  // double can show.
  EXPECT_EQ(FloatToStr(0.1 + 0.2), u"0.3");
  EXPECT_EQ(FloatToStr(1e20), u"1E20");
  EXPECT_EQ(FloatToStr(0.00001), u"1E-5");
  EXPECT_EQ(FloatToStr(-2.25), u"-2.25");
  EXPECT_EQ(TryStrToFloat(u" 2.5 "), 2.5);
  EXPECT_EQ(TryStrToFloat(u"2,5"), std::nullopt);
  // Reading and writing both follow this setting. It outlives the test, so it is set back to a
  // point below.
  SetDecimalSeparator(u',');
  EXPECT_EQ(TryStrToFloat(u"2,5"), 2.5);
  EXPECT_EQ(FloatToStr(2.5), u"2,5");
  SetDecimalSeparator(u'.');
}

TEST(TextFile, EncodingsRoundTrip) {
  qxtest::TempDir dir;
  const String text = u"k=\u00e4\u20ac\r\n";
  for (auto enc : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Ansi}) {
    const String path = dir.file(u"t.txt");
    // Each round overwrites the file of the previous encoding. The umlaut and the euro sign exist
    // in the ANSI code page as well, so no encoding loses text.
    ASSERT_TRUE(WriteTextFile(path, text, enc));
    TextEncoding found{};
    auto back = ReadTextFile(path, &found);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, text);
    EXPECT_EQ(found, enc);
  }
  // Without a byte-order mark the bytes are read in the ANSI code page.
  EXPECT_EQ(DecodeText("\x80\xE4"), u"\u20ac\u00e4");
  EXPECT_FALSE(ReadTextFile(dir.file(u"missing.txt")).has_value());
}

TEST(TextFile, AtomicWriteReplacesWholeFile) {
  qxtest::TempDir dir;
  const String path = dir.file(u"s.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "old contents that are long"));
  // Shorter than the first contents, so any old bytes left behind the new ones would show.
  ASSERT_TRUE(WriteFileAtomic(path, "new"));
  EXPECT_EQ(*ReadFileBytes(path), "new");
  // Nothing is left beside the target.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) { (void)e; ++files; }
  EXPECT_EQ(files, 1);
  // Copying replaces an existing target.
  const String copy = dir.file(u"copy.ini");
  ASSERT_TRUE(WriteFileAtomic(copy, "older and longer"));
  EXPECT_TRUE(CopyFileTo(path, copy));
  EXPECT_EQ(*ReadFileBytes(copy), "new");
  EXPECT_FALSE(CopyFileTo(dir.file(u"missing"), copy));
  std::filesystem::remove(dir.path() / "copy.ini");
  // A target in a missing folder fails and reports it.
  EXPECT_FALSE(WriteFileAtomic(dir.file(u"no/such/file"), "x"));
}
