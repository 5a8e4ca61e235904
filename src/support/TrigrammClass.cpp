#include "support/TrigrammClass.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "support/SimilarityArithmeticLinkClass.h"

namespace qx {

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

uint64_t TrigramPairCount(const TTrigramProfile& a, const TTrigramProfile& b) {
  const auto& x = a.Entries();
  const auto& y = b.Entries();
  uint64_t sum = 0;
  for (size_t i = 0, j = 0; i < x.size() && j < y.size();) {
    if (x[i].Key < y[j].Key) {
      ++i;
    } else if (y[j].Key < x[i].Key) {
      ++j;
    } else {
      sum += x[i++].Count * y[j++].Count;
    }
  }
  return sum;
}

TSimilarityRatio TrigramRatio(const TTrigramProfile& a, const TTrigramProfile& b) {
  return MakeRatio(TrigramPairCount(a, b), a.Length(), b.Length());
}

int TrigramPercent(const TTrigramProfile& a, const TTrigramProfile& b) {
  return RoundHalfEvenPercent(TrigramRatio(a, b));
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

TSimilarityRatio TTrigramCandidates::Ratio(const TTrigramProfile& query, size_t index) const {
  uint64_t pairs = 0;
  for (const auto& e : query.Entries()) {
    const auto it = FPostings.find(e.Key);
    if (it == FPostings.end()) continue;
    const auto& list = it->second;
    const auto p = std::lower_bound(list.begin(), list.end(), index,
                                    [](const Posting& x, size_t i) { return x.Candidate < i; });
    if (p != list.end() && p->Candidate == index) pairs += e.Count * p->Count;
  }
  return MakeRatio(pairs, query.Length(), FLengths.at(index));
}

int TTrigramCandidates::Percent(const TTrigramProfile& query, size_t index) const {
  return RoundHalfEvenPercent(Ratio(query, index));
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

StringList TTrigramm::SplitTrigrams(StringView text) {
  const String padded = u"  " + String(text) + u"  ";
  StringList list;
  list.reserve(text.size() + 2);
  for (size_t i = 0; i + 3 <= padded.size(); ++i) list.push_back(padded.substr(i, 3));
  return list;
}

TSimilarityRatio TTrigramm::CalcSimilarity(StringView s1, StringView s2) const {
  return TrigramRatio(TTrigramProfile::FromPrepared(s1), TTrigramProfile::FromPrepared(s2));
}

namespace {
std::unique_ptr<TSimilarityArithmeticLink> g_similarity;
}

void InitSimilarity() {
  g_similarity = std::make_unique<TSimilarityArithmeticLink>();
  g_similarity->SimilarityAlgorithms().Add(std::make_unique<TTrigramm>());
}

int SimilarityPercent(StringView text1, StringView text2) {
  if (!g_similarity) return 0;
  g_similarity->SetString1(text1);
  g_similarity->SetString2(text2);
  if (const auto ratio = g_similarity->TotalRatio()) return RoundHalfEvenPercent(*ratio);
  const double percent = std::nearbyint(g_similarity->TotalResult() * 100.0);  // ties to even
  return percent >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(percent);
}

void DoneSimilarity() { g_similarity.reset(); }

}  // namespace qx
