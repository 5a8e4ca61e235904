/*
 * Exercises the ini store from parsing to saved bytes. Most tests build a store from literal text
 * or by writes, change it, and compare what it returns with exact lists, so order and spelling
 * count as well as values. Two writers are compared: the normal store, which finds and replaces
 * earlier lines, and the fast one, which only appends. Tests that touch the disk work in a
 * temporary folder and usually reload through a second store, because parsing trims and joins what
 * memory keeps as written. The later tests cover typed values, binary data, date formats and text
 * encodings.
 */
#include "support/MyIniFiles.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// SetText hands the text straight to the parser, so a test can choose exact line ends and blanks
// without a file on disk.
std::unique_ptr<TMemIniFile> Parse(StringView text) {
  auto ini = TMemIniFile::Create(u"");
  ini->SetText(String(text));
  return ini;
}

// A file that cannot be read compares as "<missing>", so the expectation fails with readable text
// instead of dereferencing an empty optional.
std::string FileBytes(const String& path) { return ReadFileBytes(path).value_or("<missing>"); }

}  // namespace

TEST(MyIniFiles, ParsingRules) {
  // The text mixes CRLF, LF and a lone CR as line ends, and its last line has none; [Other] and
  // y=2 are only found if each of them ends a line.
  const auto ini = Parse(
      u"lost=1\r\n"
      u"[ Setup ]\r\n"
      u"  k  =  v  \r\n"
      u"#k=hash\r\n"
      u";c=comment\r\n"
      u"\r\n"
      u"\t\r\n"
      u"[Setup\r\n"
      u"plain text\r\n"
      u"a=b=c\r\n"
      u"empty=\r\n"
      u"[]\r\n"
      u"x=in empty name\n"
      u"[Other]\r"
      u"y=2");
  struct Case { const char16_t *section, *key, *want; };
  // The lookups pass "-" as the default, so a wanted "-" means the key was not found, while
  // "empty=" must give an empty string. Only the first "=" splits a line: "a=b=c" is key a with
  // value b=c.
  const Case cases[] = {
      {u"Setup", u"k", u"v"},          {u"Setup", u"#k", u"hash"},
      {u"Setup", u";c", u"-"},         {u"Setup", u"a", u"b=c"},
      {u"Setup", u"empty", u""},       {u"", u"x", u"in empty name"},
      {u"Other", u"y", u"2"},          {u"Setup", u"plain text", u"-"},
      {u"Setup", u"lost", u"-"},       {u"Setup", u"[Setup", u"-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini->ReadString(c.section, c.key, u"-"), c.want) << ToUtf8(c.section) << "/" << ToUtf8(c.key);

  StringList lines;
  ini->ReadSectionValues(u"setup", lines);
  // Lines without "=" stay in the section as text, the unclosed "[Setup" included, although no key
  // lookup reaches them. Blank lines and ";" comments are dropped, and so is "lost=1", which
  // stands before any header.
  EXPECT_EQ(lines, (StringList{u"k=v", u"#k=hash", u"[Setup", u"plain text", u"a=b=c", u"empty="}));
  StringList names;
  ini->ReadSection(u"Setup", names);
  // The two empty names come from "[Setup" and "plain text": a line without "=" still takes a
  // place in the list, but has no key name.
  EXPECT_EQ(names, (StringList{u"k", u"#k", u"", u"", u"a", u"empty"}));
  ini->ReadSections(names);
  // The list still held six key names, so this also checks that ReadSections replaces the content
  // and does not append.
  EXPECT_EQ(names, (StringList{u"Setup", u"", u"Other"}));
  EXPECT_TRUE(ini->ValueExists(u"SETUP", u"EMPTY"));
  EXPECT_FALSE(ini->ValueExists(u"Setup", u"lost"));
}

TEST(MyIniFiles, EveryLookupFindsTheLastOfItsName) {
  auto ini = Parse(u"[A]\nx=1\n[B]\nz=0\n[a]\nx=2\nX=3\n[Empty]\n");
  // [A] and [a] count as one name, so the later section is searched, and in it X=3 comes after
  // x=2.
  EXPECT_EQ(ini->ReadString(u"A", u"x", u""), u"3");
  StringList names;
  ini->ReadSections(names);
  EXPECT_EQ(names, (StringList{u"A", u"B", u"a", u"Empty"}));

  // Replacing and deleting act on the last line of the name in the last section.
  ini->WriteString(u"A", u"x", u"4");
  ini->DeleteKey(u"A", u"x");
  // The write turned X=3 into x=4 and the delete removed that same line, so the earlier x=2 of the
  // section shows again. The x=1 in the first [A] stays hidden until that later section is erased.
  EXPECT_EQ(ini->ReadString(u"A", u"x", u""), u"2");
  StringList lines;
  ini->ReadSectionValues(u"A", lines);
  EXPECT_EQ(lines, (StringList{u"x=2"}));

  // Erasing the last section uncovers the one before it.
  ini->EraseSection(u"A");
  EXPECT_EQ(ini->ReadString(u"A", u"x", u""), u"1");
  ini->EraseSection(u"a");
  EXPECT_EQ(ini->ReadString(u"A", u"x", u"gone"), u"gone");
  ini->EraseSection(u"A");  // nothing left of that name: no effect
  ini->ReadSections(names);
  EXPECT_EQ(names, (StringList{u"B", u"Empty"}));
}

TEST(MyIniFiles, LookupsIgnoreCaseOfAllLetters) {
  auto ini = Parse(u"[\u00c4RGER]\nSTRA\u00dfE=1\nKEY=v\n");
  EXPECT_EQ(ini->ReadString(u"\u00e4rger", u"key", u""), u"v");
  EXPECT_EQ(ini->ReadString(u"\u00c4rger", u"stra\u00dfe", u""), u"1");
  // Writing by another spelling replaces the line with the new spelling.
  ini->WriteString(u"\u00e4rger", u"Key", u"w");
  StringList lines;
  ini->ReadSectionValues(u"\u00c4RGER", lines);
  // Key=w stands where KEY=v stood, so a replaced line keeps its position and only its text
  // changes.
  EXPECT_EQ(lines, (StringList{u"STRA\u00dfE=1", u"Key=w"}));
}

TEST(MyIniFiles, LargeSectionsKeepLastOfNameRules) {
  // Large enough for the indexed key search; repeated names every 10 keys.
  String text = u"[Big]\n";
  // Key k3 is written for i = 3, 13, up to 93, so each of the ten names has ten lines and the last
  // k3 line holds 93.
  for (int i = 0; i < 100; ++i) text += u"k" + IntToStr(i % 10) + u"=" + IntToStr(i) + u"\n";
  auto ini = Parse(text);
  EXPECT_EQ(ini->ReadString(u"big", u"K3", u""), u"93");
  ini->WriteString(u"Big", u"k3", u"new");   // replaces line 93
  ini->WriteString(u"Big", u"fresh", u"1");  // appended while the index is valid
  ini->WriteString(u"Big", u"FRESH", u"2");  // found again and replaced
  EXPECT_EQ(ini->ReadString(u"Big", u"k3", u""), u"new");
  EXPECT_EQ(ini->ReadString(u"Big", u"fresh", u""), u"2");
  ini->DeleteKey(u"Big", u"k3");
  EXPECT_EQ(ini->ReadString(u"Big", u"k3", u""), u"83");
  StringList lines;
  ini->ReadSectionValues(u"Big", lines);
  // 100 loaded lines, plus one for "fresh", minus the deleted k3 line. The FRESH write adds
  // nothing because it replaces "fresh", which is why it is the last line.
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.back(), u"FRESH=2");
}

TEST(MyIniFiles, ChangesAfterLoadingKeepEverySectionsLines) {
  // Loaded sections share one table of lines: a section that grows, shrinks
  // or is erased must leave its neighbours as they were, and a store written
  // over many times gives back the text of replaced lines without losing any.
  auto ini = Parse(u"[A]\na=1\n[B]\nb=2\n  spaced  =  x  \n[C]\nc=3\n");
  ini->WriteString(u"A", u"a2", u"grown");
  ini->DeleteKey(u"B", u"b");
  ini->WriteString(u"C", u"c", u"replaced");
  ini->WriteString(u"D", u"d", u"new");
  ini->EraseSection(u"B");
  ini->WriteString(u"B", u"again", u"1");
  const String big(200, u'v');
  // Each round replaces a value of over 200 characters, so the dead text soon far outweighs the
  // live text. The second write cycles through 40 keys, so both replacing and growing happen while
  // that text piles up.
  for (int i = 0; i < 2000; ++i) {
    ini->WriteString(u"C", u"c", big + IntToStr(i));
    ini->WriteString(u"Big", u"k" + IntToStr(i % 40), IntToStr(i));
  }
  EXPECT_EQ(ini->ReadString(u"C", u"c", u""), big + u"1999");
  // K7 is written whenever i % 40 is 7; the last such i below 2000 is 49 * 40 + 7 = 1967.
  EXPECT_EQ(ini->ReadString(u"Big", u"K7", u""), u"1967");
  StringList lines = SplitLines(ini->Text());
  // The first 13 lines are the sections A, C, D and B, each closed by a blank line; the cut leaves
  // out the 40 keys of [Big]. B comes after D because it was erased and then created anew at the
  // end.
  lines.resize(13);
  EXPECT_EQ(lines, (StringList{u"[A]", u"a=1", u"a2=grown", u"", u"[C]", u"c=" + big + u"1999", u"", u"[D]",
                               u"d=new", u"", u"[B]", u"again=1", u""}));
  // What was read with blanks around "=" keeps its text through it all.
  auto spaced = Parse(u"[S]\n k = v \n");
  for (int i = 0; i < 1000; ++i) spaced->WriteString(u"T", u"t", big + IntToStr(i));
  EXPECT_EQ(spaced->ReadString(u"S", u"K", u""), u"v");
}

TEST(MyIniFiles, WrittenValuesAreKeptUntilReloadTrimsThem) {
  qxtest::TempDir dir;
  TMemIniFile ini(dir.file(u"t.ini"));
  ini.WriteString(u"S", u"k", u" a ");
  ini.WriteString(u"S", u"n", u"1");
  ini.WriteString(u"S", u"k", u"  b ");  // replaced in place
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"  b ");
  // Saving keeps the blanks around the value in the file or drops them, but either way the parser
  // trims on loading, so only the store that wrote the value still returns "  b ".
  ASSERT_TRUE(ini.UpdateFile());
  TMemIniFile again(dir.file(u"t.ini"));
  EXPECT_EQ(again.ReadString(u"S", u"k", u""), u"b");
  StringList lines;
  again.ReadSectionValues(u"S", lines);
  EXPECT_EQ(lines, (StringList{u"k=b", u"n=1"}));
}

