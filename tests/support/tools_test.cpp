/*
 * Exercises helpers for text, paths, colours, keys, times, encodings, passwords, pasting and the
 * folder of packaged apps. Many helpers reach the operating system through one replaceable
 * TToolsSystem. A test derives a fake from it, overrides the calls it cares about and installs it
 * with ScopedSystem; the helper then calls into the fake, which answers with fixed values or
 * records what it was given. Most pure helpers are checked by tables whose loop prints the failing
 * input, and the file tests work in a temporary folder.
 */
#include "support/tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// Installs a fake system for one test and restores the previous one after.
class ScopedSystem {
 public:
  // The current system is saved in the initializer list, which runs before the body replaces it.
  // Only a pointer is handed over, so the fake has to be declared before this object: locals are
  // destroyed in reverse order, and the old system is back before the fake is gone.
  explicit ScopedSystem(TToolsSystem& s) : prev_(&ToolsSystem()) { SetToolsSystem(&s); }
  // Runs also when a failed ASSERT leaves the test early, so a fake never stays installed for the
  // next test.
  ~ScopedSystem() { SetToolsSystem(prev_); }

 private:
  TToolsSystem* prev_;
};

}  // namespace

// --- Text and comma lists ------------------------------------------------------

TEST(Tools, WordsCountsAndQuotes) {
  EXPECT_EQ(FirstWord(u"open the door"), u"open");
  EXPECT_EQ(FirstWord(u"single"), u"single");
  EXPECT_EQ(AfterFirstWord(u"open the door"), u"the door");
  EXPECT_EQ(AfterFirstWord(u"single"), u"");
  EXPECT_TRUE(ContainsTextOf(u"Hello World", u"WORLD"));
  // An empty text counts as not found, unlike String::find, which finds it at 0. ContainsAnyText
  // passes over empty entries in the same way.
  EXPECT_FALSE(ContainsTextOf(u"Hello", u""));
  EXPECT_TRUE(ContainsAnyText(u"Stra\u00dfe Nord", {u"x", u"NORD"}));
  EXPECT_FALSE(ContainsAnyText(u"abc", {u"", u"d"}));
  // Case is ignored and each occurrence goes: both $X$ and $x$ are removed.
  EXPECT_EQ(RemoveText(u"a$X$b$x$c", u"$x$"), u"abc");
  EXPECT_TRUE(HasDigit(u"ab3"));
  EXPECT_FALSE(HasDigit(u"abc"));

  // Only a missing quote is added. A single quote serves as first and last at once, which is why
  // the empty text becomes one quote and not two.
  const std::pair<String, String> quotes[] = {
      {u"", u"\""}, {u"a", u"\"a\""}, {u"\"a", u"\"a\""}, {u"a\"", u"\"a\""}, {u"\"", u"\""}};
  for (const auto& [in, out] : quotes) EXPECT_EQ(AddQuotes(in), out) << ToUtf8(in);
  // At most one quote goes from each end, so a text ending in two quotes keeps one of them.
  EXPECT_EQ(RemoveQuotes(u"\"a b\""), u"a b");
  EXPECT_EQ(RemoveQuotes(u"\""), u"");
  EXPECT_EQ(RemoveQuotes(u"a\"\""), u"a\"");
}

TEST(Tools, CommaLists) {
  // The first piece that starts with (or holds) the text, ignoring case, found
  // in a list folded beforehand at the place it has in the list as written.
  struct Case {
    const char16_t* list;
    const char16_t* text;
    bool contains;
    const char16_t* piece;  // empty: none
  };
  const Case cases[] = {
      {u"Notepad,Note", u"NOTE", false, u"Notepad"},
      {u"Word,Pad", u"ad", true, u"Pad"},
      {u"Word,Pad", u"ad", false, u""},
      {u"Single", u"", false, u"Single"},  // an empty text matches the first piece
      {u",", u"", false, u""},             // ... also when that piece is empty
      {u"a,,b", u"b", false, u"b"},
      {u"x,\u00dcbersicht", u"\u00fcber", false, u"\u00dcbersicht"},
      {u"x,\u00dcbersicht", u"BERS", true, u"\u00dcbersicht"},
      {u"Word,Pad", u"Word,", false, u""},  // a comma in the text never spans pieces
  };
  for (const Case& c : cases) {
    const TCommaListMatcher matcher(c.text, c.contains);
    const StringView list = c.list;
    String folded(list);
    // Folding works unit by unit and keeps the length, so a position found in the folded list is
    // valid in the list as written.
    for (char16_t& ch : folded) ch = UpperChar(ch);
    size_t length = 0;
    // The result is the start of the whole piece, not of the match: for "ad" in "Word,Pad" it is 5
    // with length 3, though the match itself begins at 6.
    const size_t at = matcher.FindFolded(folded, length);
    EXPECT_EQ(at == String::npos ? String() : String(list.substr(at, length)), String(c.piece))
        << ToUtf8(c.text) << " in " << ToUtf8(c.list) << (c.contains ? " (contains)" : "");
  }

  // Comma text: quotes group, blanks separate, empty pieces between commas stay.
  EXPECT_EQ(SplitCommaText(u" a b,\"c, \"\"d\"\"\",,e,"),
            (StringList{u"a", u"b", u"c, \"d\"", u"", u"e", u""}));
}

