// The layered window that carries an alpha skin with its per-pixel alpha while
// the see-through main window in front of it carries the real controls.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "cmdwindow/AlphaCompose.h"
#include "ui/Form.h"

namespace qx {

class TAlpha : public TForm {
 public:
  // The main window whose place this window shares.
  HWND SourceForm = nullptr;
  // Repositions the result list under the main window after a move.
  std::function<void()> OnSourceMoved;
  // The window's context menu (a right click, the menu key): the main
  // window's popup menu, at the given screen point.
  std::function<void(POINT)> OnPopupMenu;
  // A second press within 500 ms: the launcher dismisses its list elements.
  std::function<void()> OnQuickSecondPress;

  // Creates the window over sourceForm and shows it with the skin.
  bool FormCreate(HWND sourceForm);
  // Puts a composed (premultiplied) picture on the screen.
  bool ApplyBitmap(const TPixels32& picture);
  // Recomposes after the main window changed.
  void MyRefresh(bool dofocus);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void FollowSource();
  void FormMouseDown();
  void PlaceSource(bool show);
  DWORD lastPressTick_ = 0;
  bool pressedBefore_ = false;
};

// The see-through key colour of the main window (fuchsia).
inline constexpr uint32_t kAlphaKeyColor = 0xFF00FF;

// Makes mainForm borderless and see-through in fuchsia, sizes it to the
// skin picture and creates the alpha window over it; null when that fails,
// with mainForm as it was. skin has straight alpha unless premultiplied.
TAlpha* CreateAlphaWindow(HWND mainForm, const TPixels32& skin, bool premultiplied = false);
// Frees the alpha window and gives the main window back its own look.
void DestroyAlphaWindow();
TAlpha* AlphaForm();

// Composes mask mode with the main window in front, applies, and shows the
// alpha window topmost per "stayontop".
void ShowAlphaWindow(HWND mainForm);

// A snapshot of the main window merged into the skin picture.
TPixels32 ComposeAlphaBitmap(HWND mainForm, bool maskOnly, bool bringToFront);

}  // namespace qx
