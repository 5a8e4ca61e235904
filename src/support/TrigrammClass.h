// Trigram similarity of two names: the share of equal three-character windows
// (counted pairwise), for the fuzzy matcher. The candidates are prepared once;
// a query, prepared into a trigram profile, scores them all in one pass.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "support/Text.h"

namespace qx {

// Bits of the preparation options: upper-casing of a-z and the three small
// umlauts, and the separators removed before comparing.
enum : int {
  spoUpperCase = 1,
  spoRemoveBlanks = 2,
  spoRemoveDashes = 4,
  spoRemoveDots = 8,
  spoDefault = spoUpperCase | spoRemoveBlanks | spoRemoveDashes | spoRemoveDots,
};

// A similarity as an exact fraction, so that callers that round it (to a
// percentage) get the same integer on every build and floating-point unit.
struct TSimilarityRatio {
  int64_t Numerator = 0;
  int64_t Denominator = 1;  // always > 0
};

// Ratio x 100 rounded to the nearest integer, halves to the even neighbour,
// saturated to the int range. Exact for every ratio.
int RoundHalfEvenPercent(const TSimilarityRatio& ratio);

// The preparation selected by the spo* bits, in their fixed order.
String PrepareSimilarityText(StringView text, int prepareOptions);

// A prepared text as its distinct trigram keys with their counts, sorted by
// key.
class TTrigramProfile {
 public:
  struct Entry {
    uint64_t Key;  // the three UTF-16 units, 16 bits each
    uint64_t Count;
  };

  TTrigramProfile() = default;
  // Prepares text with the given spo* options first.
  explicit TTrigramProfile(StringView text, int prepareOptions = spoDefault);
  static TTrigramProfile FromPrepared(StringView prepared);

  size_t Length() const { return FLength; }  // of the prepared text
  const std::vector<Entry>& Entries() const { return FEntries; }

 private:
  std::vector<Entry> FEntries;
  size_t FLength = 0;
};

// Many candidates prepared once, to be scored against a query on every
// keystroke. Candidates are kept by trigram (which candidates hold it, how
// often), so scoring the whole list visits only the candidates that share a
// trigram with the query. Not for concurrent use.
class TTrigramCandidates {
 public:
  explicit TTrigramCandidates(int prepareOptions = spoDefault) : FPrepareOptions(prepareOptions) {}

  size_t Add(StringView text);  // returns the candidate's index
  size_t Count() const { return FLengths.size(); }
  void Clear();

  // Every candidate's percentage, by index, into percents (resized to Count).
  void PercentAll(const TTrigramProfile& query, std::vector<int>& percents) const;

 private:
  struct Posting {
    uint32_t Candidate;
    uint32_t Count;
  };
  int FPrepareOptions;
  // Postings of each trigram key, in candidate order.
  std::unordered_map<uint64_t, std::vector<Posting>> FPostings;
  std::vector<uint32_t> FLengths;  // prepared lengths
  uint64_t FMaxLength = 0;
  std::vector<uint64_t> FScratchKeys;  // reused by Add
  std::vector<TTrigramProfile::Entry> FScratchEntries;
};

}  // namespace qx