TEST(Tools, TokenParamsAndMarkers) {
  EXPECT_EQ(GetBetween(u"a<b>c</b>d", u"<b>", u"</b>"), u"c");
  EXPECT_EQ(GetBetween(u"</b>a<b>c</b>", u"<b>", u"</b>"), u"c");  // stop after the start
  // The first marked section is taken with its markers, and that exact text is removed wherever it
  // occurs: "[x]" goes twice, "[y]" stays.
  EXPECT_EQ(RemoveBetween(u"1[x]2[x]3[y]", u"[", u"]"), u"123[y]");
  EXPECT_EQ(GetBetween(u"abc", u"[", u"]"), u"");
  // Without a closing marker there is no section, so the text stays as it is.
  EXPECT_EQ(RemoveBetween(u"abc[", u"[", u"]"), u"abc[");
}

TEST(Tools, MulDivNearestRoundsLikeTheSystem) {
  struct Case { int v, num, den, expect; };
  // 10 * 120 / 96 is 12.5 and gives 13; 7 * -1 / 2 is -3.5 and gives -4.
  const Case cases[] = {
      {22, 96, 96, 22},  {22, 144, 96, 33},  {3, 120, 96, 4},   {10, 120, 96, 13},
      {1, 144, 96, 2},   {700, 192, 96, 1400}, {-3, 120, 96, -4},  // halves and negatives away from zero
      {7, -1, 2, -4},    {5, 1, 0, -1},      {INT32_MAX, 2, 1, -1},  // no divisor, no room: -1
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDivNearest(c.v, c.num, c.den), c.expect) << c.v << "*" << c.num << "/" << c.den;
}

TEST(Tools, CommandLineParams) {
  // Quotes only switch whether blanks separate, and may stand inside a parameter: "a b"c is read
  // as one, a bc. The four quotes before x enclose nothing and vanish.
  const String line = u"  \"C:\\Program Files\\q.exe\" -r \"\"\"\"x \"a b\"c  tail\t";
  const StringList expect = {u"C:\\Program Files\\q.exe", u"-r", u"x", u"a bc", u"tail"};
  // The position is a cursor that each call moves past the parameter it returned. At the end the
  // calls return an empty text and the cursor rests at the line's length.
  size_t pos = 0;
  for (const String& want : expect) EXPECT_EQ(GetNextParam(line, pos), want);
  EXPECT_EQ(GetNextParam(line, pos), u"");
  EXPECT_EQ(pos, line.size());
  for (size_t i = 0; i < expect.size(); ++i) EXPECT_EQ(ParamStrOf(int(i), line), expect[i]);
  EXPECT_EQ(ParamStrOf(5, line), u"");
  EXPECT_EQ(ParamStrOf(-1, line), u"");
  EXPECT_EQ(ParamStrOf(0, u"\"unclosed arg"), u"unclosed arg");

  // Two blanks follow the switch. One belongs to the "-i " searched for, the other stays at the
  // front of the result; the rest, quotes and last blank included, is returned untouched.
  const String cmd = u"\"C:\\q -i\\q.exe\" -i  \"hello\"  world ";
  // The program path is taken out first, so its "-i " cannot be mistaken for the switch.
  EXPECT_EQ(GetParamsAfterSwitch(cmd, u"C:\\q -i\\q.exe", u"-i"), u" \"hello\"  world ");
  EXPECT_EQ(GetParamsAfterSwitch(cmd, u"C:\\q -i\\q.exe", u"-I"), u"");  // case-sensitive
  EXPECT_EQ(GetParamsAfterSwitch(u"q.exe -r", u"q.exe", u"-r"), u"");    // needs the blank
}

// --- Paths and URLs -------------------------------------------------------------

TEST(Tools, PathTests) {
  // The verdict comes from the text alone, so none of these paths has to exist. Enclosing quotes
  // do not change it.
  const std::pair<String, bool> local[] = {
      {u"c:\\x", true},          {u"\\\\server\\share", true}, {u"\\temp", true},
      {u"\\", true},             {u"ms-settings:display", true}, {u"\"c:\\x\"", true},
      {u".\\run.cmd", true},     {u"x%y", true},               {u"http://x", false},
      {u"notepad", false},       {u"%windir%\\x.exe", false},  {u"", false},
      {u"::{20D04FE0}", false}};
  for (const auto& [text, want] : local) EXPECT_EQ(IsLocalPathLike(text), want) << ToUtf8(text);

  // Stricter than the table above: a drive needs a backslash after its colon and something behind
  // that, so "c:\" alone is refused.
  const std::pair<String, bool> fsPaths[] = {
      {u"c:\\x", true},  {u"c:\\", false}, {u"\"c:\\ab\"", true}, {u"\\\\srv", true},
      {u"\\x", true},    {u"c:x\\y", false}, {u"x", false}};
  for (const auto& [text, want] : fsPaths) EXPECT_EQ(IsFileSystemPath(text), want) << ToUtf8(text);

  EXPECT_TRUE(IsUncPath(u"\\\\a"));
  EXPECT_FALSE(IsUncPath(u"\\a"));
  // A dot anywhere in these names counts as an extension, so "a.b" gets none added.
  EXPECT_EQ(EnsureExeExt(u"notepad"), u"notepad.exe");
  EXPECT_EQ(EnsureExeExt(u"a.b"), u"a.b");
  // The part runs from "::{" to the closing brace; the "shell:" before it and the path after it
  // are dropped. Without a closing brace the result is empty.
  EXPECT_EQ(ExtractClsidPart(u"shell:::{20D04FE0-3AEA}\\x"), u"::{20D04FE0-3AEA}");
  EXPECT_EQ(ExtractClsidPart(u"::{open"), u"");
  EXPECT_EQ(ExtractClsidPart(u"c:\\x"), u"");
}

