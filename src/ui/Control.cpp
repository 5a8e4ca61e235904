/*
 * Ties a TControl to its system window by a subclass whose reference value is the object's
 * address. The control's own messages pass through SubclassProc to OnControlMessage, while
 * notifications sent to the parent go through DispatchControlMessage and FromHandle to
 * OnParentNotify. Create sets up the binding and WM_NCDESTROY ends it, whether Destroy or the
 * parent's end brought the window down. handle_ is null outside that span, and the other methods
 * test it before they touch the window.
 */
#include "ui/Control.h"

#include <commctrl.h>

#include <string>

#include "ui/Application.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {
constexpr UINT_PTR kSubclassId = 0x5143;  // "QC"
}

String WindowText(HWND window) {
  const int n = ::GetWindowTextLengthW(window);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  // The length asked for above may be larger than the real text, so the count actually copied
  // decides the string's size.
  const int got = ::GetWindowTextW(window, buf.data(), n + 1);
  return FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

bool TControl::Create(HWND parent, int id, int x, int y, int w, int h, DWORD style, DWORD exStyle) {
  // A second call keeps the existing window and ignores its arguments.
  if (handle_) return true;
  HINSTANCE inst = Application().Instance_() ? Application().Instance_() : ::GetModuleHandleW(nullptr);
  HWND h_ = ::CreateWindowExW(KindExStyle() | exStyle, ClassName(), L"", WS_CHILD | WS_VISIBLE | KindStyle() | style,
                              x, y, w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
  if (!h_) return false;
  // Without the subclass the object would hear neither its messages nor the window's end, so the
  // window is given up and handle_ stays null.
  if (!SetSubclass(h_, &TControl::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
    ::DestroyWindow(h_);
    return false;
  }
  // SetFont and AfterCreate both work through handle_, so it must be stored before them.
  handle_ = h_;
  if (HFONT f = reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0))) SetFont(f);
  AfterCreate();
  return true;
}

void TControl::Destroy() {
  // When the parent was destroyed first, WM_NCDESTROY has already cleared handle_ and nothing is
  // left to do here.
  if (handle_) ::DestroyWindow(handle_);  // WM_NCDESTROY unbinds
  handle_ = nullptr;
}

void TControl::SetEnabled(bool enabled) {
  if (handle_) ::EnableWindow(handle_, enabled);
}

void TControl::SetVisible(bool visible) {
  if (handle_) ::ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
}

void TControl::SetFont(HFONT font) {
  if (handle_) Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HFONT TControl::Font() const { return handle_ ? reinterpret_cast<HFONT>(Send(WM_GETFONT)) : nullptr; }

String TControl::Text() const { return handle_ ? WindowText(handle_) : String(); }

void TControl::SetText(const String& text) {
  if (handle_) ::SetWindowTextW(handle_, W(text));
}

void TControl::SetBounds(int x, int y, int w, int h) {
  if (handle_) ::MoveWindow(handle_, x, y, w, h, TRUE);
}

RECT TControl::BoundsRect() const {
  // GetWindowRect answers in screen coordinates; the rectangle is then mapped as two points, so a
  // left edge at 110 becomes 10 when the parent's client area starts at 100.
  RECT r{};
  if (!handle_) return r;
  ::GetWindowRect(handle_, &r);
  ::MapWindowPoints(nullptr, ::GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void TControl::SetFocus() {
  if (handle_) ::SetFocus(handle_);
}

// The control's object is the reference of its subclass, read from the
// program's own table rather than from a window property (a trip to the
// server under Wine, on every notification a control sends).
TControl* TControl::FromHandle(HWND control) {
  if (!control) return nullptr;
  const std::optional<DWORD_PTR> ref = SubclassRef(control, &TControl::SubclassProc, kSubclassId);
  return ref ? reinterpret_cast<TControl*>(*ref) : nullptr;
}

LRESULT CALLBACK TControl::SubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<TControl*>(ref);
  if (msg == WM_NCDESTROY) {
    try {
      LRESULT ignored = 0;
      self->OnControlMessage(msg, wp, lp, ignored);  // the kind lets go of what it holds
    } catch (...) {
    }
    // The binding goes before the message is passed on, as this is the last message the window
    // gets.
    RemoveSubclass(h, &TControl::SubclassProc, kSubclassId);
    self->handle_ = nullptr;
    return DefSubclass(h, msg, wp, lp);
  }
  try {
    LRESULT result = 0;
    // Until Create has stored handle_, messages go straight to the system's procedure.
    if (self->handle_ && self->OnControlMessage(msg, wp, lp, result)) return result;
  } catch (...) {
    // A failing handler must not unwind through user32; the system goes on.
  }
  return DefSubclass(h, msg, wp, lp);
}

bool DispatchControlMessage(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  HWND from = nullptr;
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      from = reinterpret_cast<HWND>(lp);  // nullptr for menus, accelerators and window scroll bars
      break;
    case WM_NOTIFY:
      if (lp) from = reinterpret_cast<const NMHDR*>(lp)->hwndFrom;
      break;
    case WM_DRAWITEM:
      // A control ID of 0 marks a menu item, whose hwndItem is a menu and not a window.
      if (wp && lp) from = reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem;
      break;
    case WM_MEASUREITEM:
      // WM_MEASUREITEM carries no window, only the control's ID, so the control is looked up among
      // the parent's children.
      if (wp) from = ::GetDlgItem(parent, static_cast<int>(wp));
      break;
    default:
      return false;
  }
  TControl* control = TControl::FromHandle(from);
  // Only the direct parent may deliver a notification; the null test comes first and also covers
  // messages that came from no control.
  if (!control || ::GetParent(from) != parent) return false;
  try {
    return control->OnParentNotify(msg, wp, lp, result);
  } catch (...) {
    // A handler that throws counts as not having handled the message, and the parent goes on with
    // its default.
    return false;
  }
}

}  // namespace qx
