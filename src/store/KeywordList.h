// The owning list of keyword records, with an index of their lower-cased
// names so that finding a keyword by name costs one hash look-up per keystroke.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "store/ExeWord.h"
#include "support/Text.h"

namespace qx {

class TKeywordList {
 public:
  using Storage = std::vector<std::unique_ptr<TExeWord>>;

  TKeywordList() = default;
  TKeywordList(const TKeywordList&) = delete;
  TKeywordList& operator=(const TKeywordList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  TExeWord* operator[](int i) const { return items_[static_cast<size_t>(i)].get(); }
  Storage::const_iterator begin() const { return items_.begin(); }
  Storage::const_iterator end() const { return items_.end(); }
  int IndexOf(const TExeWord* word) const;  // -1 when absent

  // Structural changes. The list owns its records: Delete and Clear free them.
  TExeWord* Add(std::unique_ptr<TExeWord> word);
  TExeWord* Insert(int index, std::unique_ptr<TExeWord> word);
  void Delete(int index);
  std::unique_ptr<TExeWord> Extract(int index);  // hands the record to the caller
  void Move(int from, int to);
  void Clear();

  // Records are edited in place (their addresses are held elsewhere). Whoever
  // changes a record's keywords or disabled fields calls Changed() before the
  // next look-up; Assign does both for a whole-record copy. Debug builds check
  // every look-up against the records and stop on a forgotten call. Appending
  // (Add) keeps a built index current instead of dropping it.
  void Changed() { ++version_; }
  void Assign(TExeWord& target, const TExeWord& source);
  uint64_t Version() const { return version_; }
  // How often the name index was built from scratch (a look-up after a change
  // that the index could not follow).
  uint64_t IndexBuilds() const { return indexBuilds_; }

  // Every record's keywords field with each character folded by UpperChar
  // (so commas and lengths stay where they are), end to end, and whether the
  // record is disabled: what a keystroke's tests over all keywords read
  // instead of every record. Follows Changed() as the name index does.
  struct FoldedFields {
    std::vector<char16_t> text;
    std::vector<uint32_t> starts{0};  // field i is text[starts[i], starts[i + 1])
    std::vector<uint8_t> disabled;
    StringView Field(size_t i) const { return StringView(text.data() + starts[i], starts[i + 1] - starts[i]); }
  };
  const FoldedFields& Folded() const;

  // The first record in list order one of whose comma-separated names equals
  // name, both lower-cased (names are not trimmed; an empty name never matches).
  TExeWord* FindByName(StringView name, bool enabledOnly) const;
  // The first record whose whole keywords field equals text exactly.
  TExeWord* FindByWholeField(StringView text, bool enabledOnly) const;

 private:
  struct Hit {
    int first = -1;         // first record with the name
    int firstEnabled = -1;  // first enabled record with the name
  };
  struct Snapshot {
    String keywords;
    bool disabled;
  };
  void EnsureIndex() const;
  void IndexRecord(size_t i) const;  // adds record i's names to the index
  void FoldRecord(size_t i) const;   // appends record i to folded_
  static TExeWord* Pick(const Storage& items, const Hit& hit, bool enabledOnly);

  Storage items_;
  uint64_t version_ = 1;
  mutable uint64_t indexVersion_ = 0;
  mutable uint64_t indexBuilds_ = 0;
  mutable std::unordered_map<String, Hit> names_;
  mutable std::unordered_map<String, Hit> wholeFields_;
  mutable std::vector<Snapshot> snapshot_;  // what the index was built from (debug check)
  mutable FoldedFields folded_;
  mutable uint64_t foldedVersion_ = 0;
};

}  // namespace qx