TEST(Tools, PathsThroughTheFileSystem) {
  qxtest::TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file(u"f.txt"), "12345"));
  EXPECT_EQ(FileSize64(dir.file(u"f.txt")), 5);
  // A missing file gives -1, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(FileSize64(dir.file(u"missing")), -1);
  EXPECT_TRUE(PathExists(dir.file(u"f.txt")));
  EXPECT_TRUE(PathExists(dir.str()));
  EXPECT_FALSE(PathExists(dir.file(u"missing")));
  EXPECT_EQ(ResolveShortcut(dir.file(u"f.txt")), dir.file(u"f.txt"));  // not a shortcut

  // A directory path must both look like a path and exist.
  struct Everything : TToolsSystem {
    // Says yes to all but one path. So "notepad" below can only be refused for its form, and
    // c:\gone only because it does not exist.
    bool DirectoryExistsQuiet(const String& p) override { return p != u"c:\\gone"; }
  } everything;
  ScopedSystem use(everything);
  EXPECT_TRUE(IsDirectoryPath(u"c:\\x"));
  EXPECT_FALSE(IsDirectoryPath(u"c:\\gone"));
  EXPECT_FALSE(IsDirectoryPath(u"notepad"));
}

TEST(Tools, EnvironmentExpansion) {
  struct Env : TToolsSystem {
    std::optional<String> ExpandEnvironment(const String& t) override {
      // An empty optional is how a system reports failure; ExpandEnvVars then hands back its
      // input.
      if (t == u"%fail%") return std::nullopt;
      return ReplaceAllText(t, u"%homedrive%", u"D:");
    }
  } env;
  ScopedSystem use(env);
  EXPECT_EQ(ExpandEnvVars(u"%fail%"), u"%fail%");  // unchanged on failure
  // Only a path with a single leading backslash lacks a drive. Network paths and paths with a
  // drive pass through unchanged.
  EXPECT_EQ(AddHomeDrive(u"\\data"), u"D:\\data");
  EXPECT_EQ(AddHomeDrive(u"\\\\srv\\x"), u"\\\\srv\\x");
  EXPECT_EQ(AddHomeDrive(u"c:\\x"), u"c:\\x");
  EXPECT_EQ(ExpandEnvVarsIfAny(u"%HOMEDRIVE%"), u"D:");
}

namespace {
// An empty value removes the variable on both platforms: _putenv_s does so by itself, elsewhere
// unsetenv is needed.
void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  if (*value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
#endif
}
}  // namespace

TEST(Tools, NativeEnvironmentFallback) {
  // The base class itself is installed, so its own expansion runs on the real process environment.
  TToolsSystem fallback;
  ScopedSystem use(fallback);
  SetEnv("QX_TOOLS_TEST", "val");
  // Names that are not set keep their percent signs, and a double percent sign stays double.
  EXPECT_EQ(ExpandEnvVars(u"a%QX_TOOLS_TEST%b%QX_NOT_SET_X%c%%d%QX_TOOLS_TEST%"),
            u"avalb%QX_NOT_SET_X%c%%dval");
  // The text between the first two percent signs, " of ", is no variable. The second sign must
  // therefore still be able to open the real name.
  EXPECT_EQ(ExpandEnvVars(u"50% of %QX_TOOLS_TEST%"), u"50% of val");
  SetEnv("QX_TOOLS_TEST", "");
}

