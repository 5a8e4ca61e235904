// Keyword exchange files: any file imports; exporting what was imported and
// importing that again gives the same keywords, so a second export writes the
// same bytes.
#include "FuzzSupport.h"
#include "settings/KeywordExchange.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

namespace {

std::string ExportOf(const TExchangeFile& file, const String& path) {
  std::vector<const TExeWord*> words;
  for (const auto& w : file.words) words.push_back(w.get());
  Check(ExportKeywordFile(path, file.description, words, TExportOptions{}), "the export is written");
  return ReadFileBytes(path).value_or("<missing>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String in = Scratch() + u"in.qkw", out1 = Scratch() + u"out1.qkw", out2 = Scratch() + u"out2.qkw";
  PutFile(in, BytesOf(data, size));
  TExchangeFile first;
  ReadKeywordFile(in, first);
  const std::string written = ExportOf(first, out1);

  TExchangeFile second;
  ReadKeywordFile(out1, second);
  CheckEqual(FromUtf8(ToUtf8(first.description)), second.description, "the description reads back");
  CheckEqual(first.words.Count(), second.words.Count(), "every exported keyword reads back");
  for (int i = 0; i < first.words.Count(); ++i)
    CheckEqual(FromUtf8(ToUtf8(first.words[i]->keywords)), second.words[i]->keywords, "a keyword's names read back");
  CheckEqual(written, ExportOf(second, out2), "exporting the re-imported file writes the same bytes");
  return 0;
}
