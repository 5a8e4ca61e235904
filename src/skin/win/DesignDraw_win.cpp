// Arrow, border marks and skin tiles painted with GDI.
#include "skin/win/DesignDraw_win.h"

#include "ui/Form.h"
#include "ui/Handle.h"

namespace qx {

namespace {

// FrameRect draws a border one unit wide just inside r and leaves the interior untouched. The
// brush is passed as an argument and never selected, so it can be freed on return.
void FrameBox(HDC dc, const RECT& r, COLORREF color) {
  UniqueGdiObject brush(CreateSolidBrush(color));
  FrameRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

}  // namespace

// Paints from back to front: the background covers the whole area, then the frame and the triangle
// go over it.
void PaintArrow(HDC dc, int width, int height, bool up, const TSettings& settings, HBITMAP skinUnder,
                POINT skinOffset) {
  const RECT all{0, 0, width, height};
  if (skinUnder) {
    // The bitmap is read through a memory DC. The old bitmap is selected back before DeleteDC, so
    // skinUnder is released from the DC and stays usable by its owner.
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, skinUnder);
    // skinOffset is the skin pixel that lands in the top left corner: with {40, 10}, the pixel at
    // 40, 10 is copied to 0, 0.
    BitBlt(dc, 0, 0, width, height, mem, skinOffset.x, skinOffset.y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    UniqueGdiObject fill(CreateSolidBrush(static_cast<COLORREF>(settings.fillcolor)));
    FillRect(dc, &all, static_cast<HBRUSH>(fill.get()));
  }
  FrameBox(dc, all, static_cast<COLORREF>(settings.outlinecolor));
  const auto pts = ArrowTriangle(width, height, up);
  POINT poly[4];
  for (size_t i = 0; i < 3; ++i) poly[i] = {pts[i].x, pts[i].y};
  // Polyline does not close a figure by itself, so the first corner is repeated to draw the third
  // side.
  poly[3] = poly[0];
  UniqueGdiObject pen(CreatePen(PS_SOLID, 1, static_cast<COLORREF>(settings.arrowcolor)));
  HGDIOBJ oldPen = SelectObject(dc, pen.get());
  Polyline(dc, poly, 4);
  // The old pen goes back before the new one is destroyed at the end of the scope, since a GDI
  // object must not be deleted while selected.
  SelectObject(dc, oldPen);
}

void PaintBorderMarks(HDC dc, const std::vector<TBorderMark>& marks) {
  for (const TBorderMark& m : marks) {
    const RECT r{m.box.left, m.box.top, m.box.Right(), m.box.Bottom()};
    if (m.frame) {
      FrameBox(dc, r, m.color);
    } else {
      UniqueGdiObject brush(CreateSolidBrush(m.color));
      FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
    }
  }
}

void PaintTiledPicture(HDC dc, int width, int height, HBITMAP picture, bool centred) {
  BITMAP bm{};
  // Sizes of zero or less are turned away because the loops below step by them and would not end.
  if (!picture || !GetObjectW(picture, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, picture);
  const int x0 = centred ? CenteredTileOrigin(width, bm.bmWidth) : 0;
  const int y0 = centred ? CenteredTileOrigin(height, bm.bmHeight) : 0;
  // With width 250, a bitmap 100 wide and x0 at 0, copies start at 0, 100 and 200; the last runs
  // past the width and is cut only by the DC's clipping.
  for (int y = y0; y < height; y += bm.bmHeight)
    for (int x = x0; x < width; x += bm.bmWidth) BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void PaintPlacedPicture(HDC dc, int width, int height, HBITMAP picture, const TPictureDraw& draw, bool halftone) {
  BITMAP bm{};
  if (!picture || !GetObjectW(picture, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  if (draw.width <= 0 || draw.height <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, picture);
  const bool scaled = draw.width != bm.bmWidth || draw.height != bm.bmHeight;
  if (scaled) {
    SetStretchBltMode(dc, halftone ? HALFTONE : COLORONCOLOR);
    // HALFTONE needs the brush origin set again after the mode is chosen, or its pattern may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
  }
  auto copy = [&](int x, int y) {
    if (scaled) StretchBlt(dc, x, y, draw.width, draw.height, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    else BitBlt(dc, x, y, draw.width, draw.height, mem, 0, 0, SRCCOPY);
  };
  if (draw.tiled) {
    // Tiles run right and down from the box's corner, stepping by the drawn size and not the
    // bitmap's own.
    for (int y = draw.top; y < height; y += draw.height)
      for (int x = draw.left; x < width; x += draw.width) copy(x, y);
  } else {
    copy(draw.left, draw.top);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
}

namespace {

// Stores the first visible dialog through found and ends the enumeration with FALSE. When none
// matches, the caller's handle keeps its initial null.
BOOL CALLBACK FindDialog(HWND h, LPARAM found) {
  wchar_t cls[16] = {};
  if (GetClassNameW(h, cls, 16) && lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(found) = h;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool FocusOwnDialog(bool stayOnTop) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return false;
  if (stayOnTop) SetTopmost(dialog, true);
  SetForegroundWindow(dialog);
  return true;
}

namespace {

// The program's own standing windows, which never come in front of the
// settings dialog.
bool IsStandingForm(HWND h) {
  static constexpr const wchar_t* kStanding[] = {L"tmainform", L"talpha", L"tcmdform", L"tsetupform", L"tnotesform",
                                                  L"tbrowserform"};
  wchar_t cls[64] = {};
  // A window whose class cannot be read counts as standing, so BringFormToFront leaves it alone.
  if (!GetClassNameW(h, cls, 64)) return true;
  for (const wchar_t* standing : kStanding)
    if (lstrcmpiW(cls, standing) == 0) return true;
  return false;
}

// Carries the input of BringFormToFront through the enumeration and brings back in `any` whether a
// form was raised.
struct TFront {
  HWND dialog;
  bool stayOnTop;
  bool any = false;
};

// One of the thread's windows in front of the settings dialog, when it is a
// form of the program that is not one of its standing windows.
BOOL CALLBACK BringFormToFront(HWND h, LPARAM lp) {
  auto& f = *reinterpret_cast<TFront*>(lp);
  // GetParent also returns the owner of a popup, so owned popups are passed over along with child
  // windows.
  if (h == f.dialog || !IsWindowVisible(h) || GetParent(h) || IsStandingForm(h)) return TRUE;
  wchar_t cls[32] = {};
  // Tooltips and other helper windows are no forms.
  if (GetClassNameW(h, cls, 32) && (lstrcmpiW(cls, L"tooltips_class32") == 0 || lstrcmpiW(cls, L"IME") == 0))
    return TRUE;
  // For a top-level window this index sets the owner, not a parent. An owned window stays above
  // its owner, so a topmost settings dialog cannot cover the form.
  if (f.stayOnTop) SetWindowLongPtrW(h, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(f.dialog));
  BringWindowToTop(h);
  f.any = true;
  return TRUE;
}

}  // namespace

void BringOwnFormsToFront(HWND launcher, HWND settingsDialog, bool closing, bool stayOnTop) {
  if (settingsDialog && IsWindowVisible(settingsDialog)) {
    // The settings dialog is raised before the enumeration, because raising it afterwards would
    // put it over the forms.
    BringWindowToTop(settingsDialog);
    SetForegroundWindow(settingsDialog);
    TFront front{settingsDialog, stayOnTop};
    EnumThreadWindows(GetCurrentThreadId(), BringFormToFront, reinterpret_cast<LPARAM>(&front));
    if (!front.any) FocusOwnDialog(stayOnTop);
    return;
  }
  // The dialog found here is only raised; unlike FocusOwnDialog, this path does not ask for the
  // foreground or make it topmost.
  if (closing || !launcher || !IsWindowVisible(launcher)) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog) BringWindowToTop(dialog);
}

}  // namespace qx