TEST(Tools, WebAddressesAndDomains) {
  EXPECT_TRUE(IsWebAddress(u"HTTPS://x"));
  EXPECT_TRUE(IsWebAddress(u"Www.x"));
  EXPECT_FALSE(IsWebAddress(u"ftp://x"));
  EXPECT_TRUE(IsMailto(u"MailTo:a@b"));
  EXPECT_TRUE(IsWindowsSettingsUri(u"MS-TaskSwitcher:"));
  // Settings addresses have a caption of their own; the other Windows address tried here gets the
  // general one.
  EXPECT_EQ(WindowsUriCaption(u"ms-settings:display"), u"Windows settings");
  EXPECT_EQ(WindowsUriCaption(u"ms-taskswitcher:"), u"Windows functionality");

  const std::pair<String, bool> domains[] = {
      {u"name.tld", true},      {u"www.name.tld", false},   {u"name.", false},
      {u"a.b", false},          {u"my file.txt", false},    {u"192.168.1.10", false},
      {u"192.168.1.999", true}, {u"1.2.3.04", true},        {u".name.tld", false},
      {u"mailto:a.b", false},   {u"c:\\x.txt", false},      {u"http://a.b", false},
      {u"\"ab.cd", false},      {u"nodots", false}};
  for (const auto& [text, want] : domains) EXPECT_EQ(LooksLikeDomain(text), want) << ToUtf8(text);

  const std::pair<String, bool> quads[] = {  // true: a dotted-quad address
      {u"10.0.0.1", true},  {u"1.00.1.1", true},   {u"255.255.255.255", true},
      {u"1.2.3.0000", true}, {u"0.1.2.3", false},  {u"1.2.3.", false},
      {u"1.2.3.4.5", false}, {u"1234.1.1.1", false}, {u"1.01.1.1", false},
      {u"1.2.3.256", false}, {u"1..2.3", false},   {u"1.2.3.99999999999999999999", false},
      {u"1.2.3.4a", false},  {u"", false}};
  for (const auto& [text, quad] : quads) EXPECT_EQ(NotIPv4(text), !quad) << ToUtf8(text);

  const std::tuple<String, bool, String> hosts[] = {
      {u"HTTPS://WWW.NAME.TLD/c", true, u"name.tld"},
      {u"https://www.Name.tld:8080/a", true, u"name.tld:8080"},
      {u"https://www.name.tld/a", false, u"www.name.tld"},
      {u"name.tld", true, u"name.tld"},
      {u"  http://user@Host/x://y ", false, u"user@host"},
      {u"", true, u""},
      {u"   ", false, u""}};
  for (const auto& [url, drop, want] : hosts) EXPECT_EQ(ExtractDomain(url, drop), want) << ToUtf8(url);
}

// --- Colours and keys --------------------------------------------------------------

namespace {
struct ColorsAndKeys : TToolsSystem {
  uint32_t SystemColor(int index) override { return index == 15 ? 0x00F0E0D0u : 0; }
  // Just one key gets a name, so 0xE8 stands for a key that the layout cannot name.
  String KeyName(int vk) override { return vk == 0xBA ? u";" : u""; }
};
}  // namespace

TEST(Tools, Colours) {
  ColorsAndKeys sys;
  ScopedSystem use(sys);
  // Colour values hold red in the lowest byte, while the HTML form writes red first, so the byte
  // order turns around.
  EXPECT_EQ(ColorToHtml(0x00332211), u"#112233");
  // The low byte, 15, is the index passed to the fake, whose answer 00F0E0D0 is then written red
  // first.
  EXPECT_EQ(ColorToHtml(0xFF00000F), u"#D0E0F0");  // system colour resolved
  EXPECT_EQ(TryHtmlToColor(u"#112233"), 0x00332211u);
  EXPECT_EQ(TryHtmlToColor(u"aBcDeF"), 0x00EFCDABu);
  for (const String bad : {u"", u"#", u"#12G456", u"##123456", u"#123456789"})
    EXPECT_FALSE(TryHtmlToColor(bad)) << ToUtf8(bad);

  // Step 51/255*100 = 20; clamped at both ends.
  EXPECT_EQ(AdjustBrightness(0x00F0640A, true, 51), 0x00FF781Eu);
  // Down by 20: F0 becomes DC, 64 becomes 50, and 0A stops at 0 instead of wrapping.
  EXPECT_EQ(AdjustBrightness(0x00F0640A, false, 51), 0x00DC5000u);

  // Exact halves round to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 254.5 -> 254.
  EXPECT_EQ(BlendColors(0x00000000, 0x00050301, 0.5), 0x00020200u);
  EXPECT_EQ(BlendColors(0x000000FF, 0x000000FE, 0.5), 0x000000FEu);
  EXPECT_EQ(BlendColors(0x00000000, 0x00FFFFFF, 7.0), 0x00FFFFFFu);  // factor clamped
  EXPECT_EQ(BlendColors(0x00102030, 0x00FFFFFF, -1.0), 0x00102030u);
  // With factor 0 the first colour comes back, but as the resolved value and not as the system
  // index.
  EXPECT_EQ(BlendColors(0xFF00000F, 0x00000000, 0.0), 0x00F0E0D0u);

  // One channel above B4 is enough: here only blue is B5, while three channels at B4 still count
  // as dark.
  EXPECT_TRUE(IsLightColor(0x00B50000));
  EXPECT_FALSE(IsLightColor(0x00B4B4B4));
  // A light colour is darkened and a dark one lightened by the same step of 20: 255 - 20 = 235
  // (EB), and 0 + 20 = 20 (14).
  const uint32_t fromWhite = ContrastShade(0x00FFFFFF, 51);
  const uint32_t fromBlack = ContrastShade(0x00000000, 51);
  EXPECT_EQ(fromWhite, 0x00EBEBEBu);
  EXPECT_EQ(fromBlack, 0x00141414u);
}