TEST(MyIniFiles, BothModesSaveTheSameBytes) {
  qxtest::TempDir dir;
  TMemIniFile normal(dir.file(u"n.ini"));
  auto fast = TMemIniFile::CreateFast(u"");
  fast->Clear();
  for (TCustomIniFile* ini : {static_cast<TCustomIniFile*>(&normal), static_cast<TCustomIniFile*>(fast.get())}) {
    ini->WriteString(u"A", u"k", u"\u00e4");
    ini->WriteInteger(u"A", u"n", -5);
    ini->WriteBool(u"B", u"f", true);
  }
  // With false as the second argument the store only takes the new name and keeps its content,
  // which the following save needs. Passing true would load from that file instead, as in
  // LoadsEveryTextEncoding.
  fast->Rename(dir.file(u"f.ini"), false);
  ASSERT_TRUE(normal.UpdateFile());
  ASSERT_TRUE(fast->UpdateFile());
  const std::string want = "\xEF\xBB\xBF[A]\r\nk=\xC3\xA4\r\nn=-5\r\n\r\n[B]\r\nf=1\r\n\r\n";
  EXPECT_EQ(FileBytes(dir.file(u"n.ini")), want);
  EXPECT_EQ(FileBytes(dir.file(u"f.ini")), want);

  // Nothing written: only the byte-order mark.
  auto empty = TMemIniFile::CreateFast(dir.file(u"e.ini"));
  ASSERT_TRUE(empty->UpdateFile());
  EXPECT_EQ(FileBytes(dir.file(u"e.ini")), "\xEF\xBB\xBF");
}

