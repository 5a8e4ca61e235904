// Names prepared for fuzzy scoring and for case-free search, stored end to
// end in one block each, so that a keystroke reads blocks instead of items.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "support/BigBlocks.h"
#include "support/Bits.h"
#include "support/Text.h"

namespace qx {

// A text ready for scoring: lower-cased, each pair of blanks made one in a
// single left-to-right pass (so longer runs keep some blanks), trimmed. The
// mask has a bit for each character (NameCharBit), so that a query whose
// characters cannot all occur is told apart without a scan.
struct TPreparedName {
  StringView text;
  uint64_t mask = 0;
  uint32_t initials = 0;  // FoldedBits of NameCharBit of the first character of every word
  uint32_t endings = 0;   // FoldedBits of NamePairBits of the last two characters of every word
  int words = 1;          // blanks + 1: the pieces the scorer splits the text into
  bool blank = false;
  uint8_t lastLow = 0;    // the low eight bits of the last character (0 for an empty text)
};

// The bit of a character in a mask: each letter (of either case) and each
// digit has one of its own; the other characters share the rest, so that a
// name's dots and digits do not stand in for the letters of a query.
namespace detail {
inline constexpr std::array<uint8_t, 128> kAsciiNameBits = [] {
  std::array<uint8_t, 128> bits{};
  for (int c = 0; c < 128; ++c) bits[c] = static_cast<uint8_t>(36 + c % 28);
  for (int c = 0; c < 26; ++c) bits['a' + c] = bits['A' + c] = static_cast<uint8_t>(c);
  for (int c = 0; c < 10; ++c) bits['0' + c] = static_cast<uint8_t>(26 + c);
  return bits;
}();
}  // namespace detail
inline uint64_t NameCharBit(char16_t c) {
  return uint64_t{1} << (c < 128 ? detail::kAsciiNameBits[c] : 36 + (c * 40503u >> 7) % 28);
}
// Two bits for a pair of characters (a filter with two hashes: a pair whose
// bits are not both set in a text's mask is certainly not in the text).
inline uint64_t NamePairBits(char16_t a, char16_t b) {
  const uint64_t h = ((uint64_t{a} << 16) | b) * 0x9E3779B97F4A7C15ull;
  return (uint64_t{1} << (h >> 58)) | (uint64_t{1} << ((h >> 52) & 63));
}

// A name's bits folded to half as many (a bit and the one 32 above it made
// one): a set of bits that is in a name's is in its folded one too, so that a
// test on folded bits rules out no more than the test on the whole.
inline uint32_t FoldedBits(uint64_t bits) { return static_cast<uint32_t>(bits | bits >> 32); }

// Prepares raw into buf (reused between calls; raw is not a view of it) and
// returns a view of it, or of raw itself when preparing changes nothing.
TPreparedName PrepareName(StringView raw, String& buf);

struct TNameBlock;

// One list's names, prepared and stored end to end. What a first look at
// every name of a large list reads, its mask and whether it is skipped or has
// several words, is kept apart from the rest, so that the look reads 9 bytes
// a name instead of its whole entry. Given the list's names as they are
// (raw, by the same index), a prepared text that is the name unchanged (most
// file names: lower case, single blanks) is read from there and not stored
// twice. What the scorer's bounds read of a name of one word (its initial,
// its ending, its last character) is packed in 32 bits a name; a name of
// that kind read from the raw names has no entry at all, and the entries of
// the others are found by their rank among them.
struct TPreparedNames {
  struct Entry {
    uint32_t initials = 0;  // as TPreparedName::initials
    uint32_t endings = 0;   // as TPreparedName::endings
    uint32_t offset = 0;    // in text; a text read from raw adds nothing there
    uint32_t words : 24 = 1;  // blanks + 1 up to kMostWords; more than one makes the text "blank"
    uint32_t lastLow : 8 = 0;  // as TPreparedName::lastLow
  };
  // A text with this many words or more is given as having very many.
  static constexpr uint32_t kMostWords = (1u << 24) - 1;
  // Bits of flags.
  static constexpr uint8_t kSkipped = 1;       // never offered (an index row without item, a disabled keyword)
  static constexpr uint8_t kSeveralWords = 2;  // more than one word
  static constexpr uint8_t kRaw = 4;           // the text is rawNames' name of the same index
  static constexpr uint8_t kPacked = 8;        // one word of two characters or more: heads holds the rest
  TBigVector<char16_t> text;
  TBigVector<Entry> entries;   // of the names that are not both kRaw and kPacked, in order
  TBigVector<uint64_t> masks;  // NameCharBit of every character, per name
  TBigVector<uint8_t> flags;   // per name
  // Per name with kPacked: the bit of its initial (five bits), the two bits
  // of its ending (five each) and, from bit 16, its lastLow.
  TBigVector<uint32_t> heads;
  // A bit per name with an entry, 64 names a word, and how many entries the
  // names before each word have.
  TBigVector<uint64_t> held;
  TBigVector<uint32_t> heldBefore;
  // The names as they are, when the owner keeps them: name i must be the raw
  // text entry i was added from.
  const TNameBlock* rawNames = nullptr;

