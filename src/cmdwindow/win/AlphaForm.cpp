// The alpha skin's layered window: composition from a snapshot, UpdateLayeredWindow,
// dragging, and keeping the main window at the same place.
#include "cmdwindow/win/AlphaForm.h"

#include <cstring>

#include "store/Setup.h"
#include "support/Picture.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace qx {

namespace {

// Holds the skin with premultiplied colours for as long as the alpha window lives, because each
// recomposition starts from it again.
TPixels32 gSource;
std::unique_ptr<TAlpha> gAlpha;
bool gDragging = false;  // the drag moves only the layered window
HWND gMain = nullptr;    // the main window in alpha mode, and its look before
LONG_PTR gMainStyle = 0;
LONG_PTR gMainExStyle = 0;
RECT gMainRect{};

// A 32-bit top-down DIB section selected into a memory DC.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  Dib(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // The negative height puts the top row first in memory. At 32 bits a pixel, rows have no
    // padding, so bits can be copied as one block of w * h values.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = ::CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    if (bmp) old = ::SelectObject(dc, bmp);
  }
  ~Dib() {
    // A bitmap can't be deleted while it is selected into a DC, so the old object goes back first.
    if (old) ::SelectObject(dc, old);
    if (bmp) ::DeleteObject(bmp);
    if (dc) ::DeleteDC(dc);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  bool Ok() const { return bits != nullptr; }
};

// The physical left button, whichever logical button the system maps it to.
bool PhysicalLeftDown() {
  // GetAsyncKeyState reads the physical buttons. With the buttons swapped, the press that arrived
  // as WM_LBUTTONDOWN came from the right one, so that is the one to poll.
  const int vkey = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (::GetAsyncKeyState(vkey) & 0x8000) != 0;
}

void ResetCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

}  // namespace

TAlpha* AlphaForm() { return gAlpha.get(); }

TPixels32 ComposeAlphaBitmap(HWND mainForm, bool maskOnly, bool bringToFront) {
  if (bringToFront) ::SetForegroundWindow(mainForm);
  RECT rc{};
  ::GetClientRect(mainForm, &rc);
  TPixels32 snap;
  snap.width = rc.right - rc.left;
  snap.height = rc.bottom - rc.top;
  if (snap.width > 0 && snap.height > 0) {
    Dib dib(snap.width, snap.height);
    HDC src = ::GetDC(mainForm);
    if (dib.Ok() && src) {
      ::BitBlt(dib.dc, 0, 0, snap.width, snap.height, src, 0, 0, SRCCOPY);
      ::GdiFlush();
      snap.pixels.assign(dib.bits, dib.bits + static_cast<size_t>(snap.width) * snap.height);
    } else {
      // A failed snapshot is passed on as an empty picture, so that the size agrees with the empty
      // pixel list.
      snap.width = snap.height = 0;
    }
    if (src) ::ReleaseDC(mainForm, src);
  }
  return ComposeAlphaPixels(gSource, snap, ColorToRGBBytes(kAlphaKeyColor), maskOnly);
}

