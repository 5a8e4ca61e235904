// The item line (a shell item as one line of tagged values, used by the
// history, the pinned entries and the index cache), the blocks between two
// tokens that keyword commands use, and the text forms of the index folders.
#pragma once

#include <memory>
#include <vector>

#include "store/ExeWord.h"
#include "support/Text.h"

namespace qx {

// The value between the first "<tag>" and the first "</tag>" of the text;
// empty when either is missing.
String GetTagValue(StringView tag, StringView text);
void AppendTag(StringView tag, StringView value, String& text);
// Empty for anything but a shell item.
String ShellItemToTags(const TListObject* obj);
// None unless the line's "exet" value is "1".
std::unique_ptr<TMyShellItem> ShellItemFromTags(StringView line);

// Blocks enclosed by a token on both sides. The lower-case spelling of the
// token is first rewritten in upper case.
String GetDelimitedValue(StringView token, StringView text);
String RemoveDelimitedValue(StringView token, StringView text);

// ";"-separated extensions as a mask of ".ext" pieces; empty means all files.
String ExtensionsToMask(StringView extensions);

// The "scandirs" setting: "path","extensions","level"| for each folder.
std::vector<TMyScanItem> ParseScanDirs(StringView setting);
String FormatScanDirs(const std::vector<TMyScanItem>& items);

}  // namespace qx