  size_t Count() const { return flags.size(); }
  void Clear();
  void Add(StringView raw, bool skip, String& scratch);
  bool Skipped(size_t i) const { return (flags[i] & kSkipped) != 0; }
  // Where name i's entry is in entries (the name has one).
  size_t EntryOf(size_t i) const {
    const size_t w = i / 64;
    return heldBefore[w] + BitCount(held[w] & ((uint64_t{1} << (i % 64)) - 1));
  }
  // The length of the text of the e-th entry.
  uint32_t Length(size_t e) const {
    const uint32_t end = e + 1 < entries.size() ? entries[e + 1].offset : static_cast<uint32_t>(text.size());
    return end - entries[e].offset;
  }
  // Entry i; buf holds the text when it is widened from the raw names.
  TPreparedName At(size_t i, String& buf) const {
    TPreparedName p = Head(i);
    p.text = Text(i, buf);
    return p;
  }
  // Entry i without its text (left empty), which Text gives: a name ruled
  // out by its masks is never widened.
  inline TPreparedName Head(size_t i) const;
  inline StringView Text(size_t i, String& buf) const;
  inline bool Empty(size_t i) const;
};

// Names stored end to end, so that a filter over a large list reads one block
// instead of every item. A name whose characters are all below 0x100 (nearly
// every file name) is held a byte a character; the others are held in 16 bits
// in a block of their own, and their range in the bytes is empty.
struct TNameBlock {
  TBigVector<char> text;           // the names in bytes (each character's code)
  TBigVector<uint32_t> starts{0};  // name i is text[starts[i], starts[i + 1]) when it is in bytes
  TBigVector<uint32_t> wideItems;  // the names held in 16 bits, by index, ascending
  TBigVector<char16_t> wideText;
  TBigVector<uint32_t> wideStarts{0};  // the k-th of them is wideText[wideStarts[k], wideStarts[k + 1])

  static constexpr size_t kNotWide = static_cast<size_t>(-1);

  size_t Count() const { return starts.size() - 1; }
  // The bytes of name i; empty for a name held in 16 bits.
  std::string_view Narrow(size_t i) const { return std::string_view(text.data() + starts[i], starts[i + 1] - starts[i]); }
  // Where name i is among those held in 16 bits, or kNotWide.
  size_t WideAt(size_t i) const;
  StringView Wide(size_t k) const {
    return StringView(wideText.data() + wideStarts[k], wideStarts[k + 1] - wideStarts[k]);
  }
  // Calls read with name i as it is held, a std::string_view of bytes or a
  // StringView, and gives back what it gives.
  template <class Read>
  decltype(auto) With(size_t i, Read&& read) const {
    const std::string_view narrow = Narrow(i);
    if (!narrow.empty() || wideItems.empty()) return read(narrow);
    const size_t k = WideAt(i);
    return k == kNotWide ? read(narrow) : read(Wide(k));
  }
  // Name i in 16 bits: a view of the block or, for a name held in bytes, of
  // buf, which it is widened into (buf only grows, so that a scan reusing it
  // neither allocates nor clears it again).
  StringView Name(size_t i, String& buf) const {
    const std::string_view narrow = Narrow(i);
    if (narrow.empty() && !wideItems.empty()) {
      const size_t k = WideAt(i);
      if (k != kNotWide) return Wide(k);
    }
    if (buf.size() < narrow.size()) buf.resize(narrow.size());
    char16_t* to = buf.data();
    const auto* from = reinterpret_cast<const unsigned char*>(narrow.data());
    for (size_t k = 0; k < narrow.size(); ++k) to[k] = from[k];
    return StringView(to, narrow.size());
  }
  String Name(size_t i) const {
    String buf;
    return String(Name(i, buf));
  }
  size_t Size(size_t i) const {
    return With(i, [](auto name) { return name.size(); });
  }
  // The name holding text position at; from: a name at or before it, where
  // the search starts (a scan going forward passes the last name it found).
  size_t EntryAt(size_t at, size_t from = 0) const;
  // Adds name; gives back its bytes as held, empty when it is held in 16 bits
  // (valid until the next name is added).
  std::string_view Add(StringView name);
  // The bytes the blocks hold, room included.
  size_t Footprint() const;
};

// The code of a character of a name held in bytes or in 16 bits.
inline char16_t CharCode(char c) { return static_cast<unsigned char>(c); }
inline char16_t CharCode(char16_t c) { return c; }

inline TPreparedName TPreparedNames::Head(size_t i) const {
  const uint8_t f = flags[i];
  if (f & kPacked) {
    const uint32_t h = heads[i];
    const uint32_t endings = (1u << (h >> 5 & 31)) | (1u << (h >> 10 & 31));
    return TPreparedName{{}, masks[i], 1u << (h & 31), endings, 1, false, static_cast<uint8_t>(h >> 16)};
  }
  const Entry& e = entries[EntryOf(i)];
  const int words = e.words == kMostWords ? std::numeric_limits<int>::max() / 2 : static_cast<int>(e.words);
  return TPreparedName{{}, masks[i], e.initials, e.endings, words, e.words > 1, static_cast<uint8_t>(e.lastLow)};
}

inline StringView TPreparedNames::Text(size_t i, String& buf) const {
  if (flags[i] & kRaw) return rawNames->Name(i, buf);
  const size_t e = EntryOf(i);
  return StringView(text.data() + entries[e].offset, Length(e));
}

inline bool TPreparedNames::Empty(size_t i) const {
  if (flags[i] & kPacked) return false;
  return flags[i] & kRaw ? rawNames->Size(i) == 0 : Length(EntryOf(i)) == 0;
}

}  // namespace qx