TEST(MyIniFiles, FastWriterNeverLooksBack) {
  auto fast = TMemIniFile::CreateFast(u"");
  fast->WriteString(u"A", u"k", u"1");
  fast->WriteString(u"B", u"k", u"2");
  fast->WriteString(u"A", u"k", u"3");
  fast->WriteString(u"A", u"k", u"4");
  fast->WriteString(u"a", u"k", u"5");  // section names compare exactly
  StringList lines = SplitLines(fast->Text());
  // A header is written only when the section differs from the one written just before. The second
  // A therefore gets a new header after B, k=4 follows k=3 under it without replacing it, and "a"
  // opens another section.
  EXPECT_EQ(lines, (StringList{u"[A]", u"k=1", u"", u"[B]", u"k=2", u"", u"[A]", u"k=3", u"k=4", u"",
                               u"[a]", u"k=5", u""}));
  // Starting over after Clear writes the header again.
  fast->Clear();
  fast->WriteString(u"a", u"k", u"6");
  lines = SplitLines(fast->Text());
  EXPECT_EQ(lines, (StringList{u"[a]", u"k=6", u""}));
}

TEST(MyIniFiles, FlattenKeywordSections) {
  const char16_t* names[] = {u"W0", u"w3", u"W17", u"Setup", u"Window", u"W"};
  TMemIniFile normal(u"");
  auto fast = TMemIniFile::CreateFast(u"");
  for (auto* n : names) {
    normal.WriteString(n, u"k", n);
    fast->WriteString(n, u"k", n);
  }
  normal.MyFlattenSections();
  fast->MyFlattenSections();
  StringList sections;
  normal.ReadSections(sections);
  // W0, W17, Window and W all become W, while w3 keeps its name: the leading W is matched by exact
  // case. The sections are renamed where they stand and not merged, so four of them share one
  // name.
  EXPECT_EQ(sections, (StringList{u"W", u"w3", u"W", u"Setup", u"W", u"W"}));
  // After renaming, lookups by name still find the last section.
  EXPECT_EQ(normal.ReadString(u"w", u"k", u""), u"W");
  normal.EraseSection(u"W");
  // Erasing removes only the last W section, the one that was named W from the start; the one
  // before it, formerly Window, answers next.
  EXPECT_EQ(normal.ReadString(u"W", u"k", u""), u"Window");
  StringList a, b;
  a = SplitLines(fast->Text());
  EXPECT_EQ(a, (StringList{u"[W]", u"k=W0", u"", u"[w3]", u"k=w3", u"", u"[W]", u"k=W17", u"", u"[Setup]",
                           u"k=Setup", u"", u"[W]", u"k=Window", u"", u"[W]", u"k=W", u""}));
}

