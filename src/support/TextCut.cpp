// Whole characters and cutting text to a width.
#include "support/TextCut.h"

namespace qx {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t CodePointAt(StringView s, size_t i, size_t& units) {
  if (IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1])) {
    units = 2;
    return 0x10000 + ((char32_t(s[i]) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
  }
  units = 1;
  return s[i];
}

constexpr char32_t kZeroWidthJoiner = 0x200D;

// Code points that belong to the character before them.
bool Extends(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) ||    // combining diacritical marks
         (c >= 0x0483 && c <= 0x0489) ||    // Cyrillic combining marks
         (c >= 0x0591 && c <= 0x05BD) ||    // Hebrew points
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||  // Arabic marks
         (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) ||  // Devanagari signs
         (c >= 0x1AB0 && c <= 0x1AFF) ||    // combining marks extended
         (c >= 0x1DC0 && c <= 0x1DFF) ||    // combining marks supplement
         c == kZeroWidthJoiner || c == 0x200C ||
         (c >= 0x20D0 && c <= 0x20FF) ||    // combining marks for symbols, the keycap
         (c >= 0x3099 && c <= 0x309A) ||    // kana voicing marks
         (c >= 0xFE00 && c <= 0xFE0F) ||    // variation selectors
         (c >= 0xFE20 && c <= 0xFE2F) ||    // combining half marks
         (c >= 0x1F3FB && c <= 0x1F3FF) ||  // skin tones
         (c >= 0xE0020 && c <= 0xE007F) ||  // tag characters of flags
         (c >= 0xE0100 && c <= 0xE01EF);    // variation selectors supplement
}

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

}  // namespace

std::vector<size_t> CharacterBoundaries(StringView text) {
  std::vector<size_t> at{0};
  size_t i = 0;
  while (i < text.size()) {
    size_t units = 0;
    const char32_t first = CodePointAt(text, i, units);
    i += units;
    bool joinNext = false;
    // A flag is two regional indicators.
    if (IsRegionalIndicator(first) && i < text.size()) {
      size_t n = 0;
      if (IsRegionalIndicator(CodePointAt(text, i, n))) i += n;
    }
    while (i < text.size()) {
      size_t n = 0;
      const char32_t c = CodePointAt(text, i, n);
      if (Extends(c)) {
        joinNext = c == kZeroWidthJoiner;
        i += n;
      } else if (joinNext) {
        // A joiner binds the next character into the same picture.
        joinNext = false;
        i += n;
      } else {
        break;
      }
    }
    at.push_back(i);
  }
  return at;
}

String CutToWidth(StringView text, int available, const TextWidthFn& width) {
  String whole(text);
  if (width(whole) <= available) return whole;
  const std::vector<size_t> at = CharacterBoundaries(text);
  // More characters never take less room: the longest fitting front is found by halving.
  size_t lo = 0, hi = at.size() - 1;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo + 1) / 2;
    if (width(String(text.substr(0, at[mid])) + kCutMark) <= available)
      lo = mid;
    else
      hi = mid - 1;
  }
  return String(text.substr(0, at[lo])) + kCutMark;
}

}  // namespace qx
