#include "support/TextCut.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// A drawn width like a shaper's in its simplest form: 10 per code unit,
// nothing for the first half of a surrogate pair (the pair is one glyph).
// Cutting by code units would then keep a first half that costs nothing.
int Width(const String& s) {
  int w = 0;
  for (char16_t c : s) w += (c >= 0xD800 && c <= 0xDBFF) ? 0 : 10;
  return w;
}

TEST(TextCut, CharacterBoundaries) {
  struct Case {
    String text;
    std::vector<size_t> at;
  } cases[] = {
      {u"", {0}},
      {u"ab", {0, 1, 2}},
      {u"a\U0001F600b", {0, 1, 3, 4}},                     // a surrogate pair
      {u"e\u0301\u0302x", {0, 3, 4}},                      // a letter with two marks
      {u"\U0001F44D\U0001F3FD!", {0, 4, 5}},               // thumbs up with a skin tone
      {u"\U0001F469\u200D\U0001F467x", {0, 5, 6}},         // two people joined
      {u"\u2764\uFE0F.", {0, 2, 3}},                       // heart with its emoji selector
      {u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 4, 8}},  // two flags
      {u"\xD83D" u"a\xDE00", {0, 1, 2, 3}},               // lone halves stand alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(CharacterBoundaries(c.text), c.at);
  }
}

TEST(TextCut, CutsWholeCharactersBehindTheMark) {
  struct Case {
    String text;
    int available;
    String cut;
  } cases[] = {
      {u"abc", 30, u"abc"},                // exact fit stays whole
      {u"abc", 29, u"..."},
      {u"abcdef", 50, u"ab..."},
      {u"abcdef", 59, u"ab..."},
      {u"a\U0001F600bzzz", 45, u"a..."},      // never half of the pair
      {u"a\U0001F600bzzz", 50, u"a\U0001F600..."},
      {u"ae\u0301zzz", 50, u"a..."},          // never the letter without its mark
      {u"ab\U0001F44D\U0001F3FDcdef", 65, u"ab..."},  // never without the skin tone
      {u"x\U0001F469\u200D\U0001F467yzz", 60, u"x..."},  // never half of a joined picture
      {u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9", 45, u"..."},  // never half a flag
      {u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9", 50, u"\U0001F1E9\U0001F1EA..."},
      {u"abcdef", 10, u"..."},            // not even the mark fits: the mark, clipped where drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " in " + std::to_string(c.available));
    EXPECT_EQ(ToUtf8(CutToWidth(c.text, c.available, Width)), ToUtf8(c.cut));
  }
}

}  // namespace
}  // namespace qx
