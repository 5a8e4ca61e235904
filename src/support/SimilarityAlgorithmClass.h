// Base of the text-similarity algorithms: the two texts, their preparation
// (upper case, separators removed) and an exact ratio as the result.
#pragma once

#include <cstdint>

#include "support/Text.h"

namespace qx {

// Bits of PrepareOptions.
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
  long double Value() const { return static_cast<long double>(Numerator) / Denominator; }
};

// Ratio x 100 rounded to the nearest integer, halves to the even neighbour,
// saturated to the int range. Exact for every ratio.
int RoundHalfEvenPercent(const TSimilarityRatio& ratio);

// a-z become A-Z and the small a, o, u with diaeresis their capitals; every
// other character keeps its case, whatever the user's locale.
String UpperUmlautsText(StringView text);
// While part occurs, deletes the one character at its first occurrence. An
// empty part leaves the text alone (it would "occur" forever).
String RemoveAllText(StringView text, StringView part);
// The preparation selected by the spo* bits, in their fixed order.
String PrepareSimilarityText(StringView text, int prepareOptions);

class TSimilarityAlgorithm {
 public:
  TSimilarityAlgorithm() = default;
  virtual ~TSimilarityAlgorithm() = default;
  TSimilarityAlgorithm(const TSimilarityAlgorithm&) = delete;
  TSimilarityAlgorithm& operator=(const TSimilarityAlgorithm&) = delete;

  int PrepareOptions() const { return FPrepareOptions; }
  void SetPrepareOptions(int options) { FPrepareOptions = options; }
  bool PrepareStrings() const { return FPrepareStrings; }
  void SetPrepareStrings(bool on) { FPrepareStrings = on; }
  const String& String1() const { return FString1; }
  const String& String2() const { return FString2; }
  void SetString1(StringView s) { FString1 = String(s); }
  void SetString2(StringView s) { FString2 = String(s); }

  // Prepares String1 and String2 in place when PrepareStrings is on, then
  // compares them.
  TSimilarityRatio Similarity();

  virtual String UpperUmlauts(StringView text) const { return UpperUmlautsText(text); }
  virtual String RemoveAll(StringView text, StringView part) const { return RemoveAllText(text, part); }
  virtual TSimilarityRatio CalcSimilarity(StringView s1, StringView s2) const = 0;

 private:
  int FPrepareOptions = spoDefault;
  String FString1;
  String FString2;
  bool FPrepareStrings = true;
};

}  // namespace qx
