// Pictures for our windows: decoding through the portable decoders (PNG, JPEG)
// or GDI (BMP, ICO), drawing through BitBlt, AlphaBlend and DrawIconEx.
#include "ui/Picture.h"

#include <algorithm>
#include <cstring>

#include "ui/WinText.h"

namespace qx {

namespace {

bool AnyAlphaBelowOpaque(const TPixels32& p) {
  return std::any_of(p.pixels.begin(), p.pixels.end(), [](uint32_t v) { return (v >> 24) != 0xFF; });
}

TPicture LoadBmp(const String& path, bool premultiplied) {
  UniqueGdiObject loaded(
      ::LoadImageW(nullptr, W(path), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!loaded) return {};
  auto pixels = PixelsFromBitmap(static_cast<HBITMAP>(loaded.get()));
  if (!pixels) return {};
  // Only a 32-bit file can carry alpha, and one whose fourth bytes are all
  // zero does not use them: it is opaque.
  const bool usesAlpha = std::any_of(pixels->pixels.begin(), pixels->pixels.end(),
                                     [](uint32_t v) { return (v >> 24) != 0; });
  // Files of fewer than 32 bits land here too, since PixelsFromBitmap zeroes their fourth bytes:
  // 0x00112233 becomes 0xFF112233.
  if (!usesAlpha)
    for (uint32_t& v : pixels->pixels) v |= 0xFF000000u;
  // Alpha bytes that are all 255 leave nothing to blend, so such a file counts as opaque.
  const bool hasAlpha = usesAlpha && AnyAlphaBelowOpaque(*pixels);
  return TPicture::FromPixels(std::move(*pixels), hasAlpha, premultiplied);
}

}  // namespace

UniqueGdiObject CreateBitmapFromPixels(const TPixels32& pixels) {
  // The memcpy below relies on this check: the vector must hold exactly width times height values.
  // Widening to size_t first keeps the product from overflowing int.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.pixels.size() != static_cast<size_t>(pixels.width) * pixels.height)
    return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = pixels.width;
  bi.bmiHeader.biHeight = -pixels.height;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueGdiObject bmp(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bmp || !bits) return {};
  // Rows of 32-bit pixels need no padding, so the whole image goes over in one copy. The memory at
  // bits belongs to the bitmap.
  std::memcpy(bits, pixels.pixels.data(), pixels.pixels.size() * sizeof(uint32_t));
  return bmp;
}

std::optional<TPixels32> PixelsFromBitmap(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(bm), &bm)) return std::nullopt;
  TPixels32 out;
  out.width = bm.bmWidth;
  out.height = bm.bmHeight;
  // Checked before the resize, so a refused size never costs the allocation.
  if (!PictureSizeAllowed(out.width, out.height)) return std::nullopt;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  // GetDIBits rather than the section's own bits: the system reports the row
  // order of a top-down section as bottom-up, so only it knows.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = out.width;
  bi.bmiHeader.biHeight = -out.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  const int lines = ::GetDIBits(screen, bitmap, 0, out.height, out.pixels.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // Fewer lines than asked for would leave part of the buffer unfilled, so that counts as failure.
  if (lines != out.height) return std::nullopt;
  // Copied from 32 bits the fourth byte is the bitmap's own; from fewer it
  // means nothing.
  if (bm.bmBitsPixel != 32)
    for (uint32_t& v : out.pixels) v &= 0x00FFFFFFu;
  return out;
}

// blendCopy_ must move along with bitmap_, because BlendSource reuses whatever copy it finds and
// would otherwise draw the previous picture. The source's size and flags are reset so that it no
// longer describes a picture it gave away.
TPicture& TPicture::operator=(TPicture&& o) noexcept {
  if (this != &o) {
    bitmap_ = std::move(o.bitmap_);
    icon_ = std::move(o.icon_);
    blendCopy_ = std::move(o.blendCopy_);
    width_ = std::exchange(o.width_, 0);
    height_ = std::exchange(o.height_, 0);
    hasAlpha_ = std::exchange(o.hasAlpha_, false);
    premultiplied_ = std::exchange(o.premultiplied_, false);
  }
  return *this;
}

// pixels is passed by value, so it can be changed in place. Opaque pictures get alpha 255 whatever
// their top bytes held; with hasAlpha and premultiplied, half-transparent red 0x80FF0000 is stored
// as 0x80800000.
TPicture TPicture::FromPixels(TPixels32 pixels, bool hasAlpha, bool premultiplied) {
  if (!hasAlpha)
    for (uint32_t& v : pixels.pixels) v |= 0xFF000000u;
  else if (premultiplied)
    PremultiplyAlpha(pixels);
  TPicture pic;
  pic.bitmap_ = CreateBitmapFromPixels(pixels);
  if (!pic.bitmap_) return {};
  pic.width_ = pixels.width;
  pic.height_ = pixels.height;
  pic.hasAlpha_ = hasAlpha;
  pic.premultiplied_ = premultiplied;
  return pic;
}

// The ending of the name picks the decoder, not the file's content; other endings give an empty
// picture.
TPicture TPicture::LoadFromFile(const String& path, bool premultiplied, int iconSize) {
  if (EndsText(u".png", path) || EndsText(u".jpg", path) || EndsText(u".jpeg", path)) {
    auto pixels = DecodePictureFile(path);
    if (!pixels) return {};
    const bool hasAlpha = AnyAlphaBelowOpaque(*pixels);
    return FromPixels(std::move(*pixels), hasAlpha, premultiplied);
  }
  if (EndsText(u".bmp", path)) return LoadBmp(path, premultiplied);
  if (EndsText(u".ico", path)) {
    if (iconSize <= 0) return {};
    TPicture pic;
    pic.icon_.reset(static_cast<HICON>(
        ::LoadImageW(nullptr, W(path), IMAGE_ICON, iconSize, iconSize, LR_LOADFROMFILE)));
    if (!pic.icon_) return {};
    ICONINFO info{};
    if (!::GetIconInfo(pic.icon_.get(), &info)) return {};
    // GetIconInfo hands over new bitmaps that the caller must delete; these two owners do so on
    // each way out.
    UniqueGdiObject color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    // A monochrome icon keeps its picture in the lower half of a double-height mask.
    const bool mono = !info.hbmColor;
    if (!::GetObjectW(mono ? info.hbmMask : info.hbmColor, sizeof(bm), &bm)) return {};
    pic.width_ = bm.bmWidth;
    // A monochrome icon of 32 by 32 has a mask of 32 by 64, which gives height 32.
    pic.height_ = mono ? bm.bmHeight / 2 : bm.bmHeight;
    return pic;
  }
  return {};
}

TPixels32 TPicture::Pixels() const {
  if (!bitmap_) return {};
  auto p = PixelsFromBitmap(Bitmap());
  return p ? std::move(*p) : TPixels32{};
}

// The copy is made once and kept, as this class does not paint into bitmap_ later. If it cannot be
// made the answer is null, StretchDraw paints nothing, and the next draw tries again.
HBITMAP TPicture::BlendSource() const {
  if (premultiplied_) return Bitmap();
  if (!blendCopy_) {
    TPixels32 p = Pixels();
    PremultiplyAlpha(p);
    blendCopy_ = CreateBitmapFromPixels(p);
  }
  return static_cast<HBITMAP>(blendCopy_.get());
}

void TPicture::Draw(HDC dc, int x, int y) const { StretchDraw(dc, RECT{x, y, x + width_, y + height_}); }

// Icons go to DrawIconEx, pictures with alpha to AlphaBlend, opaque ones to BitBlt at their own
// size and to StretchBlt otherwise. An empty or reversed rectangle draws nothing.
void TPicture::StretchDraw(HDC dc, const RECT& r) const {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (Empty() || !dc || w <= 0 || h <= 0) return;
  if (icon_) {
    ::DrawIconEx(dc, r.left, r.top, icon_.get(), w, h, 0, nullptr, DI_NORMAL);
    return;
  }
  HBITMAP source = hasAlpha_ ? BlendSource() : Bitmap();
  if (!source) return;
  HDC mem = ::CreateCompatibleDC(dc);
  if (!mem) return;
  // The old object is selected back before the context is deleted, because PixelsFromBitmap needs
  // the bitmap free of any device context.
  HGDIOBJ old = ::SelectObject(mem, source);
  if (hasAlpha_) {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, r.left, r.top, w, h, mem, 0, 0, width_, height_, blend);
  } else if (w == width_ && h == height_) {
    ::BitBlt(dc, r.left, r.top, w, h, mem, 0, 0, SRCCOPY);
  } else {
    // HALFTONE averages source pixels when shrinking. The mode and the brush origin belong to the
    // caller's dc, so both are put back afterwards.
    const int oldMode = ::SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin{};
    ::SetBrushOrgEx(dc, 0, 0, &oldOrigin);  // HALFTONE needs it reset after the mode
    ::StretchBlt(dc, r.left, r.top, w, h, mem, 0, 0, width_, height_, SRCCOPY);
    ::SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    ::SetStretchBltMode(dc, oldMode);
  }
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

}  // namespace qx
