/*
 * Turns the mouse messages of the launcher's window into actions: a press on the arrow toggles the
 * list, one near the right edge starts a width drag, and other presses go to the alpha window or
 * become a system command. Handle is the single entry and asks the view what lies under the
 * pointer. A press decides what later moves mean: resizeDragging_ goes with the mouse capture,
 * while resizeCursor_ keeps the cursor shape that WM_SETCURSOR repeats.
 */
#include "launcher/win/LauncherMouse_win.h"

#include <windowsx.h>

#include "cmdwindow/win/CmdForm.h"
#include "launcher/ItemActions.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherView_win.h"
#include "cmdwindow/win/AlphaForm.h"
#include "store/Setup.h"
#include "ui/Dpi.h"

namespace qx {

namespace {

// The grip at the right edge and how far left of it a drag lets go.
constexpr int kGripPx = 10;
constexpr int kLetGoPx = 30;
constexpr uint64_t kQuickPressMs = 500;

}  // namespace

bool TLauncherMouse::NearRightEdge(int x) const {
  RECT rc{};
  ::GetClientRect(window_, &rc);
  // With a client width of 400 and no scaling, x from 390 up counts. There is no upper limit, so a
  // captured pointer beyond the edge counts too.
  return x >= rc.right - ScaleDpi(kGripPx);
}

void TLauncherMouse::ArrowClicked() {
  if (CmdForm && CmdForm->Visible()) {
    CmdForm->Hide();
    view_.DrawArrowButton(false);
    input_.Edit().FocusLine();
    return;
  }
  input_.List().BuildListContent({.matchall = !Settings.dropbuttonauto});
  input_.List().DisplayList(true, true);
  view_.DrawArrowButton(true);
}

bool TLauncherMouse::ResizeAllowed() const {
  // Medium and alpha skins have a size of their own.
  return !((Settings.skintype == 2 || Settings.skintype == 3) && !Settings.skinname.empty());
}

void TLauncherMouse::EndResize() {
  resizeDragging_ = false;
  // ReleaseCapture sends WM_CAPTURECHANGED back into Handle, so the flag is cleared first. A
  // capture held by another window is left alone.
  if (::GetCapture() == window_) ::ReleaseCapture();
}

bool TLauncherMouse::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(lp);
      const TLauncherView::THit hit = view_.HitTest(POINT{x, GET_Y_LPARAM(lp)});
      if (hit == TLauncherView::THit::Arrow) {
        ArrowClicked();
        result = 0;
        return true;
      }
      // On an alpha skin the press on the pictures drags the skin's window.
      if (hit != TLauncherView::THit::Background && AlphaForm() && AlphaForm()->Handle()) {
        POINT screen{x, GET_Y_LPARAM(lp)};
        ::ClientToScreen(window_, &screen);
        ::ScreenToClient(AlphaForm()->Handle(), &screen);
        ::SendMessageW(AlphaForm()->Handle(), WM_LBUTTONDOWN, wp, MAKELPARAM(screen.x, screen.y));
        result = 0;
        return true;
      }
      const uint64_t now = ::GetTickCount64();
      // The zero test keeps the very first press from passing as a second one; a gap of exactly
      // 500 ms still counts.
      if (lastClickTick_ != 0 && now - lastClickTick_ <= kQuickPressMs) input_.List().DismissListCustomElements(true, true);
      lastClickTick_ = now;
      if (NearRightEdge(x) && ResizeAllowed()) {
        resizeDragging_ = true;
        ::SetCapture(window_);
      } else {
        ::ReleaseCapture();
        if (!Settings.lockwindow) ::PostMessageW(window_, WM_SYSCOMMAND, 0xF012, 0);
      }
      result = 0;
      return true;
    }
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lp);
      if (!resizeDragging_) {
        // Decided only between drags, so the shape chosen before a drag stays while the pointer
        // leaves the grip.
        resizeCursor_ = NearRightEdge(x) && ResizeAllowed();
      } else if (resizeCursor_ && !Settings.lockwindow) {
        // "width" is the input line's width: the layout's offset lies left of it.
        const int width = ResizedWidth(x, view_.ResizeWidthOffset());
        Settings.width = width;
        if (Settings.skintype == 4) Settings.customwidth = width;
        input_.Window().ApplyDesign(u"resize");
        if (CmdForm && CmdForm->Visible()) CmdForm->DisplayList(false, true, 0, u"resize");
      }
      RECT rc{};
      ::GetClientRect(window_, &rc);
      // The rectangle is read after ApplyDesign, so the distance counts from the new edge: at 400
      // unscaled pixels the drag ends once x is below 370.
      if (resizeDragging_ && x < rc.right - ScaleDpi(kLetGoPx)) EndResize();
      ::SetCursor(::LoadCursorW(nullptr, resizeCursor_ ? IDC_SIZEWE : IDC_ARROW));
      result = 0;
      return true;
    }
    case WM_LBUTTONUP:
      EndResize();
      resizeCursor_ = false;
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      result = 0;
      return true;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wp) == window_ && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, resizeCursor_ ? IDC_SIZEWE : IDC_ARROW));
        result = TRUE;
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
      resizeDragging_ = false;
      return false;
    default:
      return false;
  }
}

}  // namespace qx
