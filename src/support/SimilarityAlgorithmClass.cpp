#include "support/SimilarityAlgorithmClass.h"

#include <algorithm>
#include <climits>

namespace qx {

int RoundHalfEvenPercent(const TSimilarityRatio& ratio) {
  if (ratio.Numerator <= 0 || ratio.Denominator <= 0) return 0;
  const uint64_t num = static_cast<uint64_t>(ratio.Numerator);
  const uint64_t den = static_cast<uint64_t>(ratio.Denominator);
  // 100 * num / den without forming 100 * num: whole part first, then the
  // remainder, which is below den and so cannot overflow for den < 2^57.
  const uint64_t whole = num / den;
  if (whole > static_cast<uint64_t>(INT_MAX) / 100) return INT_MAX;
  const uint64_t part = num % den;
  uint64_t scaled;  // floor(100 * part / den)
  uint64_t rest;    // (100 * part) mod den
  if (den <= (UINT64_MAX / 100)) {
    scaled = part * 100 / den;
    rest = part * 100 % den;
  } else {
    // Add part a hundred times modulo den; part, rest < den < 2^63, so no
    // sum overflows.
    scaled = 0;
    rest = 0;
    for (int i = 0; i < 100; ++i) {
      rest += part;
      if (rest >= den) {
        rest -= den;
        ++scaled;
      }
    }
  }
  uint64_t result = whole * 100 + scaled;
  if (rest * 2 > den || (rest * 2 == den && (result & 1) != 0)) ++result;
  return result > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(result);
}

String UpperUmlautsText(StringView text) { return PrepareSimilarityText(text, spoUpperCase); }

String RemoveAllText(StringView text, StringView part) {
  String out(text);
  if (part.empty()) return out;
  if (part.size() == 1) {
    out.erase(std::remove(out.begin(), out.end(), part[0]), out.end());
    return out;
  }
  // Deleting one character can only create a new occurrence that overlaps
  // the deleted position, so the search resumes just before it.
  size_t from = 0;
  for (;;) {
    const size_t pos = out.find(part, from);
    if (pos == String::npos) return out;
    out.erase(pos, 1);
    from = pos >= part.size() - 1 ? pos - (part.size() - 1) : 0;
  }
}

String PrepareSimilarityText(StringView text, int prepareOptions) {
  // One pass does all steps: upper-casing never makes or changes a blank,
  // "-" or ".", so mapping and dropping single characters commute.
  String out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if ((c == u' ' && (prepareOptions & spoRemoveBlanks)) ||
        (c == u'-' && (prepareOptions & spoRemoveDashes)) ||
        (c == u'.' && (prepareOptions & spoRemoveDots))) {
      continue;
    }
    if (prepareOptions & spoUpperCase) {
      if (c >= u'a' && c <= u'z') {
        c = static_cast<char16_t>(c - u'a' + u'A');
      } else if (c == u'\u00e4' || c == u'\u00f6' || c == u'\u00fc') {
        c = static_cast<char16_t>(c - 0x20);
      }
    }
    out += c;
  }
  return out;
}

TSimilarityRatio TSimilarityAlgorithm::Similarity() {
  if (FPrepareStrings) {
    for (String* s : {&FString1, &FString2}) {
      if (FPrepareOptions & spoUpperCase) *s = UpperUmlauts(*s);
      if (FPrepareOptions & spoRemoveBlanks) *s = RemoveAll(*s, u" ");
      if (FPrepareOptions & spoRemoveDashes) *s = RemoveAll(*s, u"-");
      if (FPrepareOptions & spoRemoveDots) *s = RemoveAll(*s, u".");
    }
  }
  return CalcSimilarity(FString1, FString2);
}

}  // namespace qx
