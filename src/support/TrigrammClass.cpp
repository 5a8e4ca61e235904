#include "support/TrigrammClass.h"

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

namespace {

// The trigrams of the text padded with two blanks on each side, each as its
// three UTF-16 units packed into 48 bits, counted per distinct key.
void CollectEntries(StringView prepared, std::vector<uint64_t>& scratch,
                    std::vector<TTrigramProfile::Entry>& out) {
  out.clear();
  const size_t len = prepared.size();
  if (len == 0) return;
  auto at = [&](size_t i) -> uint64_t {  // index into the padded text
    return (i < 2 || i >= len + 2) ? uint64_t{u' '} : uint64_t{prepared[i - 2]};
  };
  scratch.clear();
  scratch.reserve(len + 2);
  uint64_t key = (at(0) << 16) | at(1);
  for (size_t i = 0; i < len + 2; ++i) {
    key = ((key << 16) | at(i + 2)) & 0xFFFFFFFFFFFFull;
    scratch.push_back(key);
  }
  std::sort(scratch.begin(), scratch.end());
  for (size_t i = 0; i < scratch.size();) {
    size_t j = i;
    while (j < scratch.size() && scratch[j] == scratch[i]) ++j;
    out.push_back({scratch[i], j - i});
    i = j;
  }
}

TSimilarityRatio MakeRatio(uint64_t pairs, uint64_t len1, uint64_t len2) {
  if (len1 == 0 || len2 == 0) return {};
  return {static_cast<int64_t>(2 * pairs), static_cast<int64_t>(len1 + len2 + 4)};
}

}  // namespace

TTrigramProfile::TTrigramProfile(StringView text, int prepareOptions)
    : TTrigramProfile(FromPrepared(PrepareSimilarityText(text, prepareOptions))) {}

TTrigramProfile TTrigramProfile::FromPrepared(StringView prepared) {
  TTrigramProfile p;
  std::vector<uint64_t> scratch;
  CollectEntries(prepared, scratch, p.FEntries);
  p.FLength = prepared.size();
  return p;
}

size_t TTrigramCandidates::Add(StringView text) {
  const String prepared = PrepareSimilarityText(text, FPrepareOptions);
  const auto index = static_cast<uint32_t>(FLengths.size());
  CollectEntries(prepared, FScratchKeys, FScratchEntries);
  for (const auto& e : FScratchEntries) {
    // A count is at most the text's length + 2; clamp only what no real
    // name reaches.
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(e.Count, UINT32_MAX));
    FPostings[e.Key].push_back({index, count});
  }
  const auto length = static_cast<uint32_t>(std::min<size_t>(prepared.size(), UINT32_MAX - 4));
  FLengths.push_back(length);
  FMaxLength = std::max<uint64_t>(FMaxLength, length);
  return index;
}

void TTrigramCandidates::Clear() {
  FPostings.clear();
  FLengths.clear();
  FMaxLength = 0;
}

void TTrigramCandidates::PercentAll(const TTrigramProfile& query, std::vector<int>& percents) const {
  percents.assign(FLengths.size(), 0);
  if (query.Length() == 0) return;
  auto finish = [&](auto& pairs) {
    for (size_t i = 0; i < FLengths.size(); ++i) {
      if (pairs[i] != 0) percents[i] = RoundHalfEvenPercent(MakeRatio(pairs[i], query.Length(), FLengths[i]));
    }
  };
  auto accumulate = [&](auto& pairs) {
    using Sum = std::remove_reference_t<decltype(pairs[0])>;
    for (const auto& e : query.Entries()) {
      const auto it = FPostings.find(e.Key);
      if (it == FPostings.end()) continue;
      for (const Posting& p : it->second) pairs[p.Candidate] += static_cast<Sum>(e.Count * p.Count);
    }
  };
  // The pairs of one candidate are at most (L1 + 2) x (L2 + 2). When that
  // fits an int, the sums are gathered in the output itself and then turned
  // into percentages in place; longer texts need a wide array.
  const uint64_t bound = (query.Length() + 2) * (FMaxLength + 2);
  if (query.Length() < (1u << 20) && FMaxLength < (1u << 20) && bound <= INT_MAX) {
    accumulate(percents);
    finish(percents);
  } else {
    std::vector<uint64_t> wide(FLengths.size(), 0);
    accumulate(wide);
    finish(wide);
  }
}

}  // namespace qx
