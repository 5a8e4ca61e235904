// Trigram similarity of two names: the share of equal three-character windows
// (counted pairwise), for the fuzzy matcher. Texts can be prepared once into
// trigram profiles and then compared in linear time.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "support/SimilarityAlgorithmClass.h"

namespace qx {

// A prepared text as its distinct trigram keys with their counts, sorted by
// key. Comparing two profiles costs one pass over both and allocates nothing.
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

// The number of index pairs (i, j) whose trigrams are equal: a trigram found
// m times in one text and n times in the other adds m x n.
uint64_t TrigramPairCount(const TTrigramProfile& a, const TTrigramProfile& b);
// 2 x pairs / (L1 + L2 + 4); 0 when either prepared text is empty. Repeated
// trigrams can lift it above 1.
TSimilarityRatio TrigramRatio(const TTrigramProfile& a, const TTrigramProfile& b);
int TrigramPercent(const TTrigramProfile& a, const TTrigramProfile& b);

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

  // One candidate's score; for the whole list PercentAll is far cheaper.
  TSimilarityRatio Ratio(const TTrigramProfile& query, size_t index) const;
  int Percent(const TTrigramProfile& query, size_t index) const;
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

class TTrigramm : public TSimilarityAlgorithm {
 public:
  // The text padded with two blanks on each side, as its L + 2 windows of
  // three characters, in order and with duplicates.
  static StringList SplitTrigrams(StringView text);
  TSimilarityRatio CalcSimilarity(StringView s1, StringView s2) const override;
};

// The system's one combination (a mean over one TTrigramm), alive between
// InitSimilarity and DoneSimilarity. Main thread only.
void InitSimilarity();
// TotalResult x 100 for the two texts, rounded half to even; 0 when no
// combination exists.
int SimilarityPercent(StringView text1, StringView text2);
void DoneSimilarity();

}  // namespace qx
