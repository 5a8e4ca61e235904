// Pixel composition of the alpha window's picture.
#include "cmdwindow/AlphaCompose.h"

#include <algorithm>

namespace qx {

TRgbBytes ColorToRGBBytes(uint32_t color) {
  return {static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
          static_cast<uint8_t>((color >> 16) & 0xFF)};
}

TPixels32 ComposeAlphaPixels(const TPixels32& skin, const TPixels32& snapshot, TRgbBytes key,
                             bool maskOnly) {
  // Pixels outside the area both pictures share keep this copy of the skin.
  TPixels32 out = skin;
  // The key is packed in the pixels' order, red in bits 16 to 23 and blue lowest, so r=1, g=2, b=3
  // gives 0x010203.
  const uint32_t keyRgb = (uint32_t{key.r} << 16) | (uint32_t{key.g} << 8) | key.b;
  const int w = std::min(skin.width, snapshot.width);
  const int h = std::min(skin.height, snapshot.height);
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by each picture's own width, since the two may differ in size.
    const uint32_t* src = snapshot.pixels.data() + static_cast<size_t>(y) * snapshot.width;
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * out.width;
    for (int x = 0; x < w; ++x) {
      const uint32_t rgb = src[x] & 0x00FFFFFFu;
      if (rgb != keyRgb) dst[x] = maskOnly ? 0u : (0xFF000000u | rgb);
    }
  }
  return out;
}

}  // namespace qx
