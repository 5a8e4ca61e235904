// Pictures as plain pixels: decoding PNG and JPEG data into 32-bit pixels,
// and the pixel arithmetic that drawing with per-pixel alpha needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/Text.h"

namespace qx {

// A 32-bit top-down picture, one 0xAARRGGBB value per pixel (the byte order
// of a 32-bit DIB section).
struct TPixels32 {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Pictures larger than this are refused before any pixel memory is taken: a
// few bytes of header can otherwise ask for gigabytes. The program shows
// pictures at most as large as the largest screen. Within the limits, pixel
// memory grows with the rows the data actually holds, and what a decoder needs
// besides the pixels is bounded: a JPEG that would need more (a large
// progressive picture keeps all of its coefficients until its last scan) is
// refused.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr int64_t kMaxPicturePixels = int64_t{64} * 1024 * 1024;
bool PictureSizeAllowed(int64_t width, int64_t height);

// Multiplies each pixel's colour channels by its alpha (rounded), as
// per-pixel-alpha blending and layered windows expect.
void PremultiplyAlpha(TPixels32& picture);

// Straight (not premultiplied) alpha; 255 where the file has no transparency.
// Palette, grey, 16-bit and tRNS pictures all come out as 8-bit ARGB.
// nullopt for damaged, truncated or oversized data.
std::optional<TPixels32> DecodePng(const uint8_t* data, size_t size);
// Opaque pixels. nullopt for damaged, truncated or oversized data, and for
// pictures whose decoding would need more than the bounded working memory.
std::optional<TPixels32> DecodeJpeg(const uint8_t* data, size_t size);

// Reads and decodes a ".png", ".jpg" or ".jpeg" file (extension in any case);
// nullopt for other extensions, unreadable files and undecodable data.
std::optional<TPixels32> DecodePictureFile(const String& path);

}  // namespace qx
