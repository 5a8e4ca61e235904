// Composition of the alpha window's picture: the skin with its own alpha where
// the main window shows its see-through key colour, the main window's content
// (or a hole) everywhere else.
#pragma once

#include <cstdint>

#include "support/Picture.h"

namespace qx {

struct TRgbBytes {
  uint8_t r = 0, g = 0, b = 0;
};
// Red is the colour value's low byte, green the second, blue the third.
TRgbBytes ColorToRGBBytes(uint32_t color);

// Starts from a copy of skin (premultiplied alpha) and, wherever snapshot
// differs from key in red, green or blue, puts the snapshot colour opaque
// (normal mode) or a fully transparent pixel (mask mode). The snapshot's own
// alpha byte is ignored. Only the area both pictures cover is compared, so a
// main window that no longer matches the skin's size cannot read past either.
TPixels32 ComposeAlphaPixels(const TPixels32& skin, const TPixels32& snapshot, TRgbBytes key,
                             bool maskOnly);

}  // namespace qx
