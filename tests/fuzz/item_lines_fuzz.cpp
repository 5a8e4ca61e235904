// Item lines (history, pinned and cache rows as tags), the folder list of the
// index setting, and the "{BR}" codec of stored one-line texts.
#include "FuzzSupport.h"
#include "store/ItemLines.h"
#include "store/SettingsFile.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

namespace {

// Joins the compared fields into one text, so that a mismatch is reported with both items in full.
String Fields(const TMyShellItem& item) {
  return item.name + u"|" + item.root + u"|" + item.path + u"|" + AnsiToString(item.ps);
}

String Fields(const std::vector<TMyScanItem>& items) {
  String s;
  for (const auto& i : items) s += i.path + u"," + i.extensions + u"," + i.level + u"|";
  return s;
}

// Windows names hold no quote, and the list keeps the text in lower case.
bool Listable(const std::vector<TMyScanItem>& items) {
  for (const auto& i : items)
    if ((i.path + i.extensions + i.level).find(u'"') != String::npos) return false;
  return true;
}

// Turns each line break into CR LF, the form in which decoding returns it. "a\rb\n\nc" becomes
// four pieces parted by three CR LF, the third piece empty.
String WithCrLf(StringView text) {
  String out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      // Steps over the LF of a CR LF pair, which would otherwise give a second break. The length
      // is tested first, so a CR at the very end reads nothing beyond the text.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = TextOf(data, size);

  // A text that is no item gives null and skips the block. The line is compared as well as the
  // fields, which also covers whatever else the line carries.
  if (const auto item = ShellItemFromTags(text)) {
    const String line = ShellItemToTags(item.get());
    const auto back = ShellItemFromTags(line);
    Check(back != nullptr, "a written item line reads as an item");
    CheckEqual(Fields(*item), Fields(*back), "an item line reads back");
    CheckEqual(line, ShellItemToTags(back.get()), "an item read back writes the same line");
  }

  const std::vector<TMyScanItem> dirs = ParseScanDirs(text);
  const String setting = FormatScanDirs(dirs);
  const std::vector<TMyScanItem> dirsBack = ParseScanDirs(setting);
  CheckEqual(dirs.size(), dirsBack.size(), "every indexed folder reads back");
  // The count above must match for any input; the contents are compared only when no field holds a
  // quote.
  if (Listable(dirs)) CheckEqual(Fields(dirs), Fields(dirsBack), "the indexed folders read back");

  const String encoded = EncodeLineBreaks(text, true);
  Check(encoded.find_first_of(u"\r\n") == String::npos, "an encoded text is one line");
  // A "{BR}" already in the text would decode to a line break the text never had, so such inputs
  // are checked only for being one line.
  if (text.find(u"{BR}") == String::npos)
    CheckEqual(WithCrLf(text), EncodeLineBreaks(encoded, false), "an encoded text decodes to its lines");
  return 0;
}
