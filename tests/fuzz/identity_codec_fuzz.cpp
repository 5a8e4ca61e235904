// The index's identity codec: identities made from the input, encoded one
// after another into one block, agree with the plain reference encoder byte
// for byte and decode back; and the input read as a coded block decodes
// without reading outside it.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "store/IdentityCodec.h"
#include "store/PreparedNames.h"

using namespace qx;
using namespace qxfuzz;

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  bool More() const { return at < size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input as a block: every cut of it decodes, inside it.
  const std::string_view raw = BytesOf(data, size);
  for (size_t start = 0; start < raw.size() && start < 64; ++start)
    (void)DecodeIdentity(raw, start, raw.size(), u"name\xD83D\xDE00");

  Reader in{data, size};
  TIdentityEncoder fast;
  TPlainIdentityEncoder plain;
  TNameBlock names;
  std::string block;
  std::vector<size_t> starts;
  std::vector<TIdentityList> lists;
  std::vector<String> itemNames;
  std::string last;
  while (in.More() && starts.size() < 200) {
    const uint8_t how = in.Byte();
    if (how == 0xFF) {  // a new block
      fast.Reset();
      plain.Reset();
      block.clear();
      starts.clear();
      lists.clear();
      itemNames.clear();
      continue;
    }
    String name;
    for (size_t n = in.Byte() % 12; n > 0; --n) {
      const uint8_t c = in.Byte();
      name += c < 0xE0 ? static_cast<char16_t>(c) : static_cast<char16_t>(0x4E00 + c);
    }
    // The list: the last one with some bytes changed, or fresh bytes, with
    // the name in 8 bits and in UTF-16 as the flags of how say.
    std::string list = how & 1 ? last : std::string();
    for (size_t n = in.Byte() % 16; n > 0; --n) {
      const uint8_t at = in.Byte(), value = in.Byte();
      if (how & 1 && !list.empty()) list[at % list.size()] = static_cast<char>(value);
      else list += static_cast<char>(value);
    }
    if (how & 2) {
      for (const char16_t c : name) list += NarrowIdChar(c);
      list += '\0';
      if (how & 8) list += '\0';
    }
    list += static_cast<char>(in.Byte());
    if (how & 4)
      for (const char16_t c : name) {
        list += static_cast<char>(c & 0xFF);
        list += static_cast<char>(c >> 8);
      }
    last = list;
    const char kind = how & 16 ? 'A' : 'R';
    const std::string want = plain.Encode(kind, list, name, block.size());
    const std::string_view got = fast.Encode(kind, list, name, names.Add(name), block.size());
    CheckEqual(want, std::string(got), "the encoder writes what the plain encoder writes");
    starts.push_back(block.size());
    block.append(got);
    lists.push_back({kind, list});
    itemNames.push_back(name);
    for (size_t i = 0; i < starts.size(); ++i) {
      const size_t end = i + 1 < starts.size() ? starts[i + 1] : block.size();
      const TIdentityList back = DecodeIdentity(block, starts[i], end, itemNames[i]);
      Check(back.kind == lists[i].kind, "the kind decodes back");
      CheckEqual(lists[i].bytes, back.bytes, "the list decodes back");
    }
  }
  return 0;
}