TEST(Tools, KeyAndHotKeyText) {
  ColorsAndKeys sys;
  ScopedSystem use(sys);
  // The modifiers are bits: 1 ALT, 2 CTRL, 4 SHIFT, 8 WIN, so 10 is WIN+CTRL. The text has a fixed
  // order, WIN first. Key -1 means no key and gives "None" whatever the modifiers are.
  const std::tuple<unsigned, int, String> hot[] = {
      {0, -1, u"None"},
      {15, -1, u"None"},
      {15, 0x74, u"WIN+ALT+CTRL+SHIFT+F5"},
      {10, 'Q', u"WIN+CTRL+Q"},
      {1, 0x87, u"ALT+F24"},
      {4, 0x63, u"SHIFT+3"},  // numeric pad
      {0, 0x08, u"BkSp"},
      {2, 0x22, u"CTRL+PgDn"},
      {0, 0x2E, u"Del"},
      {8, 19, u"WIN+Pause"},
      {0, 0xBA, u";"},        // by the layout
      {2, 0xE8, u"CTRL+"}};   // a key without a name
  for (const auto& [mods, key, want] : hot) EXPECT_EQ(HotKeyToText(mods, key), want) << key;

  // The order here differs from HotKeyToText: Shift, Ctrl, Alt.
  EXPECT_EQ(KeyToText('A', kShiftStateAlt | kShiftStateShift | kShiftStateCtrl), u"Shift+Ctrl+Alt+A");
  EXPECT_EQ(KeyToText(19, kShiftStateCtrl), u"Pause");
  // A key without a name gives an empty text, where HotKeyToText keeps the "CTRL+".
  EXPECT_EQ(KeyToText(0xE8, kShiftStateCtrl), u"");
}

// --- Time, figures and encodings -----------------------------------------------------

TEST(Tools, ParseTimeText) {
  // An empty text is a valid 0:00, and a refused one also has 0 in both fields, so only the valid
  // flag tells them apart. Twelve is special: 12am is hour 0, 12pm stays 12. Without a separator
  // "730" is read as an hour and is out of range, and a blank before "pm" is refused.
  const std::tuple<String, int, int, bool> cases[] = {
      {u"", 0, 0, true},        {u"7", 7, 0, true},        {u"7pm", 19, 0, true},
      {u"12am", 0, 0, true},    {u"12pm", 12, 0, true},    {u"7.30", 7, 30, true},
      {u"19:5", 19, 5, true},   {u"7 30", 7, 30, true},    {u"7:30am", 7, 30, true},
      {u"11:15PM", 23, 15, true}, {u"23:59", 23, 59, true}, {u"7:30 pm", 0, 0, false},
      {u"25:00", 0, 0, false},  {u"12:60", 0, 0, false},   {u"13pm", 0, 0, false},
      {u"730", 0, 0, false},    {u"ab:cd", 0, 0, false},   {u"-1:00", 0, 0, false},
      {u"pm", 0, 0, false},     {u"7:3x", 0, 0, false}};
  for (const auto& [text, h, m, ok] : cases) {
    const TTimeOfDay t = ParseTimeText(text);
    EXPECT_EQ(t.hour, h) << ToUtf8(text);
    EXPECT_EQ(t.minute, m) << ToUtf8(text);
    EXPECT_EQ(t.valid, ok) << ToUtf8(text);
  }
}

TEST(Tools, VersionCodeAndIdleTime) {
  using F = TPlatformFamily;
  // Code 1 is the answer for pairs without a code of their own, such as NT 5.3 or 10.0. Versions
  // 6.2 and 6.3 share one code.
  const std::tuple<F, unsigned, unsigned, int> versions[] = {
      {F::Win9x, 3, 0, 2}, {F::Win9x, 4, 0, 2},  {F::Win9x, 4, 10, 3}, {F::Win9x, 4, 90, 4},
      {F::Win9x, 5, 0, 1}, {F::NT, 5, 0, 6},     {F::NT, 5, 1, 7},     {F::NT, 5, 2, 11},
      {F::NT, 5, 3, 1},    {F::NT, 6, 0, 12},    {F::NT, 6, 1, 16},    {F::NT, 6, 2, 20},
      {F::NT, 6, 3, 20},   {F::NT, 10, 0, 1},    {F::NT, 4, 0, 1},     {F::Other, 6, 1, 1}};
  for (const auto& [fam, major, minor, code] : versions)
    EXPECT_EQ(WindowsVersionCodeOf(fam, major, minor), code) << major << "." << minor;

  EXPECT_EQ(IdleTimeFrom(5000, 3000), 2000u);
  EXPECT_EQ(IdleTimeFrom(100, 0xFFFFFF00u), 0xFFu + 100u);  // the tick count wrapped
}

// Gives the encoder an empty string to append to, so the result is the encoding alone.
static String Encode64(std::string_view bytes) {
  std::string text;
  AppendEncode64(text, bytes);
  return FromAscii(text);
}

TEST(Tools, Encode64RoundTrips) {
  // The length is passed because the data starts with a zero byte, where a plain C string would
  // end. Two bytes are 16 bits and need three characters of 6 bits.
  const String two = Encode64(std::string("\x00\xFF", 2));
  EXPECT_EQ(two.size(), 3u);
  EXPECT_EQ(Decode64(two), std::string("\x00\xFF", 2));
  EXPECT_EQ(Encode64(""), u"");

  // A fixed seed, so a failure repeats with the same bytes.
  std::mt19937 gen(7);
  std::set<char16_t> used;
  for (int n = 0; n < 200; ++n) {
    // Lengths run from 0 to 36 and so meet every remainder modulo 3, the cases in which the last
    // character is filled differently.
    std::string bytes(size_t(n % 37), '\0');
    for (auto& b : bytes) b = static_cast<char>(gen());
    const String text = Encode64(bytes);
    // The bits divided by 6, rounded up, with no padding: one byte gives 13 / 6 = 2 characters,
    // two give 3, three give 4.
    EXPECT_EQ(text.size(), (bytes.size() * 8 + 5) / 6);
    EXPECT_EQ(Decode64(text), bytes);
    std::string appended = "R";  // the shell identity's form: a kind, then the bytes
    AppendEncode64(appended, bytes);
    EXPECT_EQ(FromAscii(appended), u"R" + text);  // appends, keeping what was there
    used.insert(text.begin(), text.end());
  }
  EXPECT_EQ(used.size(), 64u);  // the whole alphabet is reachable
  // Decoding stops at the first foreign character.
  const String abc = Encode64("abc");
  EXPECT_EQ(Decode64(abc + u"=" + Encode64("zzz")), "abc");
}

