#include "store/PreparedNames.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qx {

namespace {

// The bits of the words of text: initials, endings and the number of words.
void AddWordBits(TPreparedName& p, const char16_t* text, size_t b, size_t w) {
  for (size_t i = b; i < w; ++i) {
    p.mask |= NameCharBit(text[i]);
    if (text[i] == u' ') {
      ++p.words;
    } else {
      if (i == b || text[i - 1] == u' ') p.initials |= FoldedBits(NameCharBit(text[i]));
      if (i > b && text[i - 1] != u' ' && (i + 1 == w || text[i + 1] == u' '))
        p.endings |= FoldedBits(NamePairBits(text[i - 1], text[i]));
    }
  }
}

// ASCII by code: lowered, and its bit in a mask (either case has the same).
struct AsciiTables {
  char16_t lower[128];
  uint64_t bits[128];
};
constexpr AsciiTables kAscii = [] {
  AsciiTables t{};
  for (int c = 0; c < 128; ++c) {
    t.lower[c] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    t.bits[c] = uint64_t{1} << detail::kAsciiNameBits[c];
  }
  return t;
}();

}  // namespace

TPreparedName PrepareName(StringView raw, String& buf) {
  const size_t n = raw.size();
  if (buf.size() < n) buf.resize(n);
  char16_t* out = buf.data();
  TPreparedName p;
  // Most names are ASCII without a blank or control character: one word,
  // lowered and its bits taken without a branch on its characters.
  char16_t all = 0;
  char16_t least = 0xFFFF;
  uint64_t mask = 0;
  size_t i = 0;
  // On a little-endian machine four characters at once: lowered by adding
  // 0x20 to the lanes from "A" to "Z", and a lane below "!" told by the borrow
  // it takes (both right while every lane is ASCII, which is checked too).
  constexpr uint64_t kLanes = 0x0001000100010001ull;
  uint64_t allLanes = 0;
  uint64_t lowLanes = 0;
  uint64_t capitalLanes = 0;
  char16_t lowered = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 4 <= n; i += 4) {
      uint64_t chars;
      std::memcpy(&chars, raw.data() + i, sizeof chars);
      allLanes |= chars;
      lowLanes |= (chars - 0x21 * kLanes) & ~chars;
      const uint64_t capitals = (chars + (0x80 - u'A') * kLanes) & ~(chars + (0x80 - u'Z' - 1) * kLanes) & (0x80 * kLanes);
      capitalLanes |= capitals;
      const uint64_t lowerChars = chars + (capitals >> 2);
      std::memcpy(out + i, &lowerChars, sizeof lowerChars);
      mask |= kAscii.bits[chars & 0x7F] | kAscii.bits[(chars >> 16) & 0x7F] | kAscii.bits[(chars >> 32) & 0x7F] |
              kAscii.bits[(chars >> 48) & 0x7F];
    }
  }
  for (; i < n; ++i) {
    const char16_t c = raw[i];
    all |= c;
    least = std::min(least, c);
    mask |= kAscii.bits[c & 0x7F];
    out[i] = kAscii.lower[c & 0x7F];
    lowered |= out[i] ^ c;
  }
  if (allLanes & (0xFF80 * kLanes)) all |= 0x80;
  if (lowLanes & (0x8000 * kLanes)) least = 0;
  if (n > 0 && all < 0x80 && least > u' ') {
    p.mask = mask;
    p.initials = FoldedBits(NameCharBit(out[0]));
    if (n >= 2) p.endings = FoldedBits(NamePairBits(out[n - 2], out[n - 1]));
    // Nothing lowered: the name is its own prepared text.
    p.text = capitalLanes || lowered ? StringView(out, n) : raw;
    p.lastLow = static_cast<uint8_t>(out[n - 1] & 0xFF);
    return p;
  }
  // Any other name is lowered (beyond ASCII by the locale's rules), its pairs
  // of blanks made one, trimmed, and its bits taken word by word.
  size_t size = n;
  if (all >= 0x80) {
    LowerCaseInto(raw, buf);
    size = buf.size();
  }
  size_t w = 0;
  for (size_t i = 0; i < size;) {
    if (buf[i] == u' ' && i + 1 < size && buf[i + 1] == u' ') {
      buf[w++] = u' ';
      i += 2;
    } else {
      buf[w++] = buf[i++];
    }
  }
  size_t b = 0;
  while (b < w && buf[b] <= u' ') ++b;
  while (w > b && buf[w - 1] <= u' ') --w;
  AddWordBits(p, buf.data(), b, w);
  p.blank = p.words > 1;
  p.text = StringView(buf.data() + b, w - b);
  p.lastLow = p.text.empty() ? 0 : static_cast<uint8_t>(p.text.back() & 0xFF);
  return p;
}

