// The owning keyword list and its name index.
#include "store/KeywordList.h"

#include <algorithm>
#include <cassert>

namespace qx {

// Keeps the keyword records in list order and derives two lazily built caches from them: hash maps
// from names to positions, and one block of folded text. Each cache remembers the version it was
// built for and is current only while that equals version_, which Changed() raises. A look-up
// first brings the name index up to date, then turns the stored position into a record. Because
// the caches hold positions, a change in the middle of the list must make them stale.
int TKeywordList::IndexOf(const TExeWord* word) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == word) return static_cast<int>(i);
  return -1;
}

TExeWord* TKeywordList::Add(std::unique_ptr<TExeWord> word) {
  return Insert(Count(), std::move(word));
}

TExeWord* TKeywordList::Insert(int index, std::unique_ptr<TExeWord> word) {
  TExeWord* raw = word.get();
  // These three facts are taken before the insertion: Changed() would make both caches look stale,
  // and a grown Count() would no longer equal index.
  const bool current = indexVersion_ == version_;
  const bool foldedCurrent = foldedVersion_ == version_;
  const bool appended = index == Count();
  items_.insert(items_.begin() + index, std::move(word));
  Changed();
  // An appended record moves no other record, so a current index only gains
  // its names (each still unknown name points at it). Importers add thousands
  // of records with a look-up before each: rebuilding every time would make
  // an import quadratic.
  if (current && appended) {
    IndexRecord(items_.size() - 1);
    indexVersion_ = version_;
  }
  if (foldedCurrent && appended) {
    FoldRecord(items_.size() - 1);
    foldedVersion_ = version_;
  }
  return raw;
}

void TKeywordList::Delete(int index) { Extract(index); }

std::unique_ptr<TExeWord> TKeywordList::Extract(int index) {
  auto it = items_.begin() + index;
  std::unique_ptr<TExeWord> word = std::move(*it);
  items_.erase(it);
  Changed();
  return word;
}

// The target position counts after the removal: with A B C D, Move(0, 2) gives B C A D.
void TKeywordList::Move(int from, int to) {
  if (from == to) return;
  auto word = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(word));
  Changed();
}

void TKeywordList::Clear() {
  items_.clear();
  Changed();
}

void TKeywordList::Assign(TExeWord& target, const TExeWord& source) {
  // The index holds only names and the disabled state: a copy that keeps
  // both (an import replacing a keyword of the same names) leaves it current.
  const bool sameKeys = target.keywords == source.keywords && target.disabled == source.disabled;
  target.Clone(source);
  if (!sameKeys) Changed();
}

// Records have to arrive in ascending order, because note keeps the first position it sees. If
// record 0 is a disabled "calc" and record 1 an enabled one, the hit for "calc" ends as first 0,
// firstEnabled 1.
void TKeywordList::IndexRecord(size_t i) const {
  auto note = [](Hit& hit, int index, bool enabled) {
    if (hit.first < 0) hit.first = index;
    if (enabled && hit.firstEnabled < 0) hit.firstEnabled = index;
  };
  const TExeWord& w = *items_[i];
  const int index = static_cast<int>(i);
  const bool enabled = !w.disabled;
#ifndef NDEBUG
  snapshot_.push_back({w.keywords, w.disabled});
#endif
  if (!w.keywords.empty()) note(wholeFields_[w.keywords], index, enabled);
  const String lower = LowerCase(w.keywords);
  size_t start = 0;
  // For "Calc,,np" the pieces start at 0, 5 and 6: "calc" and "np" are noted, the empty middle one
  // is skipped. The last piece ends at the size, 8, and start becomes 9, which ends the loop.
  while (start <= lower.size()) {
    size_t comma = lower.find(u',', start);
    if (comma == String::npos) comma = lower.size();
    if (comma > start) note(names_[lower.substr(start, comma - start)], index, enabled);
    start = comma + 1;
  }
}

void TKeywordList::EnsureIndex() const {
  if (indexVersion_ == version_) {
#ifndef NDEBUG
    bool same = snapshot_.size() == items_.size();
    for (size_t i = 0; same && i < items_.size(); ++i)
      same = snapshot_[i].keywords == items_[i]->keywords &&
             snapshot_[i].disabled == items_[i]->disabled;
    assert(same && "a keyword record was edited without TKeywordList::Changed()");
#endif
    return;
  }
  names_.clear();
  wholeFields_.clear();
  snapshot_.clear();
  names_.reserve(items_.size() * 2);
  wholeFields_.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) IndexRecord(i);
  indexVersion_ = version_;
  ++indexBuilds_;
}

void TKeywordList::FoldRecord(size_t i) const {
  const TExeWord& w = *items_[i];
  for (const char16_t c : w.keywords) folded_.text.push_back(UpperChar(c));
  // The end of this field is also the start of the next: fields "ab" and "c" give starts 0, 2, 3.
  folded_.starts.push_back(static_cast<uint32_t>(folded_.text.size()));
  folded_.disabled.push_back(w.disabled ? 1 : 0);
}

const TKeywordList::FoldedFields& TKeywordList::Folded() const {
  if (foldedVersion_ == version_) return folded_;
  folded_.text.clear();
  folded_.starts.assign(1, 0);
  folded_.disabled.clear();
  for (size_t i = 0; i < items_.size(); ++i) FoldRecord(i);
  foldedVersion_ = version_;
  return folded_;
}

TExeWord* TKeywordList::Pick(const Storage& items, const Hit& hit, bool enabledOnly) {
  // firstEnabled stays -1 when only disabled records bear the name, so an enabled-only search
  // gives null although the name is known.
  const int index = enabledOnly ? hit.firstEnabled : hit.first;
  return index < 0 ? nullptr : items[static_cast<size_t>(index)].get();
}

TExeWord* TKeywordList::FindByName(StringView name, bool enabledOnly) const {
  if (name.empty()) return nullptr;
  EnsureIndex();
  auto it = names_.find(LowerCase(name));
  return it == names_.end() ? nullptr : Pick(items_, it->second, enabledOnly);
}

TExeWord* TKeywordList::FindByWholeField(StringView text, bool enabledOnly) const {
  if (text.empty()) return nullptr;
  EnsureIndex();
  // The key is neither folded nor split, so case and commas have to match as stored.
  auto it = wholeFields_.find(String(text));
  return it == wholeFields_.end() ? nullptr : Pick(items_, it->second, enabledOnly);
}

}  // namespace qx