// --- Passwords ---------------------------------------------------------------------

TEST(Tools, PasswordsHoldEveryChosenClass) {
  const String small = u"abcdefghijklmnopqrstuvwxyz", caps = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
               digits = u"0123456789", signs = u"_.!#$%";
  // Counts the characters of the password that belong to the set; each comparison adds 0 or 1.
  auto count = [](const String& pw, const String& set) {
    int n = 0;
    for (char16_t c : pw) n += set.find(c) != String::npos;
    return n;
  };
  // The second argument is a set of class bits, 1 to 8. Three characters cannot hold one of each
  // of the four classes in 15; 0 chooses no class, and 16 is beyond the last bit.
  EXPECT_FALSE(GeneratePassword(3, 15));
  EXPECT_FALSE(GeneratePassword(-5, 15));
  EXPECT_FALSE(GeneratePassword(10, 0));
  EXPECT_FALSE(GeneratePassword(10, 16));

  std::set<char16_t> seen;
  for (int i = 0; i < 400; ++i) {
    // The tightest case: four places for four classes, so each class appears exactly once.
    const auto four = GeneratePassword(4, 15);
    ASSERT_TRUE(four);
    EXPECT_EQ(count(*four, small), 1);
    EXPECT_EQ(count(*four, caps), 1);
    EXPECT_EQ(count(*four, digits), 1);
    EXPECT_EQ(count(*four, signs), 1);

    const auto eight = GeneratePassword(8, 1);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->size(), 8u);
    EXPECT_GE(count(*eight, small), 1);
    // Class 1 guarantees a small letter, and the other places draw from letters and digits. The
    // sum of 8 shows that no sign slipped in.
    EXPECT_EQ(count(*eight, small) + count(*eight, caps) + count(*eight, digits), 8);

    // Choosing signs widens the pool to all four sets, though only a sign is guaranteed to appear.
    const auto signsOnly = GeneratePassword(12, 8);
    ASSERT_TRUE(signsOnly);
    EXPECT_GE(count(*signsOnly, signs), 1);
    EXPECT_EQ(count(*signsOnly, small + caps + digits + signs), 12);
    seen.insert(signsOnly->begin(), signsOnly->end());
  }
  // 26 + 26 + 10 + 6 = 68. The loop draws 400 * 12 = 4800 characters, about 70 for each if spread
  // evenly, so a missing one hardly happens by chance.
  EXPECT_EQ(seen.size(), 68u);  // every character of the pool turns up

  // When the random source fails there must be no password at all, not one made from unfilled
  // bytes.
  struct Broken : TToolsSystem {
    bool RandomBytes(uint8_t*, size_t) override { return false; }
  } broken;
  ScopedSystem use(broken);
  EXPECT_FALSE(GeneratePassword(8, 15));
}

// --- Pasting -------------------------------------------------------------------------

TEST(Tools, PasteDelayTags) {
  struct Case {
    String in, text;
    int before, after, final;
  };
  // The first row shows the defaults 50, 100 and 60. Too small values are raised, "bpause" to 10
  // and "apause" to 30, while "aapause" may be 0. Of two equal tags the first one counts, yet both
  // are removed from the text.
  const Case cases[] = {
      {u"abc", u"abc", 50, 100, 60},
      {u"{bpause 5}abc", u"abc", 10, 100, 60},
      {u"a{pause 200}b", u"ab", 200, 100, 60},
      {u"{pause 300}{bpause 20}x", u"x", 20, 100, 60},  // bpause wins, both removed
      {u"x{apause 5}", u"x", 50, 30, 60},
      {u"x{apause    400}y", u"xy", 50, 400, 60},
      {u"{aapause 0}{apause 31}z", u"z", 50, 31, 0},
      {u"{aapause nope}z", u"z", 50, 100, 0},           // not a number: 0
      {u"{aapause -9}z", u"z", 50, 100, 0},
      {u"{bpause 70}a{bpause 90}b", u"ab", 70, 100, 60},
      {u"{Pause 70}a", u"{Pause 70}a", 50, 100, 60},     // small letters only
      {u"a{bpause 40", u"a", 40, 100, 60},               // unclosed tag runs to the end
      // A minute at most, as a keystroke script's pause.
      {u"{bpause 60000}{apause 60001}{aapause 2147483647}x", u"x", 60000, 60000, 60000},
      {u"{pause 99999999}x", u"x", 60000, 100, 60}};
  for (const Case& c : cases) {
    // The tags are cut out of the argument itself, so the call works on a copy of the row.
    String text = c.in;
    const TPasteDelays d = TakePasteDelays(text);
    EXPECT_EQ(text, c.text) << ToUtf8(c.in);
    EXPECT_EQ(d.before, c.before) << ToUtf8(c.in);
    EXPECT_EQ(d.after, c.after) << ToUtf8(c.in);
    EXPECT_EQ(d.final, c.final) << ToUtf8(c.in);
  }

  struct Recorder : TToolsSystem {
    String text;
    TPasteDelays delays;
    bool enter = false;
    void PasteText(const String& t, const TPasteDelays& d, bool e) override {
      text = t;
      delays = d;
      enter = e;
    }
    // Outside the range of a volume, so it shows that the system was not called.
    double level = -1;
    void SetMasterVolume(double l) override { level = l; }
  } rec;
  ScopedSystem use(rec);
  PasteText(u"{bpause 5}abc", true);
  EXPECT_EQ(rec.text, u"abc");
  EXPECT_EQ(rec.delays.before, 10);
  EXPECT_TRUE(rec.enter);

  // Values outside 0 to 1 are dropped, not clamped; the level stays at its mark until 0.25
  // arrives.
  SetMasterVolume(1.5);
  SetMasterVolume(-0.1);
  EXPECT_EQ(rec.level, -1);
  SetMasterVolume(0.25);
  EXPECT_EQ(rec.level, 0.25);
}

