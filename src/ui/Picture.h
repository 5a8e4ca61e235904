// Pictures for our windows: PNG, JPEG and BMP files as 32-bit DIB sections,
// ICO files as icons; owned, measured and drawn with their transparency.
#pragma once

#include <windows.h>

#include <optional>
#include <utility>

#include "support/Picture.h"
#include "ui/Handle.h"

namespace qx {

class TPicture {
 public:
  TPicture() = default;
  TPicture(TPicture&& o) noexcept { *this = std::move(o); }
  TPicture& operator=(TPicture&& o) noexcept;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // ".png", ".jpg", ".jpeg", ".bmp" (any case) become a bitmap, ".ico" an icon
  // of iconSize pixels. With premultiplied the bitmap's colours are stored
  // multiplied by their alpha. An empty picture on any failure.
  static TPicture LoadFromFile(const String& path, bool premultiplied = false, int iconSize = 32);
  // A bitmap picture of the given pixels (straight alpha); hasAlpha says
  // whether their alpha bytes are to be used at all.
  static TPicture FromPixels(TPixels32 pixels, bool hasAlpha, bool premultiplied = false);

  bool Empty() const { return !bitmap_ && !icon_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The bitmap has per-pixel alpha that is not fully opaque everywhere. Icons
  // carry their own mask and report false.
  bool HasAlpha() const { return hasAlpha_; }
  bool Premultiplied() const { return premultiplied_; }
  // Both stay owned by the picture; nullptr when the picture is not of that kind.
  HBITMAP Bitmap() const { return static_cast<HBITMAP>(bitmap_.get()); }
  HICON Icon() const { return icon_.get(); }
  // A copy of the bitmap's pixels, stored as the picture keeps them (see
  // Premultiplied()); alpha 255 where the picture has none. Empty for icons.
  TPixels32 Pixels() const;

  // The picture at its own size, blended by its alpha when it has one.
  void Draw(HDC dc, int x, int y) const;
  // The picture scaled into r.
  void StretchDraw(HDC dc, const RECT& r) const;

 private:
  HBITMAP BlendSource() const;

  UniqueGdiObject bitmap_;
  UniqueIcon icon_;
  // AlphaBlend wants premultiplied colours: a straight picture makes this
  // copy on its first blended draw.
  mutable UniqueGdiObject blendCopy_;
  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  bool premultiplied_ = false;
};

// A 32-bit top-down DIB section holding exactly these pixels; empty on failure.
UniqueGdiObject CreateBitmapFromPixels(const TPixels32& pixels);
// Any bitmap's pixels as 32-bit top-down values. A 32-bit bitmap gives its
// fourth bytes as stored; others give alpha 0. The bitmap must not be selected
// into a device context.
std::optional<TPixels32> PixelsFromBitmap(HBITMAP bitmap);

}  // namespace qx
