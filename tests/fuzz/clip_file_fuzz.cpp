// The clipboard history file "c.dat": any file reads; the entries read, written
// and read again are the same texts with the same capture times. The hex codec
// of the entries reads back what it wrote.
#include "FuzzSupport.h"
#include "store/ClipHistory.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

namespace {

constexpr TDateTime kNow = 46000.5;  // 2025-12-09 12:00
constexpr int32_t kHours = 24 * 365 * 400;

struct Entry {
  String text, time;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> EntriesOf(const TClipList& list, const TFormatSettings& fmt) {
  std::vector<Entry> out;
  for (const auto& row : list) {
    Check(row.obj != nullptr, "every entry has its record");
    out.push_back({row.obj->clipb, ClipTimeText(row.obj->ts, fmt)});
  }
  return out;
}

String Show(const std::vector<Entry>& entries) {
  String s;
  for (const Entry& e : entries) s += e.time + u" | " + e.text + u"\n";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String in = Scratch() + u"c.dat", out = Scratch() + u"c2.dat";
  const TFormatSettings fmt = ClipTimeFormat(TFormatSettings{});
  PutFile(in, BytesOf(data, size));
  TClipList first;
  const int n = ReadClipFile(in, first, kHours, kNow, fmt);
  CheckEqual(n, first.Count(), "the count read is the count appended");

  Check(WriteClipFile(out, SnapshotClipHistory(first), kHours, kNow, fmt), "c.dat is written");
  TClipList second;
  ReadClipFile(out, second, kHours, kNow, fmt);
  // The hex codec keeps every code unit, lone surrogates too.
  const std::vector<Entry> a = EntriesOf(first, fmt);
  const std::vector<Entry> b = EntriesOf(second, fmt);
  if (!(a == b)) Fail("the entries read back after a write", Show(a), Show(b));

  const String text = TextOf(data, size);
  CheckEqual(text, HexTextToStr(StrToHexText(text)), "the hex codec reads back what it wrote");
  return 0;
}
