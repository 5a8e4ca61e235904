// The hand-off file a second instance leaves for the first: any file reads,
// and a text written by the writer reads back unchanged.
#include "FuzzSupport.h"
#include "store/HandOff.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String in = Scratch() + u"in.tmp", out = Scratch() + u"out.tmp";
  PutFile(in, BytesOf(data, size));
  bool found = false;
  const String text = ReadHandOffFile(in, &found);
  Check(found, "an existing hand-off file is found");

  DeleteFileAt(out);
  int waits = 0;
  Check(WriteHandOffFile(out, text, [&] { return ++waits < 3; }), "the hand-off file is written");
  bool foundAgain = false;
  CheckEqual(FromUtf8(ToUtf8(text)), ReadHandOffFile(out, &foundAgain), "a handed-off text reads back");
  Check(foundAgain, "the written file is found");
  return 0;
}
