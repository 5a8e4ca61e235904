// The hand-off file through which a second start passes one line of text to
// the running instance: written whole by the sender, read once and deleted by
// the receiver.
#pragma once

#include <functional>

#include "support/Text.h"

namespace qx {

constexpr char16_t kHandOffFileName[] = u"import.tmp";

// The file in the given temporary folder (with or without trailing separator).
String HandOffPath(const String& tempFolder);

// Writes text as the file's one line (UTF-8). While an unread file from an
// earlier request is still there, waitOnce is called (it pauses briefly and
// returns false once the wait should end); a file still there after that is
// replaced. The new file appears whole or not at all.
bool WriteHandOffFile(const String& path, const String& text, const std::function<bool()>& waitOnce);

// The file's first line, the file deleted; empty when there is no file.
// found tells a missing file from an empty line.
String ReadHandOffFile(const String& path, bool* found = nullptr);

}  // namespace qx
