// GDI's plain text output maps each UTF-16 unit to a glyph of the selected
// font alone; the shaping engine joins surrogate pairs and falls back to
// other fonts, which is what the edit fields use.
#include "ui/ShapedText.h"

#include <usp10.h>

#include "support/TextCut.h"
#include "ui/WinText.h"

namespace qx {

namespace {

class Shaped {
 public:
  Shaped(HDC dc, const String& text) {
    if (text.empty()) return;
    const int n = static_cast<int>(text.size());
    if (FAILED(::ScriptStringAnalyse(dc, W(text), n, n * 3 / 2 + 16, -1, SSA_GLYPHS | SSA_FALLBACK | SSA_LINK, 0,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, &ssa_)))
      ssa_ = nullptr;
  }
  ~Shaped() {
    if (ssa_) ::ScriptStringFree(&ssa_);
  }
  Shaped(const Shaped&) = delete;
  Shaped& operator=(const Shaped&) = delete;
  SCRIPT_STRING_ANALYSIS get() const { return ssa_; }

 private:
  SCRIPT_STRING_ANALYSIS ssa_ = nullptr;
};

}  // namespace

int ShapedTextWidth(HDC dc, const String& text) {
  if (text.empty()) return 0;
  Shaped shaped(dc, text);
  if (shaped.get()) {
    const SIZE* size = ::ScriptString_pSize(shaped.get());
    if (size) return size->cx;
  }
  SIZE size{};
  return ::GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size) ? size.cx : 0;
}

void DrawCutText(HDC dc, const String& text, int x, int y, int right, int top, int bottom, TTextAlign align) {
  if (text.empty() || right <= x) return;
  const String cut = CutToWidth(text, right - x, [dc](const String& t) { return ShapedTextWidth(dc, t); });
  const RECT clip{x, top, right, bottom};
  if (align != TTextAlign::Left) {
    const int room = right - x - ShapedTextWidth(dc, cut);
    if (room > 0) x += align == TTextAlign::Right ? room : room / 2;
  }
  Shaped shaped(dc, cut);
  if (shaped.get()) {
    ::ScriptStringOut(shaped.get(), x, y, ETO_CLIPPED, &clip, 0, 0, FALSE);
    return;
  }
  ::ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, W(cut), static_cast<UINT>(cut.size()), nullptr);
}

}  // namespace qx
