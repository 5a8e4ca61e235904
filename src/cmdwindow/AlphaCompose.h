// Composition of the alpha window's picture: the skin with its own alpha where
// the main window shows its see-through key colour, the main window's content
// (or a hole) everywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

struct TRgbBytes {
  uint8_t r = 0, g = 0, b = 0;
};
// Red is the colour value's low byte, green the second, blue the third.
TRgbBytes ColorToRGBBytes(uint32_t color);

// A 32-bit top-down picture, one 0xAARRGGBB value per pixel (the byte order
// of a 32-bit DIB section).
struct TPixels32 {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Starts from a copy of skin (premultiplied alpha) and, wherever snapshot
// differs from key in red, green or blue, puts the snapshot colour opaque
// (normal mode) or a fully transparent pixel (mask mode). The snapshot's own
// alpha byte is ignored. Only the area both pictures cover is compared, so a
// main window that no longer matches the skin's size cannot read past either.
TPixels32 ComposeAlphaPixels(const TPixels32& skin, const TPixels32& snapshot, TRgbBytes key,
                             bool maskOnly);

}  // namespace qx
