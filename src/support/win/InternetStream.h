// Downloads through the system's internet functions into memory, a text or a
// file. Every call blocks its thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "support/Text.h"

namespace qx {

// The system's connected-state query.
bool IsInternetConnected();

// Downloads url (with the system's open-URL flags) into stream. On success the
// stream holds exactly the body; on any failure, including an HTTP error
// status, it is left as it was and the result is false.
bool DownloadToStream(std::string& stream, const String& url, DWORD flags);

// The text of url, always fetched anew: a byte-order mark selects UTF-8 or
// UTF-16, otherwise the ANSI code page; lines end with CR LF. Empty when the
// download fails, which tells a failure from an empty document.
std::optional<String> TryDownloadText(const String& url);

// Downloads url, always fetched anew, and then replaces fileName with it. A
// failed download or write leaves an existing file untouched; false then.
bool DownloadToFile(const String& fileName, const String& url);

}  // namespace qx
