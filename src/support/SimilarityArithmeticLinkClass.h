// Combinations of similarity algorithms: a collection of weighted items that
// own their algorithms, and the arithmetic mean of their results.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "support/SimilarityAlgorithmClass.h"

namespace qx {

struct TSimilarityItem {
  std::unique_ptr<TSimilarityAlgorithm> SimilarityAlgorithm;
  double Weight = 1.0;  // kept for the item's shape; no result uses it
};

class TSimilarityCollection {
 public:
  TSimilarityItem& Add(std::unique_ptr<TSimilarityAlgorithm> algorithm);
  size_t Count() const { return FItems.size(); }
  TSimilarityItem& GetItem(size_t index) { return FItems.at(index); }
  void SetItem(size_t index, TSimilarityItem item) { FItems.at(index) = std::move(item); }

 private:
  std::vector<TSimilarityItem> FItems;
};

class TSimilarityAbstract {
 public:
  TSimilarityAbstract() = default;
  virtual ~TSimilarityAbstract() = default;
  TSimilarityAbstract(const TSimilarityAbstract&) = delete;
  TSimilarityAbstract& operator=(const TSimilarityAbstract&) = delete;

  TSimilarityCollection& SimilarityAlgorithms() { return FSimilarityAlgorithms; }
  const String& String1() const { return FString1; }
  const String& String2() const { return FString2; }
  void SetString1(StringView s) { FString1 = String(s); }
  void SetString2(StringView s) { FString2 = String(s); }

  virtual double TotalResult() = 0;

 protected:
  TSimilarityCollection FSimilarityAlgorithms;
  String FString1;
  String FString2;
};

class TSimilarityArithmeticLink : public TSimilarityAbstract {
 public:
  // The mean of the algorithms' results for String1 and String2 (0 without
  // algorithms), summed in double precision.
  double TotalResult() override;
  // The same mean as an exact fraction; nullopt only when the algorithms'
  // denominators are too far apart to share one in 64 bits.
  std::optional<TSimilarityRatio> TotalRatio();

 private:
  std::vector<TSimilarityRatio> Results();
};

}  // namespace qx
