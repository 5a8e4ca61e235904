// Turning downloaded bytes into text, and judging a download's HTTP status.
#pragma once

#include <string_view>

#include "support/Text.h"

namespace qx {

// A byte-order mark selects UTF-8 or UTF-16, otherwise the ANSI code page;
// the lines are re-joined with CR LF, so a non-empty text ends with CR LF.
String DecodeDownloadedText(std::string_view bytes);

// Whether a response with this status carries the content asked for. An error
// page (4xx, 5xx) is not the document, whatever its body says.
constexpr bool IsDownloadStatusOk(unsigned status) { return status >= 200 && status < 300; }

}  // namespace qx
