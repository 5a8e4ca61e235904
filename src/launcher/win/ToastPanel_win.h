// The short message shown over the launcher's title line for 2750 ms, and the
// state letters beside it: small child panels that paint their own text.
#pragma once

#include <windows.h>

#include "launcher/ShowHideRules.h"
#include "ui/Form.h"

namespace qx {

class TInfoPanel : public TForm {
 public:
  // Creates the panel hidden on parent, once.
  bool Ensure(HWND parent);
  // Shows text at rect in the given colours (COLORREF values); font is not owned.
  void ShowText(const TPanelRect& rect, const String& text, bool alignLeft, COLORREF textColour,
                COLORREF backColour, HFONT font);
  String Text() const { return text_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Paint();
  String text_;
  bool alignLeft_ = false;
  COLORREF textColour_ = 0;
  COLORREF backColour_ = 0;
  HFONT font_ = nullptr;
};

// The toast: a second toast restarts the time.
class TToast {
 public:
  // The program's closing flag: a tick while it is set leaves the panel alone.
  void SetClosingFlag(const bool* closing) { closing_ = closing; }
  // The toast's layout for msg (see LayoutToast); nothing for an empty layout.
  void Show(HWND parent, const TToastLayout& layout, COLORREF textColour, HFONT font);
  // The timer's tick: hides the panel unless the program is closing, then stops.
  void Tick(bool closing);
  bool Visible() const { return panel_.Visible(); }
  String Text() const { return panel_.Text(); }
  HWND Handle() const { return panel_.Handle(); }

 private:
  static constexpr UINT_PTR kToastTimer = 1;
  TInfoPanel panel_;
  const bool* closing_ = nullptr;
};

// Width of text in font on window's screen, in pixels.
int MeasureText(HWND window, HFONT font, const String& text);

}  // namespace qx