TEST(MyIniFiles, MultiLineCodec) {
  struct Case { const char16_t *value, *stored, *decoded; };
  // The escape {\BR} is used only when the value also holds a real line break, since only then
  // must a literal {BR} be told apart from an encoded one. Decoding follows the same rule: {\BR}
  // stays as it is when no {BR} is present. Every decoded break comes out as CRLF, whichever kind
  // went in.
  const Case cases[] = {
      {u"plain", u"plain", u"plain"},
      {u"a\r\nb", u"a{BR}b", u"a\r\nb"},
      {u"x{BR}y\r\nz", u"x{\\BR}y{BR}z", u"x{BR}y\r\nz"},
      // Without a line break a literal {BR} is stored as it is and decodes to one.
      {u"x{BR}y", u"x{BR}y", u"x\r\ny"},
      {u"x{\\BR}y", u"x{\\BR}y", u"x{\\BR}y"},
      // Lone CR and LF are line breaks too, never raw in the file.
      {u"a\nb\rc", u"a{BR}b{BR}c", u"a\r\nb\r\nc"},
      {u"\n[Setup]\nhotkey=1", u"{BR}[Setup]{BR}hotkey=1", u"\r\n[Setup]\r\nhotkey=1"},
  };
  for (const auto& c : cases) {
    TMemIniFile ini(u"");
    ini.WriteMultiLineString(u"History", u"H0", c.value);
    EXPECT_EQ(ini.ReadString(u"History", u"H0", u""), c.stored) << ToUtf8(c.value);
    EXPECT_EQ(DecodeMultiLineValue(c.stored), c.decoded) << ToUtf8(c.value);
  }
}

