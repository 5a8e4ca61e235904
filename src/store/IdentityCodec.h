// The index's compact form of a shell item's identity: its kind ("A" or "R")
// and the bytes of its ID list, which the item's text spells in base 64, a
// third longer. An index holds hundreds of thousands of them, most alike.
//
// One coded identity, as a chunk's identity block holds it:
//   flags   one byte of TIdentityFlags.
//   cuts    where the names taken out go back into the rest, as LEB128
//           varints (7 bits a byte, low bits first, a set top bit when more
//           follow): with kNarrowName the place of the name in 8 bits, then
//           with kWideName the place of the name in UTF-16.
//   rest    the ID list without the names, either
//           - whole; it is then the base of the identities after it, or
//           - with kFromBase, delta coded against the base: a varint distance
//             from this identity's start back to the base's rest, a varint
//             length n, then for every eight bytes of the rest a mask byte
//             (bit b set: byte b differs from the base's and follows) and the
//             bytes that differ. Bytes past the base's end always differ.
// A file's ID list holds its name in UTF-16, and mostly again in 8 bits (the
// Western code page, a character beyond it as "?") with a terminator and
// sometimes a pad byte to an even place; the index holds the name already.
// A list is delta coded when that takes less than two thirds of its length;
// the first list of a block is whole. The items of a folder have lists alike
// but for a few bytes (sizes, dates), so most are a few bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/Text.h"

namespace qx {

struct TIdentityFlags {
  static constexpr uint8_t kKindA = 0x01;      // kind "A", else "R"
  static constexpr uint8_t kWideName = 0x02;   // the name in UTF-16 was taken out
  static constexpr uint8_t kNarrowName = 0x04; // the name in 8 bits and its terminator were
  static constexpr uint8_t kNarrowPad = 0x08;  // and a zero byte after them, to an even place
  static constexpr uint8_t kFromBase = 0x10;   // the rest is delta coded against the base
};

// A decoded identity: the kind and the ID list's bytes.
struct TIdentityList {
  char kind = 'R';
  std::string bytes;
  bool operator==(const TIdentityList&) const = default;
};

// A name's character in the 8 bits of an ID list: the characters of the
// Western code page that Unicode has in the same place, others "?".
inline char NarrowIdChar(char16_t c) { return static_cast<char>(c < 0x100 ? c : u'?'); }

// Encodes the identities of one block in order. Between calls it keeps the
// base and where the names stood in the last list: the lists of a folder are
// laid out alike, so the names are looked for there first.
class TIdentityEncoder {
 public:
  // The coded form of an identity of kind 'A' or 'R' that will start at
  // offset start of the block (the block's size before it is appended).
  // name: the item's name; narrow: the name as the index's name block keeps
  // it in bytes, empty when it keeps it in 16 bits. The view is valid until
  // the next call.
  std::string_view Encode(char kind, std::string_view idList, StringView name, std::string_view narrow,
                          size_t start);
  // A new block: no base, no remembered places.
  void Reset();

 private:
  std::string nameBytes_;  // the name in UTF-16 bytes, on a big-endian machine
  std::string rest_;       // room for the flags and cuts, then the list without the names
  std::string coded_;      // the delta-coded form
  std::string base_;       // the base's rest
  size_t baseStart_ = 0;   // where the base's rest starts in the block
  bool hasBase_ = false;
  size_t narrowAt_ = 0;        // where the 8-bit name stood in the last list, from its start
  size_t wideBeforeEnd_ = 0;   // and the UTF-16 name, counted from its end
};

// The same format written plainly, byte by byte, with the same choices: the
// reference that the encoder above is checked against.
class TPlainIdentityEncoder {
 public:
  std::string Encode(char kind, std::string_view idList, StringView name, size_t start);
  void Reset() { *this = TPlainIdentityEncoder{}; }

 private:
  std::string base_;
  size_t baseStart_ = 0;
  bool hasBase_ = false;
  size_t narrowAt_ = 0;
  size_t wideBeforeEnd_ = 0;
};

// The identity coded at block[start, end) for an item named name. A damaged
// identity gives what can be read of it, never reading outside block.
TIdentityList DecodeIdentity(std::string_view block, size_t start, size_t end, StringView name);

}  // namespace qx