bool TAlpha::ApplyBitmap(const TPixels32& picture) {
  HWND h = Handle();
  if (!h || picture.width <= 0 || picture.height <= 0) return false;
  ::SetWindowLongPtrW(h, GWL_EXSTYLE,
                      ::GetWindowLongPtrW(h, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
  Dib dib(picture.width, picture.height);
  if (!dib.Ok()) return false;
  // picture.pixels must hold exactly width * height values, since the section has room for just
  // that many.
  std::memcpy(dib.bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
  RECT rc{};
  ::GetWindowRect(h, &rc);
  POINT pos{rc.left, rc.top};
  SIZE size{picture.width, picture.height};
  POINT srcPt{0, 0};
  // Constant alpha 255 leaves the opacity to the per-pixel alpha alone, and AC_SRC_ALPHA expects
  // premultiplied colours.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  HDC screen = ::GetDC(nullptr);
  const BOOL ok =
      ::UpdateLayeredWindow(h, screen, &pos, &size, dib.dc, &srcPt, 0, &blend, ULW_ALPHA);
  ::ReleaseDC(nullptr, screen);
  return ok != FALSE;
}

void TAlpha::PlaceSource(bool show) {
  if (!SourceForm) return;
  RECT rc{};
  ::GetWindowRect(Handle(), &rc);
  ::SendMessageW(SourceForm, WM_SETREDRAW, FALSE, 0);
  // Shown again, the main window comes in front of the picture, so its
  // controls take the mouse.
  ::SetWindowPos(SourceForm, show ? HWND_TOP : nullptr, rc.left, rc.top, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_NOZORDER));
  ::SendMessageW(SourceForm, WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(SourceForm, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

// With dofocus, the main window comes forward for the snapshot, is hidden once the new picture is
// up, and is shown again in front by PlaceSource. Without it, the main window is only moved back
// to the layered window's corner and repainted.
void TAlpha::MyRefresh(bool dofocus) {
  if (!SourceForm || !Handle()) return;
  if (dofocus) ::SetForegroundWindow(SourceForm);
  ApplyBitmap(ComposeAlphaBitmap(SourceForm, false, false));
  if (dofocus) {
    ::SetForegroundWindow(Handle());
    ::ShowWindow(SourceForm, SW_HIDE);
  }
  Application().ProcessMessages();
  PlaceSource(dofocus);
  Application().ProcessMessages();
  ResetCursor();
}

void TAlpha::FollowSource() {
  // During a drag the main window is hidden and placed once at the end, so the WM_MOVE of each
  // step must not drag it along.
  if (!SourceForm || gDragging) return;
  RECT rc{};
  ::GetWindowRect(Handle(), &rc);
  ::SetWindowPos(SourceForm, nullptr, rc.left, rc.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (OnSourceMoved) OnSourceMoved();
}

void TAlpha::FormMouseDown() {
  if (SourceForm) ::SetForegroundWindow(SourceForm);
  const DWORD now = ::GetTickCount();
  // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x64 gives 356 ms, a
  // quick press. pressedBefore_ keeps the first press from being measured against the initial 0.
  const bool quick = pressedBefore_ && now - lastPressTick_ <= 500;
  pressedBefore_ = true;
  lastPressTick_ = now;
  if (quick) {
    if (OnQuickSecondPress) OnQuickSecondPress();
    return;
  }
  if (Settings.lockwindow || !SourceForm) return;
  ApplyBitmap(ComposeAlphaBitmap(SourceForm, false, false));
  ::SetForegroundWindow(Handle());
  POINT cur{};
  ::GetCursorPos(&cur);
  RECT rc{};
  ::GetWindowRect(Handle(), &rc);
  // The grip keeps the cursor at the same spot of the window: left 100 and cursor 130 give 30, so
  // a cursor at 150 moves left to 120.
  const POINT grip{cur.x - rc.left, cur.y - rc.top};
  ::ShowWindow(SourceForm, SW_HIDE);
  Application().ProcessMessages();
  gDragging = true;
  // Nothing pumps messages in this loop, so the button is polled instead of waiting for a release
  // message.
  while (PhysicalLeftDown()) {
    ::GetCursorPos(&cur);
    ::SetWindowPos(Handle(), nullptr, cur.x - grip.x, cur.y - grip.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::Sleep(4);
  }
  gDragging = false;
  PlaceSource(true);
  if (OnSourceMoved) OnSourceMoved();
  Application().ProcessMessages();
  ResetCursor();
}

LRESULT TAlpha::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOVING:
    case WM_MOVE: {
      const LRESULT r = TForm::OnMessage(msg, wp, lp);
      FollowSource();
      return r;
    }
    case WM_LBUTTONDOWN:
      FormMouseDown();
      return 0;
    case WM_CONTEXTMENU: {
      // The casts keep the sign for screens left of or above the primary one: a low word of 0xFF9C
      // means -100, not 65436.
      POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (at.x == -1 && at.y == -1) ::GetCursorPos(&at);  // from the keyboard
      if (OnPopupMenu) OnPopupMenu(at);
      return 0;
    }
    default:
      return TForm::OnMessage(msg, wp, lp);
  }
}

bool TAlpha::FormCreate(HWND sourceForm) {
  RECT rc{};
  ::GetWindowRect(sourceForm, &rc);
  if (!CreateHandle(L"TAlpha", u"Quorelix", WS_POPUP, WS_EX_LAYERED | WS_EX_TOOLWINDOW, nullptr,
                    rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top))
    return false;
  // Set only after the window exists: until then FollowSource returns early, so moves sent during
  // creation don't touch the main window.
  SourceForm = sourceForm;
  ::ShowWindow(sourceForm, SW_SHOW);
  Application().ProcessMessages();
  ShowAlphaWindow(sourceForm);
  return true;
}

void ShowAlphaWindow(HWND mainForm) {
  TAlpha* a = gAlpha.get();
  if (!a || !a->Handle()) return;
  a->ApplyBitmap(ComposeAlphaBitmap(mainForm, true, true));
  SetTopmost(a->Handle(), Settings.stayontop);
  ::ShowWindow(a->Handle(), SW_SHOWNOACTIVATE);
  ::BringWindowToTop(a->Handle());
}

TAlpha* CreateAlphaWindow(HWND mainForm, const TPixels32& skin, bool premultiplied) {
  // An earlier alpha window is ended first, which restores its main window; otherwise the
  // see-through look would be saved below as the original one. This happens even when the
  // arguments are then refused.
  DestroyAlphaWindow();
  if (!mainForm || skin.width <= 0 || skin.height <= 0) return nullptr;
  // Layered output needs premultiplied colours.
  gSource = skin;
  if (!premultiplied) PremultiplyAlpha(gSource);
  // The main window's look before it became see-through: a failed creation
  // and the end of the alpha mode put it back.
  gMain = mainForm;
  gMainStyle = ::GetWindowLongPtrW(mainForm, GWL_STYLE);
  gMainExStyle = ::GetWindowLongPtrW(mainForm, GWL_EXSTYLE);
  ::GetWindowRect(mainForm, &gMainRect);
  ::SetWindowLongPtrW(mainForm, GWL_STYLE,
                      gMainStyle & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
  ::SetWindowLongPtrW(mainForm, GWL_EXSTYLE, gMainExStyle | WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(mainForm, RGB(0xFF, 0x00, 0xFF), 0, LWA_COLORKEY);
  ::SetWindowPos(mainForm, nullptr, 0, 0, skin.width, skin.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  gAlpha = std::make_unique<TAlpha>();
  // The window must be reachable through AlphaForm() while it shows itself.
  if (!gAlpha->FormCreate(mainForm)) DestroyAlphaWindow();
  // Null after a failed creation, because DestroyAlphaWindow has reset the pointer.
  return gAlpha.get();
}

void DestroyAlphaWindow() {
  if (gAlpha) gAlpha->DestroyHandle();
  gAlpha.reset();
  gSource = {};
  // Only the styles and the size go back, since SWP_NOMOVE leaves the window where the user
  // dragged it. The check covers a main window that no longer exists.
  if (gMain && ::IsWindow(gMain)) {
    ::SetWindowLongPtrW(gMain, GWL_STYLE, gMainStyle);
    ::SetWindowLongPtrW(gMain, GWL_EXSTYLE, gMainExStyle);
    ::SetWindowPos(gMain, nullptr, 0, 0, gMainRect.right - gMainRect.left, gMainRect.bottom - gMainRect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  gMain = nullptr;
}

}  // namespace qx