TEST(MyIniFiles, LineBreaksInWrittenTextCannotPlantKeysOrSections) {
  qxtest::TempDir dir;
  for (bool fastMode : {false, true}) {
    auto ini = fastMode ? TMemIniFile::CreateFast(u"") : TMemIniFile::Create(u"");
    ini->WriteString(u"W0", u"command", u"calc\r\n[Setup]\nhotkey=65\rx=1");
    ini->WriteString(u"Setup\n[Evil]", u"k\r\n", u"v");
    ini->Rename(dir.file(u"t.ini"), false);
    ASSERT_TRUE(ini->UpdateFile());
    TMemIniFile back(dir.file(u"t.ini"));
    StringList sections;
    back.ReadSections(sections);
    EXPECT_EQ(sections, (StringList{u"W0", u"Setup [Evil]"})) << fastMode;
    // Each break becomes one space, with CRLF counted as a single break. The key "k\r\n" reads
    // back as k because loading trims it, and the header ends at its last "]", so "Setup [Evil]"
    // comes back whole.
    EXPECT_EQ(back.ReadString(u"W0", u"command", u""), u"calc [Setup] hotkey=65 x=1");
    EXPECT_EQ(back.ReadString(u"Setup [Evil]", u"k", u""), u"v");
  }
}

TEST(MyIniFiles, TypedValues) {
  auto ini = Parse(
      u"[T]\nhex=0x1F\nHEX=0X1f\ndollar=$1F\nbad=12abc\nneg=-5\nbig=2147483648\nmin=-2147483648\n"
      u"short=0x\nhexneg=0x-5\ntwo=2\nzero=0\nempty=\nfloat=2.5\nfbad=2,5\n");
  struct IntCase { const char16_t* key; int32_t want; };
  // 7 is the default passed to ReadInteger, so it marks text that is rejected as a whole: 12abc is
  // not cut to 12. 2147483648 is one more than an int32_t can hold, while -2147483648 just fits. A
  // prefix without digits and a sign after the prefix are rejected too.
  const IntCase ints[] = {
      {u"hex", 31},   {u"dollar", 31},    {u"bad", 7},   {u"neg", -5},   {u"big", 7},
      {u"min", INT32_MIN}, {u"short", 7}, {u"hexneg", 7}, {u"empty", 7}, {u"missing", 7},
  };
  for (const auto& c : ints) EXPECT_EQ(ini->ReadInteger(u"T", c.key, 7), c.want) << ToUtf8(c.key);
  EXPECT_TRUE(ini->ReadBool(u"T", u"two", false));
  EXPECT_FALSE(ini->ReadBool(u"T", u"zero", true));
  // 12abc is no number, so the default true is returned; for valid numbers, 2 gives true and 0
  // gives false.
  EXPECT_TRUE(ini->ReadBool(u"T", u"bad", true));
  EXPECT_EQ(ini->ReadFloat(u"T", u"float", 0), 2.5);
  EXPECT_EQ(ini->ReadFloat(u"T", u"fbad", -1), -1);
  EXPECT_EQ(ini->ReadFloat(u"T", u"empty", -1), -1);
  ini->WriteFloat(u"T", u"f2", 0.1 + 0.2);
  // The sum is 0.30000000000000004 as a double; writing rounds it to fewer digits, so the file
  // gets the short form.
  EXPECT_EQ(ini->ReadString(u"T", u"f2", u""), u"0.3");
}

