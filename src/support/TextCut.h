// Cutting text to a width by whole characters: a surrogate pair, a letter
// with its combining marks or an emoji with its modifiers and joined parts is
// never split, and a cut text ends in the "..." that the title line uses.
#pragma once

#include <functional>
#include <vector>

#include "support/Text.h"

namespace qx {

// Positions between whole characters, 0 first and text.size() last.
std::vector<size_t> CharacterBoundaries(StringView text);

// The width a text takes when drawn, in the caller's units.
using TextWidthFn = std::function<int(const String&)>;

inline constexpr char16_t kCutMark[] = u"...";

// The text when it fits into `available`; else its longest front of whole
// characters followed by "..." that fits (the "..." alone when nothing does).
String CutToWidth(StringView text, int available, const TextWidthFn& width);

}  // namespace qx
