#include "support/SendKeysUnicode.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

TKeyAction Vk(uint32_t vk) { return {TKeyActionKind::VirtualKey, vk}; }
TKeyAction Ch(uint32_t unit) { return {TKeyActionKind::UnicodeChar, unit}; }
TKeyAction Pause(uint32_t ms) { return {TKeyActionKind::Pause, ms}; }
TKeyAction Delay(uint32_t ms) { return {TKeyActionKind::KeyDelay, ms}; }

std::vector<TKeyAction> Typed(StringView text) {
  std::vector<TKeyAction> out;
  for (char16_t c : text) out.push_back(Ch(c));
  return out;
}

std::vector<TKeyAction> Cat(std::initializer_list<std::vector<TKeyAction>> parts) {
  std::vector<TKeyAction> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::string Describe(const std::vector<TKeyAction>& actions) {
  std::string s;
  for (const auto& a : actions) {
    static const char* kinds[] = {"vk", "ch", "pause", "delay"};
    s += kinds[int(a.Kind)] + std::to_string(a.Value) + " ";
  }
  return s;
}

// Records what a script sends, with the sleeps in between.
class RecordingOutput : public IKeyOutput {
 public:
  void SendVirtualKey(uint16_t vk) override { log += "vk" + std::to_string(vk) + " "; }
  void SendUnicodeChar(char16_t unit) override { log += "u" + std::to_string(unit) + " "; }
  void Sleep(uint32_t ms) override { log += "z" + std::to_string(ms) + " "; }
  std::string log;
};

}  // namespace