TEST(MyIniFiles, BinaryStreams) {
  TMemIniFile ini(u"");
  // The length is given explicitly because the data starts with a zero byte. Position 1 skips that
  // byte, so only three bytes are written as hex.
  TBytesStream out{std::string("\x00\x01\xAB\xff", 4), 1};
  ini.WriteBinaryStream(u"B", u"data", out);
  EXPECT_EQ(ini.ReadString(u"B", u"data", u""), u"01ABFF");

  // Decoded at the stream's position, over what is there and beyond; the
  // position stays where it was.
  TBytesStream in{"xyz", 2};
  EXPECT_EQ(ini.ReadBinaryStream(u"B", u"data", in), 3u);
  EXPECT_EQ(in.Data, std::string("xy\x01\xAB\xff", 5));
  EXPECT_EQ(in.Position, 2u);

  // 41 decodes to "A", then "g2" is no hex pair, so the valid 42 after it is not read and the
  // count is 1.
  ini.WriteString(u"B", u"broken", u"41g242");  // stops at the first bad pair
  TBytesStream part;
  EXPECT_EQ(ini.ReadBinaryStream(u"B", u"broken", part), 1u);
  EXPECT_EQ(part.Data, "A");
  EXPECT_EQ(ini.ReadBinaryStream(u"B", u"missing", part), 0u);
}

// The user's locale pictures become our formats when what they write reads
// back; otherwise that part keeps the built-in format.
TEST(MyIniFiles, FormatsFromTheLocalePictures) {
  const TDateTime t = 45000.75 + 7 / 1440.0 + 9 / 86400.0;  // 2023-03-15 18:07:09
  const struct {
    const char16_t* date;
    const char16_t* time;
    const char16_t* written;
  } cases[] = {
      {u"M/d/yyyy", u"h:mm:ss tt", u"3/15/2023 6:07:09 PM"},
      {u"dd.MM.yyyy", u"HH:mm:ss", u"15.03.2023 18:07:09"},
      {u"yyyy-MM-dd", u"H.mm.ss", u"2023-03-15 18.07.09"},
      {u"dd/MM/yy", u"HH:mm", u"15/03/23 18:07"},
      {u"d MMM yyyy", u"HH:mm:ss", u"2023/03/15 18:07:09"},        // month names: built-in date
      {u"yyyy. MM. dd.", u"H:mm:ss", u"2023/03/15 18:07:09"},      // text between numbers
      {u"dd/MM/yyyy", u"tt hh:mm:ss", u"15/03/2023 18:07:09"},     // AM/PM first: built-in time
      {u"'Day' d/M/yyyy", u"HH'h'mm", u"2023/03/15 18:07:09"},     // quoted text cannot be read back
      {u"", u"", u"2023/03/15 18:07:09"},                          // no locale at all
  };
  for (const auto& c : cases) {
    const TFormatSettings fs = FormatSettingsFromLocale(c.date, c.time, u"AM", u"PM");
    EXPECT_EQ(DateTimeToStr(t, fs), c.written) << ToUtf8(c.date) << " " << ToUtf8(c.time);
    const auto back = TryStrToDateTime(DateTimeToStr(t, fs), fs);
    ASSERT_TRUE(back) << ToUtf8(c.date);
    // The picture HH:mm loses the 9 seconds of t, well inside the 61 seconds allowed; a wrong day,
    // hour or swapped AM/PM would still fail.
    EXPECT_NEAR(*back, t, 61 / 86400.0) << ToUtf8(c.date);  // a picture without seconds drops them
  }
}