void TPreparedNames::Clear() {
  text.clear();
  entries.clear();
  masks.clear();
  flags.clear();
  heads.clear();
  held.clear();
  heldBefore.clear();
}

void TPreparedNames::Add(StringView raw, bool skip, String& scratch) {
  const TPreparedName p = PrepareName(raw, scratch);
  const size_t i = flags.size();
  const uint32_t words = std::min(static_cast<uint32_t>(p.words), kMostWords);
  uint8_t f = static_cast<uint8_t>((skip ? kSkipped : 0) | (words > 1 ? kSeveralWords : 0));
  if (rawNames && (p.text.data() == raw.data() || SameChars(p.text, raw))) f |= kRaw;
  uint32_t head = 0;
  if (words == 1 && p.text.size() >= 2) {
    // One initial and one or two bits of its ending; folded bits are below 32.
    const uint32_t firstEnd = static_cast<uint32_t>(std::countr_zero(p.endings));
    const uint32_t lastEnd = static_cast<uint32_t>(31 - std::countl_zero(p.endings));
    head = static_cast<uint32_t>(std::countr_zero(p.initials)) | firstEnd << 5 | lastEnd << 10 |
           uint32_t{p.lastLow} << 16;
    f |= kPacked;
  }
  if (i % 64 == 0) {
    held.push_back(0);
    heldBefore.push_back(static_cast<uint32_t>(entries.size()));
  }
  if ((f & (kRaw | kPacked)) != (kRaw | kPacked)) {
    Entry e;
    e.offset = static_cast<uint32_t>(text.size());
    e.initials = p.initials;
    e.endings = p.endings;
    e.words = words;
    e.lastLow = p.lastLow;
    if (!(f & kRaw)) text.append(p.text.data(), p.text.size());
    entries.push_back(e);
    held.back() |= uint64_t{1} << (i % 64);
  }
  masks.push_back(p.mask);
  flags.push_back(f);
  heads.push_back(head);
}

size_t TNameBlock::EntryAt(size_t at, size_t from) const {
  // The last name starting at or before at; empty names share their start
  // with the next one and never hold a position. The range is found by
  // doubling steps from `from`, then searched by halves.
  const uint32_t pos = static_cast<uint32_t>(at);
  size_t low = from;
  size_t step = 1;
  while (low + step < starts.size() && starts[low + step] <= pos) {
    low += step;
    step *= 2;
  }
  // starts[low] <= pos, and pos < starts[low + n] where that exists. The
  // halving has no branch on the names: where a hit falls follows no pattern.
  size_t n = std::min(low + step, starts.size()) - low;
  while (n > 1) {
    const size_t half = n / 2;
    low = starts[low + half] <= pos ? low + half : low;
    n -= half;
  }
  return low;
}

size_t TNameBlock::WideAt(size_t i) const {
  const auto at = std::lower_bound(wideItems.begin(), wideItems.end(), static_cast<uint32_t>(i));
  return at != wideItems.end() && *at == i ? static_cast<size_t>(at - wideItems.begin()) : kNotWide;
}

std::string_view TNameBlock::Add(StringView name) {
  // Copied as bytes in one pass, which a character beyond a byte takes back.
  const size_t at = text.size();
  const size_t n = name.size();
  text.resize(at + n);
  char* to = text.data() + at;
  const char16_t* from = name.data();
  char16_t all = 0;
  if (std::endian::native == std::endian::little && n >= 4) {
    // The low bytes of four characters at once, the last four where they end.
    uint64_t allLanes = 0;
    const auto narrow = [&](size_t k) {
      uint64_t chars;
      std::memcpy(&chars, from + k, sizeof chars);
      allLanes |= chars;
      const uint32_t bytes = LowBytesOfFour(chars);
      std::memcpy(to + k, &bytes, sizeof bytes);
    };
    for (size_t k = 0; k + 4 < n; k += 4) narrow(k);
    narrow(n - 4);
    if (allLanes & 0xFF00FF00FF00FF00ull) all = 0x100;
  } else {
    for (size_t k = 0; k < n; ++k) {
      all |= from[k];
      to[k] = static_cast<char>(from[k]);
    }
  }
  if (all >= 0x100) {
    text.resize(at);
    wideItems.push_back(static_cast<uint32_t>(Count()));
    wideText.append(name.data(), name.size());
    wideStarts.push_back(static_cast<uint32_t>(wideText.size()));
  }
  starts.push_back(static_cast<uint32_t>(text.size()));
  return std::string_view(text.data() + at, text.size() - at);
}

size_t TNameBlock::Footprint() const {
  return HeldBigVectorBytes(text) + HeldBigVectorBytes(starts) + HeldBigVectorBytes(wideItems) +
         HeldBigVectorBytes(wideText) + HeldBigVectorBytes(wideStarts);
}

}  // namespace qx
