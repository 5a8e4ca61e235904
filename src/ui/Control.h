// The base of our child controls: one object per system control, bound to it
// by a subclass and a window property, with the few properties every settings
// page uses.
//
// How notifications reach a control: the system sends WM_COMMAND, WM_NOTIFY,
// WM_HSCROLL, WM_VSCROLL, WM_DRAWITEM and WM_MEASUREITEM to the control's
// parent. The parent hands them to DispatchControlMessage (TForm::OnMessage
// does so for every form, tab sheets included), which finds the control object
// through a window property and calls its OnParentNotify. A parent that is not a
// TForm calls DispatchControlMessage itself. Nothing has to be registered.
#pragma once

#include <windows.h>

#include "support/Text.h"

namespace qx {

class TControl {
 public:
  TControl() = default;
  virtual ~TControl() { Destroy(); }
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // Creates the system control as a visible child of parent, with the kind's
  // own style plus style and exStyle, and the parent's font. Bounds in pixels.
  bool Create(HWND parent, int id, int x, int y, int w, int h, DWORD style = 0, DWORD exStyle = 0);
  void Destroy();

  HWND Handle() const { return handle_; }
  bool HandleAllocated() const { return handle_ != nullptr; }
  int Id() const { return handle_ ? ::GetDlgCtrlID(handle_) : 0; }

  bool Enabled() const { return handle_ && ::IsWindowEnabled(handle_); }
  void SetEnabled(bool enabled);
  // The control's own visibility flag (not whether its parent shows).
  bool Visible() const { return handle_ && (::GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE); }
  void SetVisible(bool visible);
  void SetFont(HFONT font);
  HFONT Font() const;
  String Text() const;
  void SetText(const String& text);
  void SetBounds(int x, int y, int w, int h);
  RECT BoundsRect() const;  // in the parent's client coordinates
  void SetFocus();
  bool Focused() const { return handle_ && ::GetFocus() == handle_; }

  // The object bound to a control window; nullptr for windows of no TControl.
  static TControl* FromHandle(HWND control);

 protected:
  // The system window class and the style every control of the kind has.
  virtual const wchar_t* ClassName() const = 0;
  virtual DWORD KindStyle() const { return WS_TABSTOP; }
  virtual DWORD KindExStyle() const { return 0; }
  // Runs once the window exists, before Create returns.
  virtual void AfterCreate() {}
  // A notification the parent received from this control (see above). Answer
  // true with result set when handled.
  virtual bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) { return false; }
  // The control's own messages before the system's procedure sees them;
  // WM_NCDESTROY always reaches the system. A kind that handles it must call
  // Destroy in its own destructor (the base's is too late for the override).
  virtual bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) { return false; }

  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(handle_, msg, wp, lp); }

 private:
  friend bool DispatchControlMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&);
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND handle_ = nullptr;
};

// Routes a parent's message to the control it came from (see the top of this
// header). False when msg is no control notification or its control has no
// object, or the object left it unhandled.
bool DispatchControlMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

// The text of any window.
String WindowText(HWND window);

}  // namespace qx