// --- Packaged-app folder ---------------------------------------------------------------

namespace {

// Stands in for the system: the export copies a prepared list, shortcuts are
// small files that record their target.
struct AppsSystem : TToolsSystem {
  String csv;  // fixture to export; empty: the exporter fails
  std::vector<std::pair<String, String>> created;  // target, link
  bool cancelAfterFirstShortcut = false;

  bool ExportStartApps(const String& folder, const String& fileName) override {
    if (csv.empty()) return false;
    return CopyFileTo(qxtest::TestData(u"tools/" + csv), folder + u"/" + fileName);
  }
  bool CreateShortcut(const String& target, const String& link, const String&,
                      const String&) override {
    created.emplace_back(target, link);
    // Set from inside the refresh, so it meets the flag with the first shortcut made and the rest
    // of the list still to come.
    if (cancelAfterFirstShortcut) UwpRefreshCancel = true;
    // Writes a real file, because the tests look for links on disk.
    return WriteFileBytes(link, ToUtf8(target));
  }
};

// Returns a sorted set, since a directory is listed in no fixed order.
std::set<String> FileNames(const std::filesystem::path& dir) {
  std::set<String> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(FromUtf8(e.path().filename().string()));
  return names;
}

}  // namespace

TEST(Tools, SafeFileNameComponent) {
  // Dots and blanks at the end are cut, so ".." leaves nothing. Device names get an underscore in
  // front even with an extension, since Windows reserves those too; COM10 and Console merely begin
  // like one.
  const std::pair<String, String> names[] = {
      {u"Calculator", u"Calculator"},   {u"..\\..\\evil", u".._.._evil"},
      {u"a/b:c*d?\"e<f>g|h", u"a_b_c_d__e_f_g_h"}, {u"..", u""},
      {u" . ", u""},                    {u"name. ", u"name"},
      {u"CON", u"_CON"},                {u"com1.txt", u"_com1.txt"},
      {u"COM10", u"COM10"},             {u"Console", u"Console"},
      {String(u"tab\there"), u"tab_here"}};
  for (const auto& [in, out] : names) EXPECT_EQ(SafeFileNameComponent(in), out) << ToUtf8(in);
  // With ".lnk" added, 250 characters make 254, within the usual limit of 255 for a file name.
  EXPECT_EQ(SafeFileNameComponent(String(300, u'x')).size(), 250u);
}

TEST(Tools, RefreshUwpAppsKeepsLinksInStepWithTheList) {
  qxtest::TempDir dir;
  const String apps = dir.str() + u"Apps";
  const auto appsPath = dir.path() / "Apps";
  AppsSystem sys;
  ScopedSystem use(sys);

  sys.csv = u"uwp-first.csv";
  EXPECT_EQ(RefreshUwpApps(apps, false, false), u"4");
  // Desktop programs, two "!" and the header are not apps; "=" is dropped and
  // path characters cannot leave the folder.
  const std::set<String> first = {u"Calculator.lnk", u"WeatherNow.lnk", u"Evil .._.._x.lnk",
                                  u"Say _Hi_; there.lnk", u"index.dat", u"uwp.csv"};
  EXPECT_EQ(FileNames(appsPath), first);
  // The parent folder is checked too: a name that climbed out with "..\" would have left a link
  // here.
  EXPECT_EQ(FileNames(dir.path()), std::set<String>{u"Apps"});
  ASSERT_EQ(sys.created.size(), 4u);
  EXPECT_EQ(sys.created[0].first, u"shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App");
  const auto index = ReadTextFile(apps + u"/index.dat");
  ASSERT_TRUE(index);
  EXPECT_EQ(SplitLines(*index)[0], u"Calculator=Microsoft.WindowsCalculator_8wekyb3d8bbwe!App");
  // The byte-order mark matters, because ReadTextFile takes a file without one as ANSI.
  EXPECT_EQ(ReadFileBytes(apps + u"/index.dat")->substr(0, 3), "\xEF\xBB\xBF");

  // Nothing changed: no shortcut made, same count.
  sys.created.clear();
  EXPECT_EQ(RefreshUwpApps(apps, false, false), u"4");
  EXPECT_TRUE(sys.created.empty());

  // Renamed, new and vanished apps.
  sys.csv = u"uwp-second.csv";
  // The count is again 4, but only two links are made: Calc and Photos. Two others are kept, and
  // the links of Calculator and WeatherNow are deleted.
  EXPECT_EQ(RefreshUwpApps(apps, false, false), u"4");
  ASSERT_EQ(sys.created.size(), 2u);
  const std::set<String> second = {u"Calc.lnk", u"Photos.lnk", u"Evil .._.._x.lnk",
                                   u"Say _Hi_; there.lnk", u"index.dat", u"uwp.csv"};
  EXPECT_EQ(FileNames(appsPath), second);
  const String idx = *ReadTextFile(apps + u"/index.dat");
  EXPECT_FALSE(ContainsText(idx, u"Weather"));
  EXPECT_FALSE(ContainsText(idx, u"Calculator="));
}

