#include "store/HandOff.h"

#include "support/TextFile.h"

namespace qx {

String HandOffPath(const String& tempFolder) {
  String p = tempFolder;
  if (!p.empty() && p.back() != u'\\' && p.back() != u'/') p += u'\\';
  return p + kHandOffFileName;
}

bool WriteHandOffFile(const String& path, const String& text, const std::function<bool()>& waitOnce) {
  // A request that the running instance has not read yet must not be lost by
  // overwriting it at once.
  while (FileExists(path) && waitOnce && waitOnce()) {
  }
  // Only the first line travels: the receiver reads one line.
  const StringList lines = SplitLines(text);
  const String line = lines.empty() ? String() : lines.front();
  return WriteFileAtomic(path, EncodeText(line + u"\r\n", TextEncoding::Utf8Bom));
}

String ReadHandOffFile(const String& path, bool* found) {
  auto text = ReadTextFile(path);
  if (found) *found = text.has_value();
  if (!text) return {};
  DeleteFileAt(path);
  const StringList lines = SplitLines(*text);
  return lines.empty() ? String() : lines.front();
}

}  // namespace qx
