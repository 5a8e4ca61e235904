/*
 * Shows a short text in a child window that paints itself, and hides it again by a timer.
 * TToast::Show creates the panel on first use, passes it text, colours and font, and starts the
 * timer whose tick hides it. ShowText only stores these values and invalidates the window; Paint
 * reads them later, so the font must outlive every repaint.
 */
#include "launcher/win/ToastPanel_win.h"

#include "support/tools.h"
#include "ui/PaintScope.h"
#include "ui/WinText.h"

namespace qx {

bool TInfoPanel::Ensure(HWND parent) {
  if (HandleAllocated()) return true;
  return CreateHandle(L"TQxInfoPanel", u"", WS_CHILD | WS_CLIPSIBLINGS, 0, parent, 0, 0, 0, 0);
}

void TInfoPanel::ShowText(const TPanelRect& rect, const String& text, bool alignLeft, COLORREF textColour,
                          COLORREF backColour, HFONT font) {
  if (!HandleAllocated()) return;
  text_ = text;
  // Also the window's text, so that screen readers and tests can read it.
  ::SetWindowTextW(Handle(), W(text_));
  alignLeft_ = alignLeft;
  textColour_ = textColour;
  backColour_ = backColour;
  font_ = font;
  ::SetWindowPos(Handle(), HWND_TOP, rect.left, rect.top, rect.width, rect.height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TInfoPanel::Paint() {
  const PaintScope paint(Handle());
  HDC dc = paint.Dc();
  RECT r;
  ::GetClientRect(Handle(), &r);
  HBRUSH brush = ::CreateSolidBrush(backColour_);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  HGDIOBJ old = font_ ? ::SelectObject(dc, font_) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, textColour_);
  const UINT align = alignLeft_ ? DT_LEFT : DT_CENTER;
  ::DrawTextW(dc, W(text_), static_cast<int>(text_.size()), &r, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) ::SelectObject(dc, old);
}

LRESULT TInfoPanel::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
      return 1;
    default:
      return TForm::OnMessage(msg, wp, lp);
  }
}

void TToast::Show(HWND parent, const TToastLayout& layout, COLORREF textColour, HFONT font) {
  if (!layout.show) return;
  // Stopped before the new text appears, so that an earlier toast's tick cannot hide it too soon.
  // An empty layout has already returned and leaves a running toast alone.
  panel_.StopTimer(kToastTimer);
  if (!panel_.Ensure(parent)) return;
  panel_.ShowText(layout.rect, layout.text, layout.alignLeft, textColour,
                  static_cast<COLORREF>(ResolveColor(static_cast<uint32_t>(kToastBackColour))), font);
  // The closing flag is read when the timer fires, not now; without a flag the program counts as
  // not closing.
  panel_.StartTimer(kToastTimer, kToastMs, [this] { Tick(closing_ && *closing_); });
}

void TToast::Tick(bool closing) {
  if (!closing) panel_.Hide();
  panel_.StopTimer(kToastTimer);
}

int MeasureText(HWND window, HFONT font, const String& text) {
  HDC dc = ::GetDC(window);
  if (!dc) return 0;
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  SIZE size{};
  ::GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size.cx;
}

}  // namespace qx
