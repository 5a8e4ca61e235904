/*
 * Turns a keystroke script into a flat list of key actions and plays that list through an
 * IKeyOutput. The parser cuts the text into plain units, line ends and braced groups; a group is
 * tried as a key name first, then as a code point, pause or key delay, and is otherwise typed out.
 * Parsing ends before the first key goes out, so the player meets values already cut to range. The
 * state kept between calls is FKeyDelay, which a script resets at its start and "{TIME n}"
 * changes.
 */
#include "support/SendKeysUnicode.h"

#include <algorithm>
#include <iterator>

namespace qx {

namespace {

struct KeyName {
  std::u16string_view name;
  uint16_t vk;
};

// Sorted by name for the binary search. "PRTSC" is the Print key (42); there
// are no names for Space, the Windows key or the modifiers.
constexpr KeyName kKeyNames[] = {
    {u"BACKSPACE", 8},   {u"BKSP", 8},      {u"BREAK", 3},    {u"BS", 8},      {u"CAPSLOCK", 20},
    {u"CLEAR", 12},      {u"DEL", 46},      {u"DELETE", 46},  {u"DOWN", 40},   {u"END", 35},
    {u"ENTER", 13},      {u"ESC", 27},      {u"ESCAPE", 27},  {u"F1", 112},    {u"F10", 121},
    {u"F11", 122},       {u"F12", 123},     {u"F13", 124},    {u"F14", 125},   {u"F15", 126},
    {u"F16", 127},       {u"F2", 113},      {u"F3", 114},     {u"F4", 115},    {u"F5", 116},
    {u"F6", 117},        {u"F7", 118},      {u"F8", 119},     {u"F9", 120},    {u"HELP", 47},
    {u"HOME", 36},       {u"INS", 45},      {u"LEFT", 37},    {u"NUMLOCK", 144}, {u"PGDN", 34},
    {u"PGUP", 33},       {u"PRTSC", 42},    {u"RIGHT", 39},   {u"SCROLLLOCK", 145}, {u"TAB", 9},
    {u"UP", 38},
};
static_assert(std::size(kKeyNames) == 41);

constexpr char16_t FoldAZ(char16_t c) { return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c; }

// Ordinal comparison with a-z read as A-Z.
constexpr int CompareFolded(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldAZ(a[i]), y = FoldAZ(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // A prefix sorts before the longer text, so the table runs F1, F10 to F16 and then F2.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Equal neighbours fail as well, so one name cannot be entered twice in different case.
constexpr bool TableIsSorted() {
  for (size_t i = 1; i < std::size(kKeyNames); ++i)
    if (CompareFolded(kKeyNames[i - 1].name, kKeyNames[i].name) >= 0) return false;
  return true;
}
static_assert(TableIsSorted(), "the key names must stay sorted for the binary search");

constexpr bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number after a prefix, when the rest is nothing but digits of the base
// and the value is at most max.
bool ReadNumber(StringView text, size_t from, int base, uint32_t max, uint32_t& value) {
  if (from >= text.size()) return false;
  uint64_t v = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const int d = base == 16 ? HexDigitValue(text[i]) : (IsDecimalDigit(text[i]) ? text[i] - u'0' : -1);
    if (d < 0) return false;
    v = v * base + d;
    // Tested after each digit, v is at most max before the next multiplication, so 64 bits hold it
    // however many digits follow.
    if (v > max) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// A pause or key delay after a prefix: a decimal integer of one or more digits with an optional
// "+" sign, cut to MaxScriptPause.
bool ReadMilliseconds(StringView text, size_t from, uint32_t& value) {
  if (from < text.size() && text[from] == u'+') ++from;
  if (from >= text.size()) return false;
  uint32_t v = 0;
  for (size_t i = from; i < text.size(); ++i) {
    if (!IsDecimalDigit(text[i])) return false;
    // Cutting at each digit keeps v * 10 + 9 at 600009 or less, which fits 32 bits. The loop still
    // reads to the end, so a letter behind a huge number makes the text invalid.
    v = std::min<uint32_t>(v * 10 + (text[i] - u'0'), MaxScriptPause);
  }
  value = v;
  return true;
}

void AppendCodePoint(uint32_t cp, std::vector<TKeyAction>& out) {
  if (cp <= 0xFFFF) {
    out.push_back({TKeyActionKind::UnicodeChar, cp});
  } else {
    // For 0x1F600, 0xF600 >> 10 is 0x3D and gives 0xD83D; the low ten bits, 0x200, give 0xDE00.
    // Subtracting 0x10000 does not touch those bits, so the second unit masks cp directly.
    out.push_back({TKeyActionKind::UnicodeChar, 0xD800 + ((cp - 0x10000) >> 10)});
    out.push_back({TKeyActionKind::UnicodeChar, 0xDC00 + (cp & 0x3FF)});
  }
}

void AppendBraced(StringView name, std::vector<TKeyAction>& out) {
  if (const uint16_t vk = KeyNameToVK(name)) {
    out.push_back({TKeyActionKind::VirtualKey, vk});
    return;
  }
  uint32_t value;
  if (StartsWith(name, u"U+") && ReadNumber(name, 2, 16, 0x10FFFF, value)) {
    AppendCodePoint(value, out);
  } else if (StartsWith(name, u"PAUSE ") && ReadMilliseconds(name, 6, value)) {
    out.push_back({TKeyActionKind::Pause, value});
  } else if (StartsWith(name, u"TIME ") && ReadMilliseconds(name, 5, value)) {
    out.push_back({TKeyActionKind::KeyDelay, value});
  } else {
    // "{U+110000}" is above the limit and ends here, typed without its braces; "{}" adds no
    // action.
    for (char16_t c : name) out.push_back({TKeyActionKind::UnicodeChar, c});
  }
}

}  // namespace

uint16_t KeyNameToVK(StringView name) {
  // The bounds are signed because high reaches -1 for a name that sorts before the first entry.
  int low = 0, high = static_cast<int>(std::size(kKeyNames)) - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = CompareFolded(kKeyNames[mid].name, name);
    if (c == 0) return kKeyNames[mid].vk;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return 0;
}

std::vector<TKeyAction> ParseKeyScript(StringView script) {
  std::vector<TKeyAction> out;
  out.reserve(script.size());
  for (size_t i = 0; i < script.size(); ++i) {
    const char16_t c = script[i];
    if (c == u'{') {
      // The first "}" closes the group, so "{{}" types one "{". Without a "}" the group runs to
      // the end of the script: "{TAB" still presses Tab.
      const size_t close = script.find(u'}', i + 1);
      const size_t end = close == StringView::npos ? script.size() : close;
      AppendBraced(script.substr(i + 1, end - i - 1), out);
      i = end;  // on the "}", or past the end
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < script.size() && script[i + 1] == u'\n') ++i;
      out.push_back({TKeyActionKind::VirtualKey, 13});
    } else {
      out.push_back({TKeyActionKind::UnicodeChar, c});
    }
  }
  return out;
}

bool TKeySender::SendKeyString(StringView script, bool wait) {
  // A delay set by an earlier script does not carry over, but the one this script ends with stays
  // in force for single keys sent afterwards.
  FKeyDelay = DefaultKeyDelay;
  for (const TKeyAction& a : ParseKeyScript(script)) {
    switch (a.Kind) {
      case TKeyActionKind::VirtualKey: SendVirtualKey(static_cast<uint16_t>(a.Value), wait); break;
      case TKeyActionKind::UnicodeChar: SendUnicodeChar(static_cast<char16_t>(a.Value), wait); break;
      case TKeyActionKind::Pause: FOutput.Sleep(a.Value); break;
      case TKeyActionKind::KeyDelay: FKeyDelay = a.Value; break;
    }
  }
  return true;
}

void TKeySender::SendVirtualKey(uint16_t vk, bool wait) {
  FOutput.SendVirtualKey(vk);
  if (wait) FOutput.Sleep(FKeyDelay);
}

void TKeySender::SendUnicodeChar(char16_t unit, bool wait) {
  FOutput.SendUnicodeChar(unit);
  if (wait) FOutput.Sleep(FKeyDelay);
}

}  // namespace qx
