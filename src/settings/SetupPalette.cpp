/*
 * Turns the stored "darkmode" number into the colours and rectangles the settings dialog paints
 * with. ApplyDarkMode handles a palette change: DialogColorsFor fetches three base colours through
 * SelectDarkPalette, and the element functions derive control, tab, header and menu colours from
 * those. The layout functions work only from an item's rectangle and the screen scale. The code
 * keeps no state between calls.
 */
#include "settings/SetupPalette.h"

#include "support/tools.h"

namespace qx {

std::vector<String> UITemplateItems() {
  std::vector<String> items{kUITemplateNone};
  for (const auto& p : kDarkPalettes) items.emplace_back(p.Name);
  return items;
}

const TDarkPalette& SelectDarkPalette(int i) {
  // With 17 palettes, a darkmode of 18 arrives here as 17 and gets entry 1, the same palette as
  // darkmode 2.
  if (i < 0 || i >= kDarkPaletteCount) i = 1;
  return kDarkPalettes[size_t(i)];
}

TDialogColors DialogColorsFor(int32_t darkmode) {
  if (!HasDarkPalette(darkmode)) return {};
  // darkmode - 1 cannot overflow here: darkmode is above 0.
  const TDarkPalette& p = SelectDarkPalette(darkmode - 1);
  return {p.MainBG, p.LightBG, p.InputBG};
}

std::optional<uint32_t> ControlColor(TPaintedControl kind, const TDialogColors& colors) {
  switch (kind) {
    case TPaintedControl::Panel:
    case TPaintedControl::GroupBox:
      return colors.MainBG;
    case TPaintedControl::Memo:
      return colors.LightBG;
    case TPaintedControl::ListBox:
    case TPaintedControl::Edit:
    case TPaintedControl::ComboBox:
    case TPaintedControl::RichEdit:
    case TPaintedControl::CheckListBox:
      return colors.InputBG;
    case TPaintedControl::CheckBox:
    case TPaintedControl::Other:
      break;
  }
  return std::nullopt;
}

uint32_t TabColor(bool active, const TDialogColors& colors) {
  return active ? colors.InputBG : colors.LightBG;
}

THeaderColors HeaderColors(const TDialogColors& colors) {
  return {ContrastShade(colors.LightBG, -37), ContrastShade(colors.InputBG, 60)};
}

TMenuItemColors MenuItemColors(bool selected, const TDialogColors& colors) {
  if (selected) return {kSysHighlightColor, kSysHighlightTextColor};
  return {ContrastShade(colors.InputBG, 27), kSysWindowTextColor};
}

TRect2 HeaderTextRect(const TRect2& item, TColumnAlign align) {
  TRect2 r{item.left + 2, item.top, item.right - 2, item.bottom};
  // A centred column keeps just the 2 pixel inset. Unlike the line and menu measures, these insets
  // are not scaled.
  if (align == TColumnAlign::Left) r.left += 3;
  else if (align == TColumnAlign::Right) r.right -= 3;
  return r;
}

THeaderLines HeaderLineRects(const TRect2& item, const TDpi& dpi) {
  const int w = dpi.Scale(1);
  return {{item.left, item.top, item.left + w, item.bottom}, {item.left, item.bottom - w, item.right, item.bottom}};
}

TMenuItemLayout MenuItemLayout(const TRect2& item, int wgHeight, const TDpi& dpi) {
  const int height = item.bottom - item.top;
  // An item 20 high with a wgHeight of 15 gets its text 2 below the top, as the division drops the
  // half.
  return {{item.left, item.top, item.left + dpi.Scale(2), item.bottom}, item.left + dpi.Scale(10),
          item.top + (height - wgHeight) / 2};
}

int MenuItemWidth(int textWidth, const TDpi& dpi) { return textWidth + dpi.Scale(10); }

TDarkModeApply ApplyDarkMode(int32_t index) {
  TDarkModeApply a;
  a.darkmode = index;
  a.colors = DialogColorsFor(index);
  // A negative index keeps system tabs and no icon offset, but a.darkmode still holds it, so
  // DrawsOwnHeaders stays true.
  if (HasDarkPalette(index)) {
    a.keyIconOffset = 1;
    a.tabs = TTabDrawing::OwnerDrawn;
  }
  return a;
}

}  // namespace qx
