// Single-line text measured and drawn the way the edit fields draw it: shaped
// with font fallback, so that a character the font lacks (an emoji) comes as
// one glyph from a font that has it instead of one box per UTF-16 half, and
// cut by whole characters with "..." where it does not fit.
#pragma once

#include <windows.h>

#include "support/Text.h"

namespace qx {

// Width of text in the font selected into dc.
int ShapedTextWidth(HDC dc, const String& text);

enum class TTextAlign { Left, Right, Centre };

// Draws text from x to right at height y (its top), in the dc's text colour
// and background mode, cut to whole characters and "..." when it is wider
// than right - x, and clipped to (x, top)-(right, bottom).
void DrawCutText(HDC dc, const String& text, int x, int y, int right, int top, int bottom,
                 TTextAlign align = TTextAlign::Left);

}  // namespace qx
