/*
 * Runs one pair of texts through a collection of similarity algorithms and averages the ratios
 * they return, without regard to Weight. Both totals go through Results, which hands the two texts
 * to the algorithms afresh on each call, because Similarity may rewrite an algorithm's own copies
 * while preparing them. One total adds doubles, the other exact fractions that can outgrow 64
 * bits.
 */
#include "support/SimilarityArithmeticLinkClass.h"

#include <numeric>

namespace qx {

TSimilarityItem& TSimilarityCollection::Add(std::unique_ptr<TSimilarityAlgorithm> algorithm) {
  FItems.push_back(TSimilarityItem{std::move(algorithm), 1.0});
  return FItems.back();
}

std::vector<TSimilarityRatio> TSimilarityArithmeticLink::Results() {
  std::vector<TSimilarityRatio> results;
  for (size_t i = 0; i < FSimilarityAlgorithms.Count(); ++i) {
    TSimilarityAlgorithm& algorithm = *FSimilarityAlgorithms.GetItem(i).SimilarityAlgorithm;
    algorithm.SetString1(FString1);
    algorithm.SetString2(FString2);
    results.push_back(algorithm.Similarity());
  }
  return results;
}

double TSimilarityArithmeticLink::TotalResult() {
  const std::vector<TSimilarityRatio> results = Results();
  if (results.empty()) return 0;
  double sum = 0;
  for (const TSimilarityRatio& r : results) sum += static_cast<double>(r.Value());
  return sum / static_cast<double>(results.size());
}

std::optional<TSimilarityRatio> TSimilarityArithmeticLink::TotalRatio() {
  const std::vector<TSimilarityRatio> results = Results();
  if (results.empty()) return TSimilarityRatio{};
  int64_t num = 0;
  int64_t den = 1;
  for (const TSimilarityRatio& r : results) {
    const int64_t g = std::gcd(den, r.Denominator);
    int64_t left, right, common;
    // With 1/2 and then 1/3, g is 1, num becomes 1 * 3 + 1 * 2 = 5 and den 6; dividing by the two
    // results gives 5/12. Taking out g and reducing after each step keeps the terms small and
    // overflow rare.
    if (__builtin_mul_overflow(num, r.Denominator / g, &left) ||
        __builtin_mul_overflow(r.Numerator, den / g, &right) ||
        __builtin_add_overflow(left, right, &num) ||
        __builtin_mul_overflow(den / g, r.Denominator, &common)) {
      return std::nullopt;
    }
    den = common;
    const int64_t reduce = std::gcd(num, den);
    if (reduce > 1) {
      num /= reduce;
      den /= reduce;
    }
  }
  if (__builtin_mul_overflow(den, static_cast<int64_t>(results.size()), &den)) return std::nullopt;
  return TSimilarityRatio{num, den};
}

}  // namespace qx
