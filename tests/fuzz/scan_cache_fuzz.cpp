// The index cache "scancache.dat": any file loads; a saved index loads back to
// the same items, so saving it again writes the same bytes.
#include "FuzzSupport.h"
#include "store/Index.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String in = Scratch() + u"scancache.dat", out1 = Scratch() + u"s1.dat", out2 = Scratch() + u"s2.dat";
  PutFile(in, BytesOf(data, size));
  std::unique_ptr<TIndexStore> first;
  LoadScanCache(in, first, false);
  Check(first != nullptr, "an existing cache makes an index");
  Check(SaveScanCache(out1, first.get(), false), "the cache is saved");

  std::unique_ptr<TIndexStore> second;
  LoadScanCache(out1, second, false);
  Check(second != nullptr, "the saved cache makes an index");
  size_t kept = 0;
  for (size_t i = 0; i < first->Count(); ++i)
    if (first->HasItem(i)) ++kept;
  CheckEqual(kept, second->Count(), "every item with a record is saved and loads back");
  Check(SaveScanCache(out2, second.get(), false), "the cache is saved again");
  CheckEqual(ReadFileBytes(out1).value_or("<1>"), ReadFileBytes(out2).value_or("<2>"),
             "saving a loaded cache writes the same bytes");
  return 0;
}