TEST(Tools, RefreshUwpAppsFailedOrCancelledLosesNothing) {
  qxtest::TempDir dir;
  const String apps = dir.str() + u"Apps";
  const auto appsPath = dir.path() / "Apps";
  AppsSystem sys;
  ScopedSystem use(sys);
  sys.csv = u"uwp-first.csv";
  ASSERT_EQ(RefreshUwpApps(apps, false, false), u"4");
  const auto before = FileNames(appsPath);
  const auto indexBefore = ReadFileBytes(apps + u"/index.dat");

  // The exporter cannot run (as under Wine): the folder stays, the old count comes back.
  sys.csv.clear();
  // With no new export the count comes from the index of the last run.
  EXPECT_EQ(RefreshUwpApps(apps, false, false), u"4");
  auto after = FileNames(appsPath);
  after.insert(u"uwp.csv");  // the stale export is removed before each run
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadFileBytes(apps + u"/index.dat"), indexBefore);

  // Closing mid-way: apps not read yet keep their index lines and shortcuts.
  sys.csv = u"uwp-second.csv";
  sys.cancelAfterFirstShortcut = true;
  const String count = RefreshUwpApps(apps, false, false);
  // The flag is global and stays set, so it has to be cleared before the next refresh.
  UwpRefreshCancel = false;
  // The four entries from the first run plus Calc. The old Calculator entry is still there,
  // because a cancelled run must not treat unread apps as vanished.
  EXPECT_EQ(count, u"5");
  EXPECT_TRUE(FileExists(apps + u"/Calculator.lnk"));
  EXPECT_TRUE(FileExists(apps + u"/WeatherNow.lnk"));
  EXPECT_TRUE(FileExists(apps + u"/Calc.lnk"));
  EXPECT_TRUE(ContainsText(*ReadTextFile(apps + u"/index.dat"), u"Calc=Microsoft"));

  // removeAll takes the whole folder away.
  EXPECT_EQ(RefreshUwpApps(apps, false, true), u"0");
  EXPECT_FALSE(std::filesystem::exists(appsPath));
}

TEST(Tools, RefreshUwpAppsClearFirstRebuildsEveryLink) {
  qxtest::TempDir dir;
  const String apps = dir.str() + u"Apps";
  AppsSystem sys;
  ScopedSystem use(sys);
  sys.csv = u"uwp-first.csv";
  ASSERT_EQ(RefreshUwpApps(apps, false, false), u"4");
  // The folder and the stray link show what clearing covers: files go, folders stay.
  std::filesystem::create_directory(dir.path() / "Apps" / "sub");
  ASSERT_TRUE(WriteFileBytes(apps + u"/stray.lnk", "x"));
  sys.created.clear();
  EXPECT_EQ(RefreshUwpApps(apps, true, false), u"4");
  // Clearing takes the old links away, so all four are made again although the list is the same.
  EXPECT_EQ(sys.created.size(), 4u);
  EXPECT_FALSE(FileExists(apps + u"/stray.lnk"));
  EXPECT_TRUE(DirectoryExists(apps + u"/sub"));  // folders are left alone

  // An empty folder name must not mean the current directory.
  const auto cwd = std::filesystem::current_path();
  // The test moves into the temporary folder, so a delete that did fall back to the current
  // directory would hit only files made here.
  std::filesystem::current_path(dir.path());
  DeleteFilesIn(u"");
  DeleteFolderSilent(u"");
  // Moved back before the checks, and before the temporary folder is removed while still in use as
  // the current directory.
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(FileExists(apps + u"/index.dat"));
  // DeleteFilesIn leaves folders alone, so a file directly in the current directory is needed to
  // notice a wrong delete. A name of blanks must count as empty as well.
  ASSERT_TRUE(WriteFileBytes(dir.str() + u"top.txt", "x"));
  std::filesystem::current_path(dir.path());
  DeleteFilesIn(u" ");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(FileExists(dir.str() + u"top.txt"));
}
