// Skin and pin pictures arrive with downloaded skins: any bytes either decode
// into a picture of sound size or fail, as PNG and as JPEG.
#include "FuzzSupport.h"
#include "support/Picture.h"

using namespace qx;
using namespace qxfuzz;

namespace {

void CheckPicture(const std::optional<TPixels32>& p) {
  if (!p) return;
  Check(p->width > 0 && p->height > 0, "a decoded picture has a size");
  Check(PictureSizeAllowed(p->width, p->height), "a decoded picture stays within the size limits");
  Check(p->pixels.size() == static_cast<size_t>(p->width) * static_cast<size_t>(p->height),
        "a decoded picture holds one value a pixel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckPicture(DecodePng(data, size));
  const std::optional<TPixels32> jpeg = DecodeJpeg(data, size);
  CheckPicture(jpeg);
  // A JPEG has no transparency.
  if (jpeg)
    for (uint32_t v : jpeg->pixels) Check((v >> 24) == 0xFF, "JPEG pixels are opaque");
  return 0;
}
