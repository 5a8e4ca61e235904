#include "store/IdentityCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "support/Bits.h"

namespace qx {

namespace {

using F = TIdentityFlags;

// The room before the rest for the flags and two cuts of up to five bytes.
constexpr size_t kHeadRoom = 1 + 2 * 5;

// Writes n as a LEB128 varint at out; the bytes written.
size_t PutVarint(uint8_t* out, size_t n) {
  size_t k = 0;
  for (;; n >>= 7) {
    out[k++] = static_cast<uint8_t>((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
    if (n <= 0x7F) return k;
  }
}

// Where pattern (not empty) is last found in text; npos when nowhere. A
// place is tried by its first byte before the rest is compared.
size_t LastPlaceOf(std::string_view text, std::string_view pattern) {
  const size_t n = pattern.size();
  if (n > text.size()) return std::string_view::npos;
  const char first = pattern[0];
  for (size_t pos = text.size() - n + 1; pos-- > 0;)
    if (text[pos] == first && std::memcmp(text.data() + pos + 1, pattern.data() + 1, n - 1) == 0) return pos;
  return std::string_view::npos;
}

// Whether name (not empty) in 8 bits with a terminator stands at p; false for
// a name holding a zero character.
inline bool NarrowNameAt(const char* p, StringView name) {
  const size_t n = name.size();
  // On a little-endian machine, four characters at once, the last four where
  // they end, while they are below 256 and not zero: their low bytes against
  // the text's.
  if (std::endian::native == std::endian::little && n >= 4) {
    const auto differ = [&](size_t i) {
      uint64_t chars;
      std::memcpy(&chars, name.data() + i, 8);
      constexpr uint64_t kOnes = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
      if ((chars & 0xFF00FF00FF00FF00ull) || ((chars - kOnes) & ~chars & kTops)) return -1;
      const uint32_t narrow = LowBytesOfFour(chars);
      uint32_t held;
      std::memcpy(&held, p + i, 4);
      return narrow != held ? 1 : 0;
    };
    int d = 0;
    for (size_t i = 0; d == 0 && i + 4 < n; i += 4) d = differ(i);
    if (d == 0) d = differ(n - 4);
    if (d >= 0) return d == 0 && p[n] == 0;
  }
  size_t i = 0;
  while (i < n && name[i] != 0 && p[i] == NarrowIdChar(name[i])) ++i;
  return i == n && p[n] == 0;
}

// Where name (not empty) in 8 bits with a terminator is first found in text;
// npos when nowhere, and for a name holding a zero character.
size_t FirstNarrowPlaceOf(std::string_view text, StringView name) {
  const size_t n = name.size();
  if (n + 1 > text.size() || name[0] == 0) return std::string_view::npos;
  const char first = NarrowIdChar(name[0]);
  const char* const begin = text.data();
  const char* const last = begin + (text.size() - n - 1);
  for (const char* p = begin; p <= last; ++p) {
    p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(last - p) + 1));
    if (!p) break;
    if (NarrowNameAt(p, name)) return static_cast<size_t>(p - begin);
  }
  return std::string_view::npos;
}

}  // namespace

void TIdentityEncoder::Reset() {
  hasBase_ = false;
  narrowAt_ = 0;
  wideBeforeEnd_ = 0;
}

std::string_view TIdentityEncoder::Encode(char kind, std::string_view idList, StringView name,
                                          std::string_view narrow, size_t start) {
  uint8_t flags = kind == 'A' ? F::kKindA : 0;
  // The name in UTF-16 is mostly at the end, after the fixed fields; the
  // name in 8 bits, when it is ASCII, before it.
  size_t wideAt = std::string_view::npos;
  size_t narrowAt = std::string_view::npos;
  size_t narrowSize = 0;
  std::string_view wideName;
  if (!name.empty()) {
    // The name's characters are its UTF-16 bytes on a little-endian machine;
    // elsewhere they are written out first.
    const size_t n = name.size();
    if constexpr (std::endian::native == std::endian::little) {
      wideName = std::string_view(reinterpret_cast<const char*>(name.data()), 2 * n);
    } else {
      if (nameBytes_.size() < 2 * n) nameBytes_.resize(2 * n);
      for (size_t i = 0; i < n; ++i) {
        nameBytes_[2 * i] = static_cast<char>(name[i] & 0xFF);
        nameBytes_[2 * i + 1] = static_cast<char>(name[i] >> 8);
      }
      wideName = std::string_view(nameBytes_.data(), 2 * n);
    }
    // First where the names stood in the last list. A name found elsewhere
    // than the place a search gives comes back just as well.
    if (2 * n + wideBeforeEnd_ <= idList.size()) {
      const size_t at = idList.size() - wideBeforeEnd_ - 2 * n;
      if (std::memcmp(idList.data() + at, wideName.data(), 2 * n) == 0) wideAt = at;
    }
    if (wideAt == std::string_view::npos) wideAt = LastPlaceOf(idList, wideName);
    if (wideAt != std::string_view::npos) wideBeforeEnd_ = idList.size() - wideAt - 2 * n;
    const std::string_view before = idList.substr(0, wideAt);
    // The name in bytes as the name block took it is the list's 8-bit form
    // when every character fits a byte (a zero character among them comes
    // back as it went).
    if (narrowAt_ + n + 1 <= before.size() && narrow.size() == n &&
        std::memcmp(before.data() + narrowAt_, narrow.data(), n) == 0 && before[narrowAt_ + n] == 0)
      narrowAt = narrowAt_;
    else
      narrowAt = FirstNarrowPlaceOf(before, name);
    if (narrowAt != std::string_view::npos) {
      narrowAt_ = narrowAt;
      narrowSize = n + 1;
      if ((narrowAt + narrowSize) % 2 && narrowAt + narrowSize < before.size() && before[narrowAt + narrowSize] == 0) {
        ++narrowSize;
        flags |= F::kNarrowPad;
      }
    }
  }
  // The list without the names, after room for the flags and cuts that go
  // before it when it is kept whole.
  if (rest_.size() < kHeadRoom + idList.size()) rest_.resize(kHeadRoom + idList.size());
  char* const rest = rest_.data() + kHeadRoom;
  size_t restSize = 0;
  const auto keep = [&](std::string_view part) {
    std::memcpy(rest + restSize, part.data(), part.size());
    restSize += part.size();
  };
  size_t from = 0;
  uint8_t cuts[2 * 5] = {};
  size_t cutBytes = 0;
  if (narrowAt != std::string_view::npos) {
    flags |= F::kNarrowName;
    keep(idList.substr(0, narrowAt));
    cutBytes += PutVarint(cuts + cutBytes, restSize);
    from = narrowAt + narrowSize;
  }
  if (wideAt != std::string_view::npos) {
    flags |= F::kWideName;
    keep(idList.substr(from, wideAt - from));
    cutBytes += PutVarint(cuts + cutBytes, restSize);
    from = wideAt + wideName.size();
  }
  keep(idList.substr(from));
  if (hasBase_) {
    const size_t n = restSize;
    const size_t most = 1 + cutBytes + 2 * 10 + n + n / 8 + 1;
    if (coded_.size() < most) coded_.resize(most);
    char* out = coded_.data();
    *out++ = static_cast<char>(flags | F::kFromBase);
    std::memcpy(out, cuts, cutBytes);
    out += cutBytes;
    char* const fromHere = out;
    out += PutVarint(reinterpret_cast<uint8_t*>(out), start - baseStart_);
    out += PutVarint(reinterpret_cast<uint8_t*>(out), n);
    const char* r = rest;
    const char* b = base_.data();
    const size_t inBase = base_.size();
    // SWAR: eight bytes at once while both lists have them, a top bit for
    // each byte that differs, gathered into the group's mask; mostly a few of
    // them differ. Up to eight groups' masks are placed first, each after the
    // bytes before it, then the bytes that differ in one pass over them.
    const size_t both = std::min(n, inBase) / 8 * 8;
    size_t group = 0;
    while (group < both) {
      const size_t groups = std::min<size_t>(8, (both - group) / 8);
      uint64_t all = 0;
      size_t at = 0;
      for (size_t g = 0; g < groups; ++g) {
        uint64_t ours, theirs;
        std::memcpy(&ours, r + group + 8 * g, 8);
        std::memcpy(&theirs, b + group + 8 * g, 8);
        const uint64_t x = ours ^ theirs;
        const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        const uint64_t tops = (((x & low7) + low7) | x) & ~low7;
        const unsigned bits = static_cast<unsigned>(((tops >> 7) * 0x0102040810204080ull) >> 56);
        out[at] = static_cast<char>(bits);
        at += 1 + BitCount(bits);
        all |= uint64_t{bits} << (8 * g);
      }
      size_t written = 0;
      for (uint64_t left = all; left; left &= left - 1) {
        const unsigned k = static_cast<unsigned>(std::countr_zero(left));
        out[k / 8 + 1 + written++] = r[group + k];
      }
      out += at;
      group += 8 * groups;
    }
    // The bytes left, one at a time.
    for (; group < n; group += 8) {
      char* const mask = out++;
      unsigned bits = 0;
      const size_t end = std::min(group + 8, n);
      for (size_t j = group; j < end; ++j) {
        if (j >= inBase || r[j] != b[j]) {
          bits |= 1u << (j - group);
          *out++ = r[j];
        }
      }
      *mask = static_cast<char>(bits);
    }
    if (3 * static_cast<size_t>(out - fromHere) < 2 * n) return std::string_view(coded_.data(), out - coded_.data());
  }
  char* head = rest - cutBytes;
  std::memcpy(head, cuts, cutBytes);
  *--head = static_cast<char>(flags);
  baseStart_ = start + 1 + cutBytes;
  base_.assign(rest, restSize);
  hasBase_ = true;
  return std::string_view(head, static_cast<size_t>(rest + restSize - head));
}

std::string TPlainIdentityEncoder::Encode(char kind, std::string_view idList, StringView name, size_t start) {
  const auto appendVarint = [](std::string& out, size_t n) {
    uint8_t bytes[10];
    out.append(reinterpret_cast<const char*>(bytes), PutVarint(bytes, n));
  };
  uint8_t flags = kind == 'A' ? F::kKindA : 0;
  const size_t n = name.size();
  std::string wide;
  for (const char16_t c : name) {
    wide += static_cast<char>(c & 0xFF);
    wide += static_cast<char>(c >> 8);
  }
  bool fitsBytes = true;
  for (const char16_t c : name) fitsBytes = fitsBytes && c < 0x100;
  const auto narrowAt = [&](std::string_view text, size_t at) {
    if (at + n + 1 > text.size()) return false;
    for (size_t i = 0; i < n; ++i)
      if (text[at + i] != NarrowIdChar(name[i])) return false;
    return text[at + n] == 0;
  };
  size_t wideAt = std::string_view::npos, nameAt = std::string_view::npos, narrowSize = 0;
  if (n > 0) {
    // The UTF-16 name where it stood before, else its last place.
    if (2 * n + wideBeforeEnd_ <= idList.size() &&
        idList.substr(idList.size() - wideBeforeEnd_ - 2 * n, 2 * n) == wide)
      wideAt = idList.size() - wideBeforeEnd_ - 2 * n;
    else if (2 * n <= idList.size())
      for (size_t at = idList.size() - 2 * n + 1; at-- > 0 && wideAt == std::string_view::npos;)
        if (idList.substr(at, 2 * n) == wide) wideAt = at;
    if (wideAt != std::string_view::npos) wideBeforeEnd_ = idList.size() - wideAt - 2 * n;
    const std::string_view before = idList.substr(0, wideAt);
    // The 8-bit name where it stood before (a name of bytes only), else its
    // first place (a name without a zero character).
    bool hasZero = false;
    for (const char16_t c : name) hasZero = hasZero || c == 0;
    if (fitsBytes && narrowAt(before, narrowAt_))
      nameAt = narrowAt_;
    else if (!hasZero)
      for (size_t at = 0; at + n + 1 <= before.size() && nameAt == std::string_view::npos; ++at)
        if (narrowAt(before, at)) nameAt = at;
    if (nameAt != std::string_view::npos) {
      narrowAt_ = nameAt;
      narrowSize = n + 1;
      if ((nameAt + narrowSize) % 2 && nameAt + narrowSize < before.size() && before[nameAt + narrowSize] == 0) {
        ++narrowSize;
        flags |= F::kNarrowPad;
      }
    }
  }
  std::string rest, cuts;
  size_t from = 0;
  if (nameAt != std::string_view::npos) {
    flags |= F::kNarrowName;
    rest.append(idList.substr(0, nameAt));
    appendVarint(cuts, rest.size());
    from = nameAt + narrowSize;
  }
  if (wideAt != std::string_view::npos) {
    flags |= F::kWideName;
    rest.append(idList.substr(from, wideAt - from));
    appendVarint(cuts, rest.size());
    from = wideAt + 2 * n;
  }
  rest.append(idList.substr(from));
  if (hasBase_) {
    std::string delta;
    appendVarint(delta, start - baseStart_);
    appendVarint(delta, rest.size());
    for (size_t group = 0; group < rest.size(); group += 8) {
      unsigned mask = 0;
      std::string differing;
      for (size_t j = group; j < std::min(group + 8, rest.size()); ++j)
        if (j >= base_.size() || rest[j] != base_[j]) {
          mask |= 1u << (j - group);
          differing += rest[j];
        }
      delta += static_cast<char>(mask);
      delta += differing;
    }
    if (3 * delta.size() < 2 * rest.size()) return std::string(1, static_cast<char>(flags | F::kFromBase)) + cuts + delta;
  }
  baseStart_ = start + 1 + cuts.size();
  base_ = rest;
  hasBase_ = true;
  return std::string(1, static_cast<char>(flags)) + cuts + rest;
}

TIdentityList DecodeIdentity(std::string_view block, size_t start, size_t end, StringView name) {
  TIdentityList out;
  if (start >= end || end > block.size()) return out;
  const std::string_view held = block.substr(start, end - start);
  const uint8_t flags = static_cast<uint8_t>(held[0]);
  out.kind = flags & F::kKindA ? 'A' : 'R';
  size_t k = 1;
  const auto varint = [&] {
    size_t n = 0;
    for (int shift = 0; k < held.size() && shift < 64; shift += 7) {
      const uint8_t b = static_cast<uint8_t>(held[k++]);
      n |= size_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) break;
    }
    return n;
  };
  const size_t narrowAt = flags & F::kNarrowName ? varint() : 0;
  const size_t wideAt = flags & F::kWideName ? varint() : 0;
  std::string rest;
  if (flags & F::kFromBase) {
    const size_t back = varint();
    const size_t n = varint();
    // The base's rest lies before this identity, in the same block.
    const size_t baseAt = back <= start ? start - back : start;
    const std::string_view base = block.substr(baseAt, start - baseAt);
    rest.reserve(std::min(n, 8 * held.size()));
    for (size_t group = 0; group < n && k < held.size(); group += 8) {
      const uint8_t mask = static_cast<uint8_t>(held[k++]);
      for (size_t b = 0; b < 8 && group + b < n; ++b) {
        const size_t j = group + b;
        if ((mask >> b) & 1) rest += k < held.size() ? held[k++] : '\0';
        else rest += j < base.size() ? base[j] : '\0';
      }
    }
  } else {
    rest.assign(held.substr(std::min(k, held.size())));
  }
  std::string& bytes = out.bytes;
  if (!(flags & (F::kNarrowName | F::kWideName))) {
    bytes = std::move(rest);
    return out;
  }
  bytes.reserve(rest.size() + 3 * name.size() + 2);
  size_t from = 0;
  const auto upTo = [&](size_t at) {
    at = std::clamp(at, from, rest.size());
    bytes.append(rest, from, at - from);
    from = at;
  };
  if (flags & F::kNarrowName) {
    upTo(narrowAt);
    for (const char16_t c : name) bytes += NarrowIdChar(c);
    bytes.append(flags & F::kNarrowPad ? 2 : 1, '\0');
  }
  if (flags & F::kWideName) {
    upTo(wideAt);
    for (const char16_t c : name) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  }
  bytes.append(rest, from);
  return out;
}

}  // namespace qx
