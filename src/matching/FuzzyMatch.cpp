#include "matching/FuzzyMatch.h"

#include <algorithm>
#include <bit>

#include "engine/Substitute.h"
#include "store/Lookup.h"
#include "support/tools.h"
#include "store/IndexStore.h"

namespace qx {

namespace {

using Prepared = TPreparedName;
using Query = TFuzzyQuery;

uint64_t CharBit(char16_t c) { return NameCharBit(c); }
uint64_t PairBits(char16_t a, char16_t b) { return NamePairBits(a, b); }
Prepared PrepareInto(StringView raw, String& buf) { return PrepareName(raw, buf); }


// The query is a subsequence of candidate: SubsequenceScore is not 0. The
// state is a single bit at the number of query characters taken so far; a
// candidate character that is the next one wanted moves it up by one.
bool HoldsQuery(const Query& q, StringView candidate) {
  if (candidate.size() < q.text.size()) return false;
  if (!q.bitParallel) return SubsequenceScore(q.text, candidate, false) != 0;
  uint64_t state = 1;
  for (const char16_t ch : candidate) {
    const uint64_t wanted = ch < 128 ? q.positions[ch] : 0;
    state += state & wanted;
  }
  return (state >> q.text.size()) & 1;
}

// The raw text up to the first comma: the default name before lower-casing.
StringView DefaultNameOf(const TExeWord& word) {
  const StringView names = word.keywords;
  return names.substr(0, names.find(u','));
}

// CommonPrefixLength of the two texts read backwards, without reversing them.
int CommonSuffixLength(StringView a, StringView b, int limit) {
  int i = 1;
  for (;;) {
    if (i >= static_cast<int>(a.size()) || i >= static_cast<int>(b.size()) ||
        a[a.size() - static_cast<size_t>(i)] != b[b.size() - static_cast<size_t>(i)] || i == limit)
      return i;
    ++i;
  }
}

int EndsBonusImpl(StringView query, StringView word, int running, bool mayHold) {
  if (word.size() < query.size()) return running;
  if (mayHold) {
    if (const int c = SubsequenceScore(query, word, true); c != 0) return c;
  }
  if (query.empty() || word.empty()) return running;
  if (query.front() == word.front()) return running + 10 * CommonPrefixLength(query, word, 20);
  const StringView tail = query.substr(query.size() >= 2 ? query.size() - 2 : 0);
  if (EndsWith(word, tail)) return running + 10 * CommonSuffixLength(query, word, 20);
  return running;
}

// The several-word part of FuzzyScore: the running score over the words and
// the score of the whole text (whole, its subsequence score without bonus).
int ScoreWords(const Query& q, StringView candidate, bool mayHold, int whole) {
  const StringView query = q.text;
  int running = 0;
  int words = 0;
  for (size_t start = 0;;) {
    const size_t end = candidate.find(u' ', start);
    running = EndsBonusImpl(query, candidate.substr(start, end == npos ? npos : end - start), running, mayHold);
    ++words;
    if (end == npos) break;
    start = end + 1;
  }
  if (whole > 50 && query.find(u' ') != npos) whole += QueryWordsBonus(query, candidate);
  return std::max(running, whole) - words / 2;
}

// FuzzyScore of texts already prepared.
int ScorePrepared(const Query& q, const Prepared& c) {
  const StringView query = q.text;
  const StringView candidate = c.text;
  if (query.empty() || candidate.empty()) return 0;
  // Without every query character somewhere in the candidate, no subsequence
  // of it (the whole or a word) can hold the query.
  const bool mayHold = (q.mask & ~c.mask) == 0;
  if (!c.blank) return mayHold ? SubsequenceScore(query, candidate, true) : 0;
  return ScoreWords(q, candidate, mayHold, mayHold ? SubsequenceScore(query, candidate, false) : 0);
}

// Whether a candidate may score above floor (0 or more), from its masks
// alone. Most names of a large list hold no subsequence of the query; then no
// word does either (a word is a piece of the whole), and only the per-word
// bonuses for starting with the query's first character or ending with its
// last two remain, each 10 x a common length of at most the query's length
// and 20; the score is their sum less words div 2.
// The tests on the masks are combined without branching: over a large list
// their outcomes follow no pattern a branch predictor could learn.
// A name of one word that holds the query scores 1000 and its bonuses: at
// most 30 for starting with the query's first character (its initial's bit)
// and 30 for ending like the query, which needs its last character (10) and
// its last two (their pair's bits, 20 more). A name of several words none of
// which starts or ends like the query scores at most plainWordsMost less
// words div 2.
// emptyText: the candidate's text is empty (c's text need not be there).
inline bool MayScoreAbove(const Query& q, const Prepared& c, bool emptyText, int floor) {
  if (q.text.empty() || emptyText) return false;
  const bool startsLike = (c.initials & q.front) != 0;
  const bool endsLike = (c.endings & q.tail) == q.tail;
  const int backMost = c.lastLow != q.backLow ? 0 : endsLike ? 30 : 10;
  const int oneWordMost = 1000 + (startsLike ? 30 : 0) + backMost;
  const bool wordsMayHold = startsLike | endsLike | (q.plainWordsMost - c.words / 2 > floor);
  const bool mayHold = ((q.mask & ~c.mask) == 0) & (c.blank ? wordsMayHold : oneWordMost > floor);
  const bool bonus = c.blank & (q.text.size() >= 2) &
                     (static_cast<int64_t>(q.perWord) * c.words - c.words / 2 > floor) & (startsLike | endsLike);
  return mayHold | bonus;
}

// MayScoreAbove's most for a name of one word of two characters or more
// (TPreparedNames::kPacked), from its head: the bits of its initial and
// ending and its last character's low eight bits.
struct OneWordBounds {
  uint32_t front;
  uint32_t tail;
  uint32_t backLow;
  explicit OneWordBounds(const Query& q) : front(q.front), tail(q.tail), backLow(q.backLow) {}
  bool StartsLike(uint32_t head) const { return ((1u << (head & 31)) & front) != 0; }
  int PackedMost(uint32_t head) const {
    const bool startsLike = StartsLike(head);
    const uint32_t endings = (1u << (head >> 5 & 31)) | (1u << (head >> 10 & 31));
    const bool endsLike = (endings & tail) == tail;
    const int backMost = (head >> 16 & 0xFF) != backLow ? 0 : endsLike ? 30 : 10;
    return 1000 + (startsLike ? 30 : 0) + backMost;
  }
};

// ScorePrepared for a candidate that passed MayScoreAbove: the exact score
// whenever it exceeds floor, otherwise some value not above floor.
int RankScore(const Query& q, const Prepared& c, int floor) {
  const StringView query = q.text;
  const StringView candidate = c.text;
  if (!c.blank && floor >= 1000) {
    // One word scores 1000 and its bonuses at most: 30 for starting with the
    // query's first character, 30 for ending with its last. Once the results
    // are full of better names most candidates are ruled out here, without
    // reading them through.
    const int most = 1000 + (candidate.front() == query.front() ? 30 : 0) + (candidate.back() == query.back() ? 30 : 0);
    if (most <= floor) return 0;
  }
  const bool holds = (q.mask & ~c.mask) == 0 && HoldsQuery(q, candidate);
  if (!c.blank) return holds ? SubsequenceScore(query, candidate, true) : 0;
  if (holds) return ScoreWords(q, candidate, true, 10 * 100);  // the whole's score without bonus
  // As in MayScoreAbove, now that the whole is known not to hold the query.
  if (static_cast<int64_t>(q.perWord) * c.words - c.words / 2 <= floor || query.size() < 2) return 0;
  if ((c.initials & q.front) == 0 && (c.endings & q.tail) != q.tail) return 0;
  return ScoreWords(q, candidate, false, 0);
}

// The classic quicksort with the middle element as pivot and Hoare
// partitioning; the order it leaves equal scores in is part of the ranking.
template <class Slot>
void QuickSortSlots(Slot* slots, int l, int r) {
  int i = l;
  int j = r;
  const int64_t pivot = slots[(l + r) / 2].score;
  do {
    while (slots[i].score < pivot) ++i;
    while (pivot < slots[j].score) --j;
    if (i <= j) {
      std::swap(slots[i], slots[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (l < j) QuickSortSlots(slots, l, j);
  if (i < r) QuickSortSlots(slots, i, r);
}

// A copy of a shell, window, clipboard or fuzzy item, and with keywords of a
// keyword too; none for anything else.
std::unique_ptr<TListObject> CopyItem(const TListObject* obj, bool withKeywords) {
  if (!obj) return nullptr;
  if (const auto* shell = dynamic_cast<const TMyShellItem*>(obj)) return shell->Clone();
  if (const auto* window = dynamic_cast<const TMyWindowItem*>(obj)) return window->Clone();
  if (const auto* clip = dynamic_cast<const TMyClipItem*>(obj)) return clip->Clone();
  if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(obj)) return fuzzy->Clone();
  if (withKeywords) {
    if (const auto* word = dynamic_cast<const TExeWord*>(obj)) {
      auto copy = std::make_unique<TExeWord>();
      copy->Clone(*word);
      return copy;
    }
  }
  return nullptr;
}

}  // namespace

// --- Scorers -------------------------------------------------------------------

int SubsequenceScore(StringView query, StringView candidate, bool withBonus) {
  if (candidate.size() < query.size()) return 0;
  // Taking each query character at its first occurrence after the previous
  // one, in a single pass over the candidate.
  size_t found = 0;
  for (size_t i = 0; i < candidate.size() && found < query.size(); ++i)
    if (candidate[i] == query[found]) ++found;
  if (found < query.size()) return 0;
  int total = 100;
  if (withBonus) {
    if (StartsWith(candidate, query)) total += 1;
    if (!query.empty() && !candidate.empty()) {
      if (query.front() == candidate.front()) total += 2;
      if (query.back() == candidate.back()) total += 1;
    }
    if (EndsWith(candidate, query)) total += 2;
  }
  return 10 * total;
}

int CommonPrefixLength(StringView a, StringView b, int limit) {
  int i = 1;
  for (;;) {
    if (i >= static_cast<int>(a.size()) || i >= static_cast<int>(b.size()) ||
        a[static_cast<size_t>(i) - 1] != b[static_cast<size_t>(i) - 1] || i == limit)
      return i;
    ++i;
  }
}

int QueryWordsBonus(StringView query, StringView candidate) {
  const StringList words = Split(query, u" ");
  String rest(candidate);
  int bonus = 0;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    const String& w = words[i];
    if (w.empty()) continue;
    const size_t p = rest.find(w);
    if (p == npos) continue;
    bonus += 3;
    rest.erase(p, w.size());
  }
  if (!words.back().empty() && rest.find(words.back()) != npos) bonus += 3;
  return bonus;
}

TFuzzyQuery PrepareFuzzyQuery(StringView query) {
  TFuzzyQuery q;
  q.text = Trim(LowerCase(query));
  for (const char16_t c : q.text) q.mask |= CharBit(c);
  if (!q.text.empty()) {
    q.front = FoldedBits(CharBit(q.text.front()));
    if (q.text.size() >= 2) q.tail = FoldedBits(PairBits(q.text[q.text.size() - 2], q.text.back()));
    q.perWord = 10 * std::min<int>(static_cast<int>(q.text.size()), 20);
    q.backLow = static_cast<uint8_t>(q.text.back() & 0xFF);
    // Without those word bonuses only a word holding the query adds to the
    // running score, and it scores 1000 and at most 10 for ending with the
    // query's last character. A query of several words is held by no word of
    // the name; the whole then scores 1000 and 3 per query word it finds.
    const auto blanks = std::count(q.text.begin(), q.text.end(), u' ');
    q.plainWordsMost = 1000 + (blanks == 0 ? 10 : 3 * (static_cast<int>(blanks) + 1));
  }
  q.bitParallel = q.text.size() < 64 &&
                  std::all_of(q.text.begin(), q.text.end(), [](char16_t c) { return c < 128; });
  if (q.bitParallel) {
    for (size_t k = 0; k < q.text.size(); ++k) q.positions[q.text[k]] |= uint64_t{1} << k;
  }
  return q;
}

int FuzzyScore(const TFuzzyQuery& query, StringView candidate, String& scratch) {
  return ScorePrepared(query, PrepareInto(candidate, scratch));
}

bool IsBelowAutoThreshold(const TSettings& s, int n) { return n < s.autofuzz || n < s.autoshort; }
bool IsBelowAutoThreshold(int n) { return IsBelowAutoThreshold(Settings, n); }

void GetItemKeyword(const TListObject* object, String& text) {
  if (const auto* word = dynamic_cast<const TExeWord*>(object)) {
    text = word->DefaultKeyword();
  } else if (const auto* shell = dynamic_cast<const TMyShellItem*>(object)) {
    text = shell->name;
  }
}

// --- The matcher -----------------------------------------------------------------

TFuzzyMatcher::TFuzzyMatcher(const FuzzyData& data, LauncherInputPort& port) : data_(data), port_(port) {}

bool TFuzzyMatcher::PassesExclude(StringView text, bool forList, StringView source) const {
  if (data_.exclude) return data_.exclude->PassesExcludeList(text, forList, source);
  return PassesExcludeList(text, forList, source);
}

void TFuzzyMatcher::ClearCurrentItem(bool alsoFuzzy) {
  if (alsoFuzzy && *data_.fuzzyResults) (*data_.fuzzyResults)->Clear();
  data_.currentItem->reset();
}

bool TFuzzyMatcher::IsSearchText(const String& text, int minLength, bool checkFirstWord) {
  const TSettings& s = *data_.settings;
  if (IsWebAddress(text) || LooksLikeDomain(text) || IsLocalPathLike(text)) return false;
  if (static_cast<int64_t>(text.size()) < minLength) return false;
  // An empty calculation prefix starts every text.
  if (StartsWith(text, u"-") || StartsWith(text, s.calcchar) || StartsWith(text, u"\"")) return false;
  if (IsMailto(text) || port_.IsIdleInfoShown()) return false;
  if (!s.separator.empty() && ContainsText(text, s.separator)) return false;
  const String first = FirstWord(text);
  if ((checkFirstWord || text.find(u' ') != npos) && KeywordExists(*data_.keywords, first, false, true))
    return false;
  const String program = port_.SearchExePath(Trim(first));
  if (!program.empty() && SafeFileExists(program)) return false;
  if (IsTag(*data_.tags, text)) return false;
  const String registered = ExpandPathVariables(GetAppPath(EnsureExeExt(Trim(text))), false);
  if (!registered.empty() && SafeFileExists(registered)) return false;
  return true;
}

void TFuzzyMatcher::Offer(int score, const Candidate& cand) {
  if (score <= lowest_) return;
  for (Slot& slot : slots_) {
    if (slot.score == lowest_) {
      slot.score = score;
      slot.used = true;
      slot.cand = cand;
      break;
    }
  }
  lowest_ = slots_[0].score;
  for (const Slot& slot : slots_) lowest_ = std::min(lowest_, slot.score);
}

void TFuzzyMatcher::PreparedNames::Clear() {
  names.Clear();
  trigrams.Clear();
  trigramsStale = true;
}

void TFuzzyMatcher::PreparedNames::Add(StringView raw, bool skip, String& scratch) {
  names.Add(raw, skip, scratch);
  trigramsStale = true;
}

void TFuzzyMatcher::SyncKeywordNames(const TKeywordList& keywords) {
  if (keywordList_ == &keywords && keywordVersion_ == keywords.Version() &&
      keywordNames_.names.Count() == static_cast<size_t>(keywords.Count()))
    return;
  keywordList_ = &keywords;
  keywordVersion_ = keywords.Version();
  keywordNames_.Clear();
  for (const auto& word : keywords) keywordNames_.Add(DefaultNameOf(*word), word->disabled, scratch_);
}

bool TFuzzyMatcher::FuzzyMatch(const String& text, int purpose, bool setCurrent, bool fromList) {
  const TSettings& s = *data_.settings;
  if (!*data_.fuzzyResults) *data_.fuzzyResults = std::make_unique<TItemList>();
  TItemList& results = **data_.fuzzyResults;
  results.Clear();

  if (!fromList && !IsSearchText(text, 3, false)) return false;

  for (Slot& slot : slots_) slot = Slot{};
  lowest_ = 0;
  const TFuzzyQuery query = PrepareFuzzyQuery(text);

  if (fromList) {
    OfferListRows(query);
  } else {
    // Indexed items are offered before keywords, so they win ties.
    OfferIndexed(query, text);
    if (IsBelowAutoThreshold(s, 0)) OfferKeywords(query, text);
  }

  if (scratch_.capacity() > (1u << 16)) String().swap(scratch_);  // a huge clipboard text passed by

  CollectResults(results);
  if (purpose != kFuzzyForInput || !setCurrent || results.IsEmpty()) return false;
  ChooseCurrentItem(results);
  return true;
}

// The rows the list shows now, each by the name it is listed with.
void TFuzzyMatcher::OfferListRows(const TFuzzyQuery& query) {
  for (const auto& row : *data_.listContent) {
    const TListObject* obj = row.obj.get();
    Candidate cand;
    cand.obj = obj;
    const String* name = nullptr;
    if (!obj) {
      cand.kind = Candidate::kPlainRow;
      cand.rowText = &row.text;
      name = &row.text;
    } else if (const auto* w = dynamic_cast<const TMyWindowItem*>(obj)) {
      cand.kind = Candidate::kWindow;
      name = &w->name;
    } else if (const auto* sh = dynamic_cast<const TMyShellItem*>(obj)) {
      cand.kind = Candidate::kShell;
      name = &sh->name;
    } else if (const auto* c = dynamic_cast<const TMyClipItem*>(obj)) {
      cand.kind = Candidate::kClip;
      name = &c->clipb;
    } else if (const auto* p = dynamic_cast<const TMySimpleItem*>(obj)) {
      cand.kind = Candidate::kSimple;
      name = &p->name;
    }
    Offer(name ? FuzzyScore(query, *name, scratch_) : 0, cand);
  }
}

// The indexed items, which bring their names prepared: by rank, by trigrams,
// or (ranking without trigrams) through the names left standing.
void TFuzzyMatcher::OfferIndexed(const TFuzzyQuery& query, const String& text) {
  const TSettings& s = *data_.settings;
  const TIndexStore* index = data_.index->get();
  if (!IsBelowAutoThreshold(s, 1) || !index || text.empty()) return;
  const bool trigrams = s.autofuzz > 1;
  if (trigrams) {
    if (indexTrigramSerial_ != index->Serial()) {
      indexTrigrams_.Clear();
      for (size_t c = 0; c < index->Chunks(); ++c) {
        const TIndexChunk& chunk = index->Chunk(c);
        for (size_t k = 0; k < chunk.Count(); ++k)
          indexTrigrams_.Add(chunk.HasItem(k) ? chunk.Names().Name(k, scratch_) : StringView());
      }
      indexTrigramSerial_ = index->Serial();
    }
    indexTrigrams_.PercentAll(TTrigramProfile(text), percents_);
  }
  if (!trigrams && s.autoshort >= 2) {
    OfferIndexedStanding(query, index);
    return;
  }
  standingSerial_ = 0;
  for (size_t c = 0; c < index->Chunks(); ++c) {
    const TPreparedNames& names = index->Prepared(c);
    const size_t start = index->ChunkStart(c);
    for (size_t k = 0; k < names.Count(); ++k) {
      if (names.Skipped(k)) continue;
      int score = 0;
      if (s.autoshort >= 2) {
        Prepared name = names.Head(k);
        const int floor = static_cast<int>(lowest_);
        if (MayScoreAbove(query, name, names.Empty(k), floor)) {
          name.text = names.Text(k, scratch_);
          score = RankScore(query, name, floor);
        }
      }
      if (trigrams) score = std::max(score, percents_[start + k]);
      if (score > lowest_) Offer(score, Candidate{Candidate::kIndexed, nullptr, nullptr, start + k});
    }
  }
}

// Ranking without trigrams. A one-word name without every character of the
// query scores 0 (MayScoreAbove), and so for every query holding those
// characters: the others stand for the next keystroke. Over the whole list
// this is worked out without a branch: the outcomes follow no pattern. Each
// chunk has words of its own in standing_.
void TFuzzyMatcher::OfferIndexedStanding(const TFuzzyQuery& query, const TIndexStore* index) {
  const bool narrowed = standingSerial_ == index->Serial() && (query.mask & standingMask_) == standingMask_;
  if (!narrowed) {
    size_t words = 0;
    for (size_t c = 0; c < index->Chunks(); ++c) words += (index->Prepared(c).Count() + 63) / 64;
    standing_.assign(words, 0);
  }
  // Of the standing names, those of one word that do not start like
  // the query score at most 1030: once the results' lowest score is
  // that high, only the others are read (likely_, kept for the query's
  // first character). A name left unread stays standing: standing_ is
  // then more than the names that stand, never less.
  constexpr int kWithoutStartMost = 1030;
  const bool likelyKept = narrowed && likelyFront_ == query.front;
  if (!likelyKept) likely_.assign(standing_.size(), ~uint64_t{0});
  uint64_t* standing = standing_.data();
  uint64_t* likely = likely_.data();
  const OneWordBounds bounds(query);
  for (size_t c = 0; c < index->Chunks(); ++c) {
    const TPreparedNames& names = index->Prepared(c);
    const size_t start = index->ChunkStart(c);
    const size_t count = names.Count();
    const uint64_t* masks = names.masks.data();
    const uint8_t* flags = names.flags.data();
    const auto stands = [&](size_t i) -> uint64_t {
      const uint64_t f = flags[i];
      return ((f & TPreparedNames::kSkipped) ^ 1u) &
             ((f >> 1) | static_cast<uint64_t>((query.mask & ~masks[i]) == 0));
    };
    const uint32_t* heads = names.heads.data();
    // Ranks name i; false for a name of one word that does not start
    // like the query.
    const auto rank = [&](size_t i) {
      const int floor = static_cast<int>(lowest_);
      bool startsLike = true;
      if (flags[i] & TPreparedNames::kPacked) {
        // A name of one word that stands holds every query character:
        // MayScoreAbove comes down to its most, read from its head alone.
        startsLike = bounds.StartsLike(heads[i]);
        if (bounds.PackedMost(heads[i]) <= floor) return startsLike;
      }
      Prepared name = names.Head(i);
      if (MayScoreAbove(query, name, names.Empty(i), floor)) {
        name.text = names.Text(i, scratch_);
        const int score = RankScore(query, name, floor);
        if (score > lowest_) Offer(score, Candidate{Candidate::kIndexed, nullptr, nullptr, start + i});
      }
      return startsLike;
    };
    const size_t words = (count + 63) / 64;
    for (size_t w = 0; w < words; ++w) {
      const size_t first = w * 64;
      uint64_t kept = 0;
      if (narrowed) {
        // Only the names that stood for the last query's characters; most
        // of them stand again.
        kept = standing[w];
      } else {
        const size_t n = std::min<size_t>(64, count - first);
        for (size_t k = 0; k < n; ++k) kept |= stands(first + k) << k;
      }
      uint64_t read = kept;
      if (likelyKept && lowest_ >= kWithoutStartMost) read &= likely[w];
      uint64_t startBits = likely[w];
      for (uint64_t bits = read; bits != 0; bits &= bits - 1) {
        const int b = std::countr_zero(bits);
        const uint64_t bit = uint64_t{1} << b;
        if (narrowed && !stands(first + static_cast<size_t>(b))) {
          kept &= ~bit;
          continue;
        }
        if (!rank(first + static_cast<size_t>(b))) startBits &= ~bit;
      }
      standing[w] = kept;
      likely[w] = startBits;
    }
    standing += words;
    likely += words;
  }
  likelyFront_ = query.front;
  standingSerial_ = index->Serial();
  standingMask_ = query.mask;
}

// The keywords, by rank and by trigrams.
void TFuzzyMatcher::OfferKeywords(const TFuzzyQuery& query, const String& text) {
  const TSettings& s = *data_.settings;
  const TKeywordList& keywords = *data_.keywords;
  SyncKeywordNames(keywords);
  const bool trigrams = s.autofuzz > 0;
  if (trigrams) {
    if (keywordNames_.trigramsStale) {
      keywordNames_.trigrams.Clear();
      for (const auto& word : keywords) keywordNames_.trigrams.Add(word->DefaultKeyword());
      keywordNames_.trigramsStale = false;
    }
    keywordNames_.trigrams.PercentAll(TTrigramProfile(text), percents_);
  }
  const size_t count = keywordNames_.names.Count();
  for (size_t i = 0; i < count; ++i) {
    if (keywordNames_.names.Skipped(i)) continue;
    int score = 0;
    if (s.autoshort >= 1) {
      const Prepared name = keywordNames_.names.At(i, scratch_);
      const int floor = static_cast<int>(lowest_);
      if (MayScoreAbove(query, name, name.text.empty(), floor)) score = RankScore(query, name, floor);
    }
    if (trigrams) score = std::max(score, percents_[i]);
    if (score > lowest_) Offer(score, Candidate{Candidate::kKeyword, keywords[static_cast<int>(i)], nullptr});
  }
}

// The slots, best first, as the fuzzy results.
void TFuzzyMatcher::CollectResults(TItemList& results) {
  // Shorter names win among equal scores. A slot stays a result whatever its
  // final value, so that a very long matched text is not dropped.
  String rowTexts[kFuzzySlots];
  for (int i = 0; i < kFuzzySlots; ++i) {
    Slot& slot = slots_[i];
    if (!slot.used) continue;
    const Candidate& c = slot.cand;
    switch (c.kind) {
      case Candidate::kKeyword: rowTexts[i] = static_cast<const TExeWord*>(c.obj)->DefaultKeyword(); break;
      case Candidate::kShell: rowTexts[i] = static_cast<const TMyShellItem*>(c.obj)->name; break;
      case Candidate::kIndexed: rowTexts[i] = String((*data_.index)->Name(c.at)); break;
      case Candidate::kWindow: rowTexts[i] = static_cast<const TMyWindowItem*>(c.obj)->name; break;
      case Candidate::kClip: rowTexts[i] = static_cast<const TMyClipItem*>(c.obj)->clipb; break;
      case Candidate::kSimple: rowTexts[i] = static_cast<const TMySimpleItem*>(c.obj)->name; break;
      case Candidate::kPlainRow: rowTexts[i] = *c.rowText; break;
      case Candidate::kNone: break;
    }
    slot.score = slot.score * 1000 - static_cast<int64_t>(rowTexts[i].size()) + 500;
  }
  // The slots are sorted through their positions, so that each keeps its row text.
  struct Sorted {
    int64_t score;
    bool used;
    int from;
  };
  Sorted order[kFuzzySlots];
  for (int i = 0; i < kFuzzySlots; ++i) order[i] = {slots_[i].score, slots_[i].used, i};
  QuickSortSlots(order, 0, kFuzzySlots - 1);

  for (int k = kFuzzySlots - 1; k >= 0; --k) {
    if (!order[k].used) continue;
    const Slot& slot = slots_[order[k].from];
    String& rowText = rowTexts[order[k].from];
    std::unique_ptr<TListObject> copy;
    if (slot.cand.kind == Candidate::kPlainRow) {
      auto plain = std::make_unique<TMySimpleItem>();
      plain->name = rowText;
      copy = std::move(plain);
    } else if (slot.cand.kind == Candidate::kSimple) {
      copy = static_cast<const TMySimpleItem*>(slot.cand.obj)->Clone();
    } else if (slot.cand.kind == Candidate::kIndexed) {
      copy = (*data_.index)->Item(slot.cand.at);
    } else {
      copy = CopyItem(slot.cand.obj, true);
    }
    results.Add(std::move(rowText), std::move(copy));
  }
}

// The first result that passes the exclusions becomes the current item,
// unless the results are for the list only.
void TFuzzyMatcher::ChooseCurrentItem(TItemList& results) {
  const TSettings& s = *data_.settings;
  int chosen = -1;
  String display;
  for (int i = 0; i < results.Count(); ++i) {
    String t = results.Strings(i);
    GetItemKeyword(results.Objects(i), t);
    if (s.excludelist.empty() || PassesExclude(t, false)) {
      chosen = i;
      display = std::move(t);
      break;
    }
  }
  if (!s.autoshortlistonly && chosen >= 0) {
    auto item = std::make_unique<TMyFuzzyItem>();
    item->name = display;
    item->obj = CopyItem(results.Objects(chosen), true);
    ClearCurrentItem(false);
    *data_.currentItem = std::move(item);
  }
}

bool TFuzzyMatcher::CompleteFromList(bool force) {
  const TSettings& s = *data_.settings;
  if (!port_.CommandWindowVisible() && !s.autodropdown) return false;
  if (!*data_.currentItem) {
    const String input = port_.InputText();
    if (IsSearchText(input, 0, true)) {
      if (!force && port_.IsCalcInput(input)) return false;
    } else if (!force) {
      return false;
    }
  } else if (!force) {
    return false;
  }
  const TItemList& list = *data_.listContent;
  int row = -1;
  for (int i = 0; i < list.Count(); ++i) {
    if (!StartsWith(list.Strings(i), u"===")) {
      row = i;
      break;
    }
  }
  if (row < 0) return false;
  // Copy before the line changes: resetting the line may rebuild the list.
  std::unique_ptr<TListObject> copy = CopyItem(list.Objects(row), false);
  const String text = list.Strings(row);
  port_.SetNewWord(text, true, true);
  *data_.currentItem = std::move(copy);
  port_.SetIconForCurrentWord(text, data_.currentItem->get(), false);
  port_.SetLastSetText(text);
  port_.ProcessMessages();
  return true;
}

bool TFuzzyMatcher::FallbackToOpenText() {
  const TSettings& s = *data_.settings;
  const String input = port_.InputText();
  for (const String& piece : Split(s.launchignorelist, u",")) {
    const String entry = Trim(piece);
    if (!entry.empty() && StartsText(entry, input)) return false;
  }
  if (*data_.currentItem || !IsSearchText(input, 0, true) || port_.IsCalcInput(input)) return false;
  const TExeWord* word = KeywordExistsEx(*data_.keywords, s.fastsearch, false, true);
  if (!word || ContainsText(word->command, u"$ce$")) return false;
  const String line = word->DefaultKeyword() + u" " + input;
  port_.SetNewWord(line, true, false);
  port_.SetLastSetText(line);
  port_.ProcessMessages();
  return true;
}

}  // namespace qx
