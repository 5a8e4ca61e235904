// A small modal prompt for one line of text, like the framework's input box.
#pragma once

#include <windows.h>

#include <optional>

#include "support/Text.h"

namespace qx {

// Shows caption, the (multi-line) prompt and an edit preset with value; the
// entered text on OK, nullopt on Cancel.
std::optional<String> InputBox(HWND owner, const String& caption, const String& prompt, const String& value);

}  // namespace qx