TEST(SendKeys, KeyNames) {
  struct Case { const char16_t* name; uint16_t vk; };
  const Case cases[] = {
      {u"BACKSPACE", 8}, {u"bksp", 8},      {u"Bs", 8},        {u"BREAK", 3},     {u"CapsLock", 20},
      {u"CLEAR", 12},    {u"del", 46},      {u"Delete", 46},   {u"down", 40},     {u"END", 35},
      {u"enter", 13},    {u"Esc", 27},      {u"ESCAPE", 27},   {u"f1", 112},      {u"F10", 121},
      {u"F16", 127},     {u"F2", 113},      {u"f9", 120},      {u"HELP", 47},     {u"Home", 36},
      {u"ins", 45},      {u"LEFT", 37},     {u"NumLock", 144}, {u"PgDn", 34},     {u"pgup", 33},
      {u"PRTSC", 42},    {u"right", 39},    {u"ScrollLock", 145}, {u"Tab", 9},    {u"UP", 38},
      // Unknown: no Space, Windows or modifier keys, no F17, no near misses.
      {u"SPACE", 0},     {u"WIN", 0},       {u"SHIFT", 0},     {u"F17", 0},       {u"F0", 0},
      {u"", 0},          {u"ENTE", 0},      {u"ENTERX", 0},    {u"ENTER ", 0},    {u"\u00c9SC", 0},
      {u"A", 0},         {u"ZZZ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyNameToVK(c.name), c.vk) << ToUtf8(c.name);
}

TEST(SendKeys, ParseScripts) {
  struct Case { const char16_t* script; std::vector<TKeyAction> actions; };
  const Case cases[] = {
      {u"{enter}{Enter}{ENTER}", {Vk(13), Vk(13), Vk(13)}},
      {u"a{TAB}b", {Ch('a'), Vk(9), Ch('b')}},
      {u"{F12}{pgdn}{prtsc}", {Vk(123), Vk(34), Vk(42)}},
      // Code points: upper-case "U+" only, surrogate pairs above U+FFFF.
      {u"{U+41}", {Ch('A')}},
      {u"{U+00e9}", {Ch(0xE9)}},
      {u"{u+41}", Typed(u"u+41")},
      {u"{U+1F600}", {Ch(0xD83D), Ch(0xDE00)}},
      {u"{U+10FFFF}", {Ch(0xDBFF), Ch(0xDFFF)}},
      {u"{U+110000}", Typed(u"U+110000")},   // beyond Unicode
      {u"{U+}", Typed(u"U+")},
      {u"{U+12G}", Typed(u"U+12G")},
      {u"{U+000000000041}", {Ch('A')}},
      // Pauses and the key delay.
      {u"x{PAUSE 500}y", {Ch('x'), Pause(500), Ch('y')}},
      {u"{TIME 100}abc", {Delay(100), Ch('a'), Ch('b'), Ch('c')}},
      {u"{TIME 0}", {Delay(0)}},
      {u"{PAUSE 60000}", {Pause(60000)}},
      {u"{PAUSE x}", Typed(u"PAUSE x")},
      {u"{pause 5}", Typed(u"pause 5")},
      {u"{PAUSE  5}", Typed(u"PAUSE  5")},
      {u"{PAUSE }", Typed(u"PAUSE ")},
      {u"{PAUSE -5}", Typed(u"PAUSE -5")},
      {u"{PAUSE +5}", {Pause(5)}},
      {u"{TIME +0}", {Delay(0)}},
      {u"{PAUSE +}", Typed(u"PAUSE +")},
      {u"{PAUSE ++5}", Typed(u"PAUSE ++5")},
      // A longer wait than a minute is cut to one, still as a wait.
      {u"{PAUSE 60001}", {Pause(60000)}},
      {u"{PAUSE 99999999999999999999}", {Pause(60000)}},
      {u"{TIME 4294967296}", {Delay(60000)}},
      {u"{TIME $10}", Typed(u"TIME $10")},
      // Names that mean nothing are typed; braces themselves are written so.
      {u"{nosuchkey}", Typed(u"nosuchkey")},
      {u"{{}", {Ch('{')}},
      {u"{}", {}},
      {u"a}b", Typed(u"a}b")},
      {u"{ENTER", {Vk(13)}},                 // the name runs to the end
      {u"x{", {Ch('x')}},
      {u"{a{b}c", Cat({Typed(u"a{b"), {Ch('c')}})},
      // Line breaks: CR LF, CR and LF each press Enter once; LF CR twice.
      {u"line1\r\nline2", Cat({Typed(u"line1"), {Vk(13)}, Typed(u"line2")})},
      {u"a\rb\nc", {Ch('a'), Vk(13), Ch('b'), Vk(13), Ch('c')}},
      {u"\n\r", {Vk(13), Vk(13)}},
      {u"\r\n\r\n", {Vk(13), Vk(13)}},
      {u"{\r\n}", Typed(u"\r\n")},           // inside braces a line break is text
      // Text goes out unit by unit, a surrogate pair as its two halves.
      {u"\u00e4\U0001F600", {Ch(0xE4), Ch(0xD83D), Ch(0xDE00)}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    const auto actions = ParseKeyScript(c.script);
    EXPECT_EQ(actions, c.actions) << ToUtf8(c.script) << " gave " << Describe(actions);
  }
}

TEST(SendKeys, SenderSleepsTheKeyDelayAfterEachKey) {
  RecordingOutput out;
  TKeySender sender(out);
  EXPECT_TRUE(sender.SendKeyString(u"a{TAB}", true));
  EXPECT_EQ(out.log, "u97 z10 vk9 z10 ");

  out.log.clear();
  sender.SendKeyString(u"{TIME 100}ab{TIME 0}c", true);
  EXPECT_EQ(out.log, "u97 z100 u98 z100 u99 z0 ");
  EXPECT_EQ(sender.KeyDelay(), 0u);

  // Every script starts again with the default delay.
  out.log.clear();
  sender.SendKeyString(u"d", true);
  EXPECT_EQ(out.log, "u100 z10 ");

  // Without waiting only pauses sleep.
  out.log.clear();
  sender.SendKeyString(u"x{PAUSE 500}y\n", false);
  EXPECT_EQ(out.log, "u120 z500 u121 vk13 ");
}

TEST(SendKeys, SingleKeyRoutines) {
  RecordingOutput out;
  TKeySender sender(out);
  sender.SendUnicodeChar(u'{', true);  // no script meaning here
  sender.SendUnicodeChar(u'A', false);
  sender.SendVirtualKey(46, false);
  sender.SendVirtualKey(13, true);
  EXPECT_EQ(out.log, "u123 z10 u65 vk46 vk13 z10 ");
}