TEST(MyIniFiles, DatesAndTimes) {
  TFormatSettings fs;  // yyyy/mm/dd, hh:nn:ss
  fs.DateSeparator = u'-';
  const TDateTime t = 45000.75;  // 2023-03-15 18:00
  EXPECT_EQ(DateToStr(t, fs), u"2023-03-15");
  EXPECT_EQ(TimeToStr(t, fs), u"18:00:00");
  EXPECT_EQ(DateTimeToStr(t, fs), u"2023-03-15 18:00:00");
  // A whole number is midnight, and then the time part is left out altogether.
  EXPECT_EQ(DateTimeToStr(45000, fs), u"2023-03-15");
  EXPECT_EQ(DateToStr(0, fs), u"1899-12-30");
  EXPECT_EQ(TryStrToDateTime(u"2023-03-15 18:00:00", fs), t);
  // 45000 is 2023-03-15, so 2024-03-15 is 45366, counting the leap day, and 15 days earlier is
  // 45351.
  EXPECT_EQ(TryStrToDate(u"2024-02-29", fs), 45351);
  EXPECT_EQ(TryStrToDate(u"2023-02-29", fs), std::nullopt);
  EXPECT_EQ(TryStrToTime(u"25:00", fs), std::nullopt);

  TFormatSettings us;
  us.ShortDateFormat = u"m/d/yyyy";
  us.LongTimeFormat = u"h:nn:ss AMPM";
  EXPECT_EQ(DateTimeToStr(t, us), u"3/15/2023 6:00:00 PM");
  EXPECT_EQ(TryStrToDateTime(u"3/15/2023 6:00:00 PM", us), t);
  // 12 AM is hour 0, so 12:30 AM is half an hour after midnight and not 12.5 / 24.
  EXPECT_EQ(TryStrToTime(u"12:30 AM", us), 0.5 / 24);

  // The store's date methods use the process-wide settings, so the old ones are put back at the
  // end for the tests that follow. The checks in between are EXPECT, not ASSERT, because a failing
  // ASSERT would return before the restore.
  const TFormatSettings saved = FormatSettings();
  SetFormatSettings(fs);
  TMemIniFile ini(u"");
  ini.WriteDateTime(u"D", u"when", t);
  ini.WriteDate(u"D", u"day", t);
  ini.WriteTime(u"D", u"time", t);
  EXPECT_EQ(ini.ReadString(u"D", u"when", u""), u"2023-03-15 18:00:00");
  EXPECT_EQ(ini.ReadDateTime(u"D", u"when", 0), t);
  EXPECT_EQ(ini.ReadDate(u"D", u"day", 0), 45000);
  EXPECT_EQ(ini.ReadTime(u"D", u"time", 0), 0.75);
  // The value 18:00:00 is no date, so the default -1 is returned.
  EXPECT_EQ(ini.ReadDate(u"D", u"time", -1), -1);
  SetFormatSettings(saved);
}

TEST(MyIniFiles, LoadsEveryTextEncoding) {
  qxtest::TempDir dir;
  const String text = u"[S]\r\nk=\u00e4\u20ac\r\n";
  for (auto enc : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Ansi}) {
    ASSERT_TRUE(WriteTextFile(dir.file(u"e.ini"), text, enc));
    // The store is given only the file name, so it must work out the encoding from the bytes,
    // including Ansi, which has no byte-order mark.
    TMemIniFile ini(dir.file(u"e.ini"));
    EXPECT_TRUE(ini.LoadOk());
    EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"\u00e4\u20ac") << int(enc);
  }
  // A missing file or an empty name gives an empty store.
  TMemIniFile missing(dir.file(u"none.ini"));
  EXPECT_TRUE(missing.LoadOk());
  StringList sections;
  missing.ReadSections(sections);
  EXPECT_TRUE(sections.empty());
  // Reloading under another name replaces the content.
  TMemIniFile ini(u"");
  ini.WriteString(u"X", u"k", u"1");
  // The last encoding of the loop left e.ini with section S. Passing true loads it, and the
  // unsaved section X is gone, not merged.
  ini.Rename(dir.file(u"e.ini"), true);
  ini.ReadSections(sections);
  EXPECT_EQ(sections, StringList{u"S"});
}

TEST(MyIniFiles, FailedSaveReportsAndLeavesNoFile) {
  qxtest::TempDir dir;
  // The parent folder does not exist, so the save must report false and must not create the path.
  TMemIniFile ini(dir.file(u"no-such-folder/t.ini"));
  ini.WriteString(u"S", u"k", u"v");
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_FALSE(FileExists(dir.file(u"no-such-folder/t.ini")));
  TMemIniFile unnamed(u"");
  EXPECT_FALSE(unnamed.UpdateFile());
}
