#include "store/IdentityCodec.h"

#include <gtest/gtest.h>

#include <random>

#include "store/PreparedNames.h"

using namespace qx;
using namespace std::string_literals;

namespace {

// A file's ID list as the shell lays it out: fixed fields, the name in 8 bits
// with its terminator (and a pad byte), more fields, the name in UTF-16.
std::string ListWithName(std::string_view head, StringView name, bool narrow, bool wide, std::string_view tail) {
  std::string list(head);
  if (narrow) {
    for (const char16_t c : name) list += NarrowIdChar(c);
    list += '\0';
    if (list.size() % 2) list += '\0';
  }
  list += "\x04\x00\xEF\xBE"s;
  if (wide)
    for (const char16_t c : name) {
      list += static_cast<char>(c & 0xFF);
      list += static_cast<char>(c >> 8);
    }
  list.append(tail);
  return list;
}

// Encodes identities one after another into one block with the encoder and
// with the plain reference, which must agree byte for byte; every identity
// must decode back to what went in.
struct Block {
  TIdentityEncoder fast;
  TPlainIdentityEncoder plain;
  TNameBlock names;
  std::string bytes;
  std::vector<size_t> starts;
  std::vector<TIdentityList> lists;
  std::vector<String> itemNames;

  void Add(char kind, const std::string& list, const String& name) {
    const std::string_view narrow = names.Add(name);
    const std::string want = plain.Encode(kind, list, name, bytes.size());
    const std::string_view got = fast.Encode(kind, list, name, narrow, bytes.size());
    ASSERT_EQ(std::string(got), want) << "identity " << starts.size();
    starts.push_back(bytes.size());
    bytes.append(got);
    lists.push_back({kind, list});
    itemNames.push_back(name);
  }
  void CheckDecodes() const {
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
      ASSERT_EQ(DecodeIdentity(bytes, starts[i], end, itemNames[i]), lists[i]) << "identity " << i;
    }
  }
};

TEST(IdentityCodec, TheFormatIsAsDocumented) {
  Block b;
  const std::string first = ListWithName("\x10\x20"s, u"ab", true, true, "\x01\x02\x03\x04\x05\x06\x07\x08"s);
  b.Add('A', first, u"ab");
  // Flags: kind A, both names out, a pad byte after "ab\0"; the cuts are
  // the names' places in the rest (2 for the 8-bit one, 6 for the UTF-16
  // one); then the rest whole.
  const std::string rest = "\x10\x20\x04\x00\xEF\xBE\x01\x02\x03\x04\x05\x06\x07\x08"s;
  EXPECT_EQ(b.bytes, "\x0F\x02\x06"s + rest);
  // The next list of the folder differs in one byte: kept from the base,
  // 3 bytes back from its start, 14 bytes long, masks for two groups.
  std::string second = ListWithName("\x10\x20"s, u"cd", true, true, "\x01\x02\x03\x04\x05\x06\x07\x09"s);
  b.Add('R', second, u"cd");
  EXPECT_EQ(b.bytes.substr(3 + rest.size()), "\x1E\x02\x06\x0E\x0E\x00\x20\x09"s);
  b.CheckDecodes();
}

TEST(IdentityCodec, RandomFoldersRoundTripAndBothEncodersAgree) {
  std::mt19937 rng(20261217);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto bytes = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(pick(4) == 0 ? 0 : pick(256));
    return s;
  };
  const auto name = [&] {
    String s;
    const int n = 1 + pick(20);
    for (int i = 0; i < n; ++i) switch (pick(8)) {
        case 0: s += static_cast<char16_t>(0xC0 + pick(0x40)); break;   // Latin-1
        case 1: s += static_cast<char16_t>(0x4E00 + pick(500)); break;  // beyond a byte
        case 2: s += u"\xD83D\xDE00"; break;                             // a surrogate pair
        case 3: if (pick(10) == 0) { s += u'\0'; break; } [[fallthrough]];
        default: s += static_cast<char16_t>(u'a' + pick(26));
      }
    return s;
  };
  for (int round = 0; round < 40; ++round) {
    Block b;
    for (int folder = 0; folder < 6; ++folder) {
      const std::string head = bytes(static_cast<size_t>(pick(40)));
      const std::string tail = bytes(static_cast<size_t>(pick(60)));
      for (int item = 0; item < 30; ++item) {
        const String n = name();
        std::string h = head, t = tail;
        for (int k = pick(4); k > 0; --k) {  // sizes and dates
          if (!h.empty()) h[static_cast<size_t>(pick(static_cast<int>(h.size())))] = static_cast<char>(pick(256));
          if (!t.empty()) t[static_cast<size_t>(pick(static_cast<int>(t.size())))] = static_cast<char>(pick(256));
        }
        std::string list = ListWithName(h, n, pick(4) != 0, pick(6) != 0, t);
        if (pick(10) == 0) list = bytes(static_cast<size_t>(pick(300)));  // no name at all
        if (pick(15) == 0) list.resize(static_cast<size_t>(pick(static_cast<int>(list.size()) + 1)));
        b.Add(pick(2) ? 'A' : 'R', list, pick(20) == 0 ? String() : n);
        if (HasFatalFailure()) return;
      }
      if (pick(4) == 0) {  // a new chunk
        b.CheckDecodes();
        if (HasFatalFailure()) return;
        b = Block{};
      }
    }
    b.CheckDecodes();
    if (HasFatalFailure()) return;
  }
}

TEST(IdentityCodec, DamagedBlocksAreReadWithoutLeavingThem) {
  // Varints that run off the end, a base far before the block, a delta
  // longer than its bytes: whatever comes back, nothing outside is read
  // (the sanitizers watch), and the kind is still the flags'.
  const std::string cases[] = {
      "\x06\xFF\xFF\xFF"s, "\x13\xFF\xFF\xFF\xFF\x7F\x40\xFF"s, "\x11\x01\x7F\x00"s, "\x10\x00\xFF\xFF"s, "\x01"s,
  };
  for (const std::string& block : cases) {
    const TIdentityList got = DecodeIdentity(block, 0, block.size(), u"name");
    EXPECT_EQ(got.kind, block[0] & 1 ? 'A' : 'R');
  }
  EXPECT_EQ(DecodeIdentity("\x01"s, 1, 0, u"x"), TIdentityList{});
}

}  // namespace
